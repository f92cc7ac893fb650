#include "app/DataPanel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QUrl>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ListBoxAssign.h"
#include "controls/BoundLabel.h"
#include "controls/TextEdits.h"
#include "jobs/jobfile/JobFile.h"
#include "tasks/data/DataPageRules.h"

namespace kv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The password editors whose caption "[Passwort]" switches them between masked and plain.
constexpr const char* kPasswordEdits[] = {"sqlPass", "SqlPass2"};

}  // namespace

int ResultGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(view_.RowCount());
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::size_t column = columns_[static_cast<std::size_t>(index.column())];
  if (role == Qt::TextAlignmentRole && grid_.Bound == ResultGrid::Source::Import) {
    const ColumnAlign a = cds_.Fields()[column].Align;
    return QVariant::fromValue(Qt::AlignVCenter |
                               (a == ColumnAlign::Right ? Qt::AlignRight : a == ColumnAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole) return {};
  const DbValue& v = view_.Value(static_cast<std::size_t>(index.row()), column);
  if (v.Type == DbType::Blob) return QStringLiteral("(BLOB %1 Bytes)").arg(v.Bytes.size());
  return Q(DbValueText(v));
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  const std::size_t column = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::TextAlignmentRole && grid_.Bound == ResultGrid::Source::Import) {
    const ColumnAlign a = cds_.Fields()[column].HeaderAlign;
    return QVariant::fromValue(Qt::AlignVCenter |
                               (a == ColumnAlign::Right ? Qt::AlignRight : a == ColumnAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole) return {};
  return Q(view_.Columns()[column].Caption);
}

void ResultGridModel::Reset() {
  beginResetModel();
  view_ = GridData(grid_, cds_);
  columns_.clear();
  for (std::size_t c = 0; c < view_.Columns().size(); ++c)
    if (view_.Columns()[c].Visible) columns_.push_back(c);
  endResetModel();
}

DataPanel::DataPanel(AppState& app, DataTasks& tasks, DataOperations& ops, OptionBinder& binder, QWidget* parent)
    : QWidget(parent), app_(app), tasks_(tasks), ops_(ops), binder_(binder) {
  setObjectName(QStringLiteral("DataPanel"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption, const char* hint, std::function<void()> action) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    buttons->addWidget(b);
  };
  const char* connectHint = "Verbindet und trennt die Connection zum DB-Server";
  button("sqlConnect", "Verbindung DB-1", connectHint, [this] { tasks_.Connections().sqlConnectExecute1(false); });
  button("sqlConnect2", "Verbindung DB-2", connectHint, [this] { tasks_.Connections().sqlConnectExecute2(false); });
  static const char* const kCopy[] = {"A", "S", "C", "V"};
  static const char* const kCopyHints[] = {"in alle Aufträge", "in das Script", "in die Zwischenablage",
                                           "aus der Zwischenablage"};
  for (int db : {1, 2}) {
    for (int i = 0; i < 4; ++i) {
      const std::string name = std::string(db == 1 ? "sqlConnectScript_" : "sqlConnect2Script_") + kCopy[i];
      const std::string caption = std::string("kopieren ") + (db == 1 ? "1" : "2") + " " + kCopy[i];
      button(name.c_str(), caption.c_str(), kCopyHints[i], [this, db, i] {
        sqlConnectScriptPropertiesButtonClick(tasks_, db, static_cast<ConnectionCopy>(i));
        binder_.RefreshAll();
        ShowStatement();
      });
    }
  }
  button("sqlSelect", "Abfrage", "Statement als Abfrage ausführen", [this] { tasks_.sqlSelectPropertiesButtonClick(); });
  button("SqlSelectZeilen", ". zeilenweise", "Statement als Abfrage zeilenweise ausführen",
         [this] { tasks_.SqlSelectZeilenPropertiesButtonClick(); });
  buttons->addStretch(1);
  box->addLayout(buttons);

  // The import, script, export, transfer and generator buttons; those that change the
  // statement show it again afterwards. Ten to a row, so the page needs no sideways
  // scrolling at the window's start size.
  auto* more = new QGridLayout;
  int placed = 0;
  auto opButton = [&](const char* name, const char* caption, const char* hint, std::function<void()> action) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
      action();
      ShowStatement();
      binder_.RefreshAll();
    });
    more->addWidget(b, placed / 10, placed % 10);
    ++placed;
  };
  opButton("sqlImpLoad_0", "Daten importieren", "Daten importieren",
           [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data); });
  opButton("sqlImpLoad_1", "Datei Import", "Datei Import",
           [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Blob); });
  opButton("sqlImpLoad_2", "löschen", "löschen", [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Clear); });
  opButton("sqlImpLoad_3", "…", "Feldnamen aus der Importdatentabelle als Variablen ins Script übernehmen",
           [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Parameters); });
  opButton("SqlImpScript", "Script lesen", nullptr, [this] { ops_.Import().SqlImpScriptPropertiesButtonClick(); });
  opButton("sqlScript", "Script", "Statement als Script ausführen", [this] { ops_.Scripts().sqlScriptPropertiesButtonClick(); });
  opButton("sqlScriptZeilen", "Script zeilenweise", "Statement als Script zeilenweise ausführen",
           [this] { ops_.Scripts().sqlScriptZeilenPropertiesButtonClick(); });
  opButton("sqlExpSave", "Export", "Exportiert das Ergebnis in eine Datei.",
           [this] { ops_.Export().sqlExpSavePropertiesButtonClick(); });
  opButton("sqlExpClip", "ins Clipboard", "Ergebnis in Zwischenablage kopieren",
           [this] { ops_.Export().sqlExpClipPropertiesButtonClick(); });
  opButton("sqlExpLoad", "öffnen", "Exportiertes Ergebnis mit Anwendung öffnen",
           [this] { ops_.Export().sqlExpLoadPropertiesButtonClick(); });
  opButton("SqlScriptTransfer", "Transfer", "Statement als Transfer-Script ausführen",
           [this] { ops_.Transfer().SqlScriptTransferPropertiesButtonClick(); });
  static const char* const kGen[][3] = {{"sqlImpGenInsert", "Insert", "Insert-Statement generieren"},
                                        {"sqlImpGenUpdate", "Update", "Update-Statement generieren"},
                                        {"sqlImpGenExecute", "Execute", "Execute-Statement generieren"},
                                        {"sqlImpGenSelect", "Select into", "Select from into Statement generieren"}};
  for (int tag = 0; tag < 4; ++tag)
    opButton(kGen[tag][0], kGen[tag][1], kGen[tag][2],
             [this, tag] { ops_.Generator().sqlImpGenInsertPropertiesButtonClick(static_cast<GeneratedScript>(tag)); });
  more->setColumnStretch(10, 1);
  box->addLayout(more);
  ops_.Generator().AssignPairs = [this](const StringList& left, const StringList& right) {
    return ListBoxAssignPairs(this, left, right);
  };
  ops_.Export().SetClipboard = [](const std::string& text) { QGuiApplication::clipboard()->setText(Q(text)); };
  ops_.Export().OpenFile = [](const std::string& path, std::string& why) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)))) return true;
    why = "keine Anwendung für diese Datei";
    return false;
  };

  sqlInfo_ = new QLabel(this);
  sqlInfo_->setObjectName(QStringLiteral("SqlInfo"));
  box->addWidget(sqlInfo_);
  tasks_.Log().OnSqlInfo = [this](const std::string& text) { sqlInfo_->setText(Q(text)); };

  statement_ = new QPlainTextEdit(this);
  statement_->setObjectName(QStringLiteral("sqlStatement"));
  statement_->setMinimumHeight(120);
  box->addWidget(statement_);
  connect(statement_, &QPlainTextEdit::textChanged, this, [this] {
    if (showingStatement_) return;
    StringList lines;
    for (const QString& line : statement_->toPlainText().split(QLatin1Char('\n'))) lines.Add(line.toStdString());
    app_.Session.SqlStatement = lines;
    FormChange(app_.Session);
  });

  auto* group = new QGroupBox(QStringLiteral(" Abfrage / Ergebnis "), this);
  group->setObjectName(QStringLiteral("GroupErgebnis"));
  auto* groupBox = new QVBoxLayout(group);
  grid_ = new QTableView(group);
  grid_->setObjectName(QStringLiteral("kvgrid"));
  grid_->setMinimumHeight(200);
  model_ = new ResultGridModel(tasks_.Grid(), ops_.Import().CDS(), grid_);
  grid_->setModel(model_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menu = new QMenu(grid_);
  menu->setObjectName(QStringLiteral("PopupMenu2"));
  QAction* off = menu->addAction(QStringLiteral("Liste justieren aus"));
  off->setObjectName(QStringLiteral("Listejustieren0"));
  connect(off, &QAction::triggered, this, [this] { tasks_.Listejustieren0Click(0); });
  // Shown as in the old menu, without an action of their own.
  menu->addAction(QStringLiteral("Liste justieren ein"));
  menu->addAction(QStringLiteral("Liste auf Spaltenbreite 10 einstellen"));
  menu->addAction(QStringLiteral("Liste auf Spaltenbreite 20 einstellen"));
  connect(grid_, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
    menu->popup(grid_->viewport()->mapToGlobal(at));
  });
  groupBox->addWidget(grid_);
  box->addWidget(group);
  tasks_.OnGridChanged = [this] { GridChanged(); };

  // A click on "[Passwort]" shows or masks that password.
  for (const char* name : kPasswordEdits)
    if (LabelledEditor* e = binder_.Labelled(name))
      if (TBoundLabel2* label = e->Label1()) {
        label->setProperty("kvPasswordEdit", QString::fromUtf8(name));
        label->installEventFilter(this);
      }
  // The session outlives the window: the hook finds the panel gone then.
  app_.Session.AfterJobLoaded.push_back([panel = QPointer<DataPanel>(this)](JobSession&) {
    if (panel) panel->ShowStatement();
  });
  ShowStatement();
}

