/*
 * Builds the data page's buttons, statement editor and result grid and connects them to the task
 * objects, which do the work. Clicks go down into tasks_ and ops_; results come back through hooks
 * the constructor sets on them, such as OnGridChanged, which makes the model rebuild its view. The
 * statement text lives in the session: typing writes it there, and ShowStatement copies it back
 * into the editor after a button or a job load may have changed it. Because the task objects are
 * only referenced, the hooks that capture the panel are emptied in its destructor.
 */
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
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// The password editors whose caption "[Passwort]" switches them between masked and plain.
constexpr const char* kPasswordEdits[] = {"sqlPass", "SqlPass2"};

}  // namespace

// A valid parent means the children of a cell; a flat table has none, so the count is 0 there.
int ResultGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(view_.RowCount());
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The view's column number counts visible columns only, so it is translated to the source column
  // first. With four columns of which number 1 is hidden, columns_ is {0, 2, 3} and view column 1
  // reads source column 2.
  const std::size_t column = columns_[static_cast<std::size_t>(index.column())];
  // The alignment comes from the import buffer's fields, so it applies only while that buffer is
  // bound. For another source the role falls through to the empty value below and the view uses
  // its default.
  if (role == Qt::TextAlignmentRole && grid_.Bound == ResultGrid::Source::Import) {
    const ColumnAlign a = cds_.Fields()[column].Align;
    return QVariant::fromValue(Qt::AlignVCenter |
                               (a == ColumnAlign::Right ? Qt::AlignRight : a == ColumnAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft));
  }
  if (role != Qt::DisplayRole) return {};
  const DbValue& v = view_.Value(static_cast<std::size_t>(index.row()), column);
  // A blob is shown by its size instead of its content: 2048 bytes read "(BLOB 2048 Bytes)".
  if (v.Type == DbType::Blob) return QStringLiteral("(BLOB %1 Bytes)").arg(v.Bytes.size());
  return Q(DbValueText(v));
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The vertical header numbers the rows from 1, so section 0 shows 1. This must return before
  // columns_ is indexed, because a row number can exceed the number of columns.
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

