/*
 * Shows the engine's sync list as a tree with one row per entry and lets the user mark entries.
 * The list holds the data: its callbacks add, clear or repaint rows, and a click on a check box
 * writes the mark back. A row's position in the tree is its index in the list, and repainting,
 * writing marks and the start walk depend on that. The tool bar's mark buttons change only the
 * list and leave the display to the callbacks. The page keeps references to engine and list, so
 * both must outlive it.
 */
#include "app/SyncPage.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/SyncList.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// Any value other than the two named ones gets the right arrow.
QStyle::StandardPixmap TodoPicture(int todo) {
  switch (todo) {
    case SyncRow::CopyToSource: return QStyle::SP_ArrowLeft;
    case SyncRow::DeleteTarget: return QStyle::SP_TrashIcon;
    default: return QStyle::SP_ArrowRight;
  }
}

}  // namespace

// Builds the tool bar and the tree, then takes over the list's three callbacks and loads the rows
// that are already there. The callbacks are single slots, so a second page on the same list would
// replace this one's.
SyncPage::SyncPage(Engine& engine, SyncList& list, QWidget* parent)
    : QWidget(parent), engine_(engine), list_(list) {
  setObjectName(QStringLiteral("SB_Sync"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);

  auto* bar = new QToolBar(U("Sync"), this);
  bar->setObjectName(QStringLiteral("Sync"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The first argument becomes the action's object name, the second its visible caption;
  // triggering calls the given member function.
  auto add = [this, bar](const char* name, const char* caption, void (SyncPage::*handler)()) {
    QAction* a = bar->addAction(U(caption));
    a->setObjectName(U(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  add("Suchen", "Suchen", &SyncPage::SuchenClick);
  bar->addSeparator();
  bar->addWidget(new QLabel(U("Markieren"), bar));
  add("Uncheck", "Keine", &SyncPage::UncheckClick);
  add("AllCheck", "Alle", &SyncPage::AllCheckClick);
  add("MarkCopyToQuell", "Zur Quelle kopieren", &SyncPage::MarkCopyToQuellClick);
  add("MarkCopyToZiel", "zum Ziel kopieren", &SyncPage::MarkCopyToZielClick);
  add("MarkZielDel", "Zieldateien löschen", &SyncPage::MarkZielDelClick);
  // Deleting source files is not offered.
  QAction* sourceDel = bar->addAction(U("Quelldateien löschen"));
  sourceDel->setObjectName(QStringLiteral("MarkQuellDel"));
  sourceDel->setVisible(false);
  bar->addSeparator();
  add("Syncstart", "Start", &SyncPage::SyncstartClick);
  box->addWidget(bar);

  files_ = new QTreeWidget(this);
  files_->setObjectName(QStringLiteral("files"));
  files_->setColumnCount(ColumnCount);
  files_->setRootIsDecorated(false);
  files_->setUniformRowHeights(true);
  files_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The labels follow the order of the Column enum, nine for nine columns. The first two are empty
  // because those headers show an icon instead.
  files_->setHeaderLabels({QString(), QString(), U("Quellordner"), U("Zielordner"), U("Datei"), U("Quelldatum"),
                           U("Zieldatum"), U("Quellgröße"), U("Zielgröße")});
  files_->headerItem()->setIcon(filesYes, style()->standardIcon(QStyle::SP_DialogApplyButton));
  files_->headerItem()->setIcon(filesTodo, style()->standardIcon(QStyle::SP_ArrowRight));
  files_->header()->setSectionResizeMode(QHeaderView::Interactive);
  files_->header()->setStretchLastSection(false);
  // Fixed widths: measuring every row as it arrives would cost a search of many files.
  const QFontMetrics fm = files_->fontMetrics();
  // The sample texts stand for the widest expected content, with 16 pixels added as margin.
  const int date = fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16;
  const int size = fm.horizontalAdvance(QStringLiteral("000.000.000,000")) + 16;
  files_->setColumnWidth(filesYes, 32);
  files_->setColumnWidth(filesTodo, fm.horizontalAdvance(U("Datei vom Quell- zum Zielordner kopieren")) + 36);
  files_->setColumnWidth(filesQordner, 180);
  files_->setColumnWidth(filesZordner, 180);
  files_->setColumnWidth(filesQname, 140);
  for (int c : {int(filesQtime), int(filesZtime)}) files_->setColumnWidth(c, date);
  for (int c : {int(filesQsize), int(filesZsize)}) files_->setColumnWidth(c, size);
  connect(files_, &QTreeWidget::itemChanged, this, &SyncPage::OnItemChanged);
  box->addWidget(files_, 1);

  list_.OnCleared = [this] { files_->clear(); };
  list_.OnAdded = [this](int index) { AppendRow(index); };
  list_.OnMarksChanged = [this] { RepaintAll(); };
  // Comes after the callbacks are set, to fetch the entries the list got before this page existed.
  Reload();
}

// The callbacks capture this page, so a list that lives on must not keep them.
SyncPage::~SyncPage() {
  list_.OnCleared = nullptr;
  list_.OnAdded = nullptr;
  list_.OnMarksChanged = nullptr;
}

void SyncPage::Reload() {
  files_->clear();
  for (int i = 0; i < list_.Count(); ++i) AppendRow(i);
}

// The new row goes to the end, which matches the list index only as long as rows arrive in order
// and the tree is not sorted.
void SyncPage::AppendRow(int index) {
  auto* item = new QTreeWidgetItem;
  // Read-only texts; only the check column is the user's.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  PaintRow(item, index);
  files_->addTopLevelItem(item);
}

// Fills the row from the list entry. painting_ is set meanwhile because changing an item of the
// tree emits itemChanged, and OnItemChanged would otherwise take the painted check state for a
// click by the user.
void SyncPage::PaintRow(QTreeWidgetItem* item, int index) {
  const SyncRow& r = list_.Rows().at(static_cast<std::size_t>(index));
  painting_ = true;
  item->setCheckState(filesYes, r.Marked ? Qt::Checked : Qt::Unchecked);
  item->setIcon(filesTodo, style()->standardIcon(TodoPicture(r.Todo)));
  item->setText(filesTodo, Q(SyncTodoText(r.Todo)));
  // The raw value is kept beside its text, so it can be read from the item without parsing the
  // caption.
  item->setData(filesTodo, Qt::UserRole, r.Todo);
  item->setText(filesQordner, Q(r.SourceFolder));
  item->setText(filesZordner, Q(r.TargetFolder));
  item->setText(filesQname, Q(r.Name));
  item->setText(filesQtime, Q(r.SourceDate));
  item->setText(filesZtime, Q(r.TargetDate));
  item->setText(filesQsize, Q(SyncSizeText(r.SourceSize)));
  item->setText(filesZsize, Q(SyncSizeText(r.TargetSize)));
  item->setTextAlignment(filesQsize, Qt::AlignRight | Qt::AlignVCenter);
  item->setTextAlignment(filesZsize, Qt::AlignRight | Qt::AlignVCenter);
  painting_ = false;
}

// Stops at the shorter of tree and list, so a differing count never leads to an index outside
// either.
void SyncPage::RepaintAll() {
  for (int i = 0; i < files_->topLevelItemCount() && i < list_.Count(); ++i) PaintRow(files_->topLevelItem(i), i);
}

// Carries a click on the check box into the list. Changes made by PaintRow and changes in other
// columns are ignored.
void SyncPage::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (painting_ || column != filesYes) return;
  const int index = files_->indexOfTopLevelItem(item);
  if (index >= 0 && index < list_.Count()) list_.Row(index).Marked = item->checkState(filesYes) == Qt::Checked;
}

void SyncPage::SuchenClick() { SyncSearch(engine_); }
// None of the mark handlers touches files_; the check boxes and pictures follow when the list
// calls OnMarksChanged.
void SyncPage::UncheckClick() { list_.SetAllMarked(false); }
void SyncPage::AllCheckClick() { list_.SetAllMarked(true); }
void SyncPage::MarkCopyToQuellClick() { list_.MarkCopyToQuell(); }
void SyncPage::MarkCopyToZielClick() { list_.MarkCopyToZiel(); }
void SyncPage::MarkZielDelClick() { list_.MarkZielDel(); }

// SyncStartWalk gets the number of rows and a function to call with a row index. That function
// selects the row and puts its file name into the window caption.
void SyncPage::SyncstartClick() {
  SyncStartWalk(files_->topLevelItemCount(), [this](int i) {
    QTreeWidgetItem* item = files_->topLevelItem(i);
    files_->setCurrentItem(item);
    item->setSelected(true);
    // The caption function is optional; without one the walk only moves the selection.
    if (SetWindowCaption) SetWindowCaption(item->text(filesQname).toStdString());
    // The walk runs in the user interface thread, so without this the moving selection and the
    // caption would not be painted until it ended.
    QApplication::processEvents();
  });
}

}  // namespace kv