DataPanel::~DataPanel() {
  ops_.Generator().AssignPairs = [this](const StringList& left, const StringList& right) {
    return ListBoxAssignPairs(this, left, right);
  };
  ops_.Export().SetClipboard = nullptr;
  ops_.Export().OpenFile = nullptr;
  ops_.Generator().AssignPairs = nullptr;
  tasks_.Log().OnSqlInfo = nullptr;
  tasks_.OnGridChanged = nullptr;
}

void DataPanel::ShowStatement() {
  QStringList lines;
  for (int i = 0; i < app_.Session.SqlStatement.Count(); ++i) lines << Q(app_.Session.SqlStatement[i]);
  showingStatement_ = true;
  statement_->setPlainText(lines.join(QLatin1Char('\n')));
  showingStatement_ = false;
}

void DataPanel::GridChanged() {
  model_->Reset();
  const ResultGrid& g = tasks_.Grid();
  if (g.Bound != ResultGrid::Source::None && g.FitColumns && g.AutoWidth) grid_->resizeColumnsToContents();
  grid_->horizontalHeader()->setSectionResizeMode(g.AutoWidth ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool DataPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const QString name = watched->property("kvPasswordEdit").toString();
    if (!name.isEmpty())
      if (auto* line = dynamic_cast<LineEditorBase*>(binder_.Labelled(name.toStdString())))
        line->SetEchoMode(line->EchoMode() == TxEchoMode::eemPassword ? TxEchoMode::eemNormal : TxEchoMode::eemPassword);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kv