// Takes a fresh GridData and works out the visible columns anew. Both change between
// beginResetModel and endResetModel, so that the view drops its old indexes and never pairs new
// data with old column numbers. columns_ is empty until the first call, so a new model has no
// columns.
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

  // The buttons in rows by what they work on, each row headed by its subject.
  auto* rows = new QGridLayout;
  rows->setHorizontalSpacing(4);
  rows->setVerticalSpacing(2);
  // heading raises the row before using it, so -1 puts the first heading in row 0. Buttons placed
  // before a first heading would have no valid row.
  int row = -1, column = 0;
  auto heading = [&](const char* text) {
    ++row;
    // Column 0 holds the heading, so the buttons of a row start at 1.
    column = 1;
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    rows->addWidget(label, row, 0);
  };
  // refresh: the button can change options or the statement, which are shown again.
  auto button = [&](const char* name, const char* caption, const char* hint, bool refresh, std::function<void()> action) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    // The action runs first and the refresh after it, so the editor and the option fields show
    // what the action left behind. refresh and action are captured by value because the lambda
    // outlives this call.
    connect(b, &QPushButton::clicked, this, [this, refresh, action = std::move(action)] {
      action();
      if (!refresh) return;
      ShowStatement();
      binder_.RefreshAll();
    });
    // Three to a row, so the panel beside the form fits a small screen.
    if (column > 3) {
      // The four copy buttons show the wrap: "sqlConnect" and the first two take columns 1 to 3,
      // the other two go to columns 1 and 2 of the next row, under the same heading.
      ++row;
      column = 1;
    }
    rows->addWidget(b, row, column++);
  };
  const char* connectHint = "Verbindet und trennt die Connection zum DB-Server";
  static const char* const kCopy[] = {"A", "S", "C", "V"};
  static const char* const kCopyCaptions[] = {"→ alle Aufträge", "→ Script", "→ Zwischenablage", "← Zwischenablage"};
  static const char* const kCopyHints[] = {"Verbindungsdaten in alle Aufträge kopieren",
                                           "Verbindungsdaten in das Script kopieren",
                                           "Verbindungsdaten in die Zwischenablage kopieren",
                                           "Verbindungsdaten aus der Zwischenablage übernehmen"};
  for (int db : {1, 2}) {
    heading(db == 1 ? "DB-1" : "DB-2");
    button(db == 1 ? "sqlConnect" : "sqlConnect2", "Verbinden / Trennen", connectHint, false, [this, db] {
      if (db == 1) tasks_.Connections().sqlConnectExecute1(false);
      else tasks_.Connections().sqlConnectExecute2(false);
    });
    // The index is cast to ConnectionCopy, so the order of kCopy, its captions and its hints has
    // to match that enumeration. For database 2 and i = 1 the object name is
    // "sqlConnect2Script_S".
    for (int i = 0; i < 4; ++i) {
      const std::string name = std::string(db == 1 ? "sqlConnectScript_" : "sqlConnect2Script_") + kCopy[i];
      button(name.c_str(), kCopyCaptions[i], kCopyHints[i], true,
             [this, db, i] { sqlConnectScriptPropertiesButtonClick(tasks_, db, static_cast<ConnectionCopy>(i)); });
    }
  }
  heading("Statement");
  button("sqlSelect", "Abfrage", "Statement als Abfrage ausführen", false, [this] { tasks_.sqlSelectPropertiesButtonClick(); });
  button("SqlSelectZeilen", "Abfrage zeilenweise", "Statement als Abfrage zeilenweise ausführen", false,
         [this] { tasks_.SqlSelectZeilenPropertiesButtonClick(); });
  button("sqlScript", "Script", "Statement als Script ausführen", true, [this] { ops_.Scripts().sqlScriptPropertiesButtonClick(); });
  button("sqlScriptZeilen", "Script zeilenweise", "Statement als Script zeilenweise ausführen", true,
         [this] { ops_.Scripts().sqlScriptZeilenPropertiesButtonClick(); });
  button("SqlScriptTransfer", "Transfer", "Statement als Transfer-Script ausführen", true,
         [this] { ops_.Transfer().SqlScriptTransferPropertiesButtonClick(); });
  heading("Import");
  button("sqlImpLoad_0", "Daten importieren", "Daten importieren", true,
         [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data); });
  button("sqlImpLoad_1", "Datei importieren", "Datei Import", true,
         [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Blob); });
  button("sqlImpLoad_2", "Import leeren", "Importdaten löschen", true,
         [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Clear); });
  button("sqlImpLoad_3", "Feldnamen → Script", "Feldnamen aus der Importdatentabelle als Variablen ins Script übernehmen",
         true, [this] { ops_.Import().sqlImpLoadPropertiesButtonClick(ImportButton::Parameters); });
  button("SqlImpScript", "Script lesen", "Script aus der Scriptdatei lesen", true,
         [this] { ops_.Import().SqlImpScriptPropertiesButtonClick(); });
  heading("Ergebnis");
  button("sqlExpSave", "Exportieren", "Exportiert das Ergebnis in eine Datei.", true,
         [this] { ops_.Export().sqlExpSavePropertiesButtonClick(); });
  button("sqlExpClip", "→ Zwischenablage", "Ergebnis in Zwischenablage kopieren", true,
         [this] { ops_.Export().sqlExpClipPropertiesButtonClick(); });
  button("sqlExpLoad", "Export öffnen", "Exportiertes Ergebnis mit Anwendung öffnen", true,
         [this] { ops_.Export().sqlExpLoadPropertiesButtonClick(); });
  heading("Generieren");
  static const char* const kGen[][3] = {{"sqlImpGenInsert", "Insert", "Insert-Statement generieren"},
                                        {"sqlImpGenUpdate", "Update", "Update-Statement generieren"},
                                        {"sqlImpGenExecute", "Execute", "Execute-Statement generieren"},
                                        {"sqlImpGenSelect", "Select into", "Select from into Statement generieren"}};
  // As with the copy buttons, the position in kGen is the enumeration value passed on; reordering
  // the table would make a button generate a different statement.
  for (int tag = 0; tag < 4; ++tag)
    button(kGen[tag][0], kGen[tag][1], kGen[tag][2], true,
           [this, tag] { ops_.Generator().sqlImpGenInsertPropertiesButtonClick(static_cast<GeneratedScript>(tag)); });
  // Column 4 lies to the right of the three button columns and takes the spare width, so the
  // buttons are not spread across a wide panel.
  rows->setColumnStretch(4, 1);
  box->addLayout(rows);
  // The generator asks for its field pairs through this hook, which keeps the dialog and its
  // parent window on the panel's side. It captures the panel and must not stay set after it.
  ops_.Generator().AssignPairs = [this](const StringList& left, const StringList& right) {
    return ListBoxAssignPairs(this, left, right);
  };
  ops_.Export().SetClipboard = [](const std::string& text) { QGuiApplication::clipboard()->setText(Q(text)); };
  // On failure the reason goes into why and the result is false; on success why stays untouched.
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
  box->addWidget(statement_, 2);
  connect(statement_, &QPlainTextEdit::textChanged, this, [this] {
    // setPlainText also emits textChanged. Without this check, showing the session's text would
    // write it straight back and report a form change that the user did not make.
    if (showingStatement_) return;
    StringList lines;
    // split keeps empty parts, so blank lines survive, and an emptied editor gives one empty line,
    // not an empty list.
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
  // The model holds references to the result grid and the import buffer, so both have to live as
  // long as the view uses it. The table view is its parent and deletes it.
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
    // For a scroll area such as QTableView the requested position is relative to the viewport, not
    // to the widget with its headers, so the viewport does the mapping.
    menu->popup(grid_->viewport()->mapToGlobal(at));
  });
  groupBox->addWidget(grid_);
  box->addWidget(group, 3);
  tasks_.OnGridChanged = [this] { GridChanged(); };

  // A click on "[Passwort]" shows or masks that password.
  for (const char* name : kPasswordEdits)
    if (LabelledEditor* e = binder_.Labelled(name))
      if (TBoundLabel2* label = e->Label1()) {
        // The property tells eventFilter which editor belongs to the clicked label. Editors the
        // binder does not have, or that have no label, are skipped.
        label->setProperty("kvPasswordEdit", QString::fromUtf8(name));
        label->installEventFilter(this);
      }
  // The session outlives the window: the hook finds the panel gone then.
  app_.Session.AfterJobLoaded.push_back([panel = QPointer<DataPanel>(this)](JobSession&) {
    if (panel) panel->ShowStatement();
  });
  // Fills the editor from the session at once, since the load hook only runs for later jobs.
  ShowStatement();
}

DataPanel::~DataPanel() {
  ops_.Generator().AssignPairs = [this](const StringList& left, const StringList& right) {
    return ListBoxAssignPairs(this, left, right);
  };
  ops_.Export().SetClipboard = nullptr;
  ops_.Export().OpenFile = nullptr;
  // The generator, log and grid hooks capture this panel, but their owners are only referenced
  // here and may live on. Emptying them keeps a later call from reaching a destroyed panel.
  ops_.Generator().AssignPairs = nullptr;
  tasks_.Log().OnSqlInfo = nullptr;
  tasks_.OnGridChanged = nullptr;
}

// Joins the session's lines with line feeds, the reverse of the split in the textChanged handler.
// setPlainText emits its signal before it returns, so the flag needs to be up only around that
// call.
void DataPanel::ShowStatement() {
  QStringList lines;
  for (int i = 0; i < app_.Session.SqlStatement.Count(); ++i) lines << Q(app_.Session.SqlStatement[i]);
  showingStatement_ = true;
  statement_->setPlainText(lines.join(QLatin1Char('\n')));
  showingStatement_ = false;
}

void DataPanel::GridChanged() {
  // The model is reset before the columns are measured; otherwise the widths would be fitted to
  // the previous result.
  model_->Reset();
  const ResultGrid& g = tasks_.Grid();
  // Widths are fitted only when a source is bound and both flags are set, so an empty grid keeps
  // its widths.
  if (g.Bound != ResultGrid::Source::None && g.FitColumns && g.AutoWidth) grid_->resizeColumnsToContents();
  // With AutoWidth the user can drag the column borders; without it the widths are locked.
  grid_->horizontalHeader()->setSectionResizeMode(g.AutoWidth ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// Reacts to the release of a mouse button over a label that carries the password property. The
// event is passed on to the base class in either case, so the label still handles its own click.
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
