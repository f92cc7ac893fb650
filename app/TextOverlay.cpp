/*
 * Lays a large text editor over the main window for the text of a single field or of the SQL
 * editor, and provides search and replace for both. OpenFor and OpenForSql load the text and
 * remember the source control by name and class; Show then suspends the window's actions and hides
 * its pages. Saving writes the text back to that control, cancelling drops it, and both end in
 * Close, which restores the window. The search menus and the keys handled by FormKey share one set
 * of search settings, and both carry out their searches through SearchReplaceStep.
 */
#include "app/TextOverlay.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

#include "app/MainWindow.h"
#include "app/SqlHighlighter.h"
#include "app/VariableMenu.h"
#include "controls/kvlbledt.h"
#include "foundation/Trace.h"
#include "foundation/ui/SearchDialogs.h"

namespace kv {
namespace {

constexpr int kOverlayVarCode = 49;

// The strip for the line numbers. It has no drawing of its own and hands its paint event to the
// editor, which knows the text blocks and their positions.
class Gutter : public QWidget
{
 public:
  explicit Gutter(TLineNumberEdit* editor) : QWidget(editor), editor_(editor) {}
  QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* e) override { editor_->PaintGutter(e); }

 private:
  TLineNumberEdit* editor_;
};

// The casts are tried in this order, so a widget that passes more than one gets the first class.
// None means that the widget is of none of these types.
OverlayTargetClass ClassOf(QWidget* w) {
  if (qobject_cast<TkvTextEdit*>(w)) return OverlayTargetClass::TkvTextEdit;
  if (qobject_cast<TkvButtonEdit*>(w)) return OverlayTargetClass::TkvButtonEdit;
  if (qobject_cast<TkvMemo*>(w)) return OverlayTargetClass::TkvMemo;
  return OverlayTargetClass::None;
}

// A widget that is neither a line edit nor a plain text edit counts as read-only.
bool ReadOnlyOf(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) return line->isReadOnly();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->isReadOnly();
  return true;
}

// A small read-only button edit whose text is its hint; its ellipsis button acts.
TkvButtonEdit* SmallButton(QWidget* parent, const char* name, const char* hint) {
  auto* b = new TkvButtonEdit(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromUtf8(hint));
  b->setReadOnly(true);
  b->Button(0)->setToolTip(QString::fromUtf8(hint));
  b->setText(QString::fromUtf8(hint));
  // The width follows from the text: a hint of 120 pixels gives a field of 168, the extra 48
  // leaving room for the frame and the button.
  b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 48);
  return b;
}

}  // namespace

// ---- the editor with line numbers ----

TLineNumberEdit::TLineNumberEdit(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this)) {
  // Moves the text area to the right so that the gutter has a free strip and does not cover the
  // text.
  setViewportMargins(GutterWidth(), 0, 0, 0);
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
    // When the text scrolls, the gutter's pixels move along by the same distance; otherwise only
    // the strip beside the changed area is painted again.
    if (dy) gutter_->scroll(0, dy);
    else gutter_->update(0, r.y(), gutter_->width(), r.height());
  });
}

// Room for five digits plus 8 pixels: with digits 7 pixels wide this gives 43. The width does not
// depend on the number of lines, so the text does not shift as lines are added.
int TLineNumberEdit::GutterWidth() const { return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * 5; }

// The margin is computed again because the font may have changed since construction, as it does
// when TTextOverlay sets its fixed-width font.
void TLineNumberEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  setViewportMargins(GutterWidth(), 0, 0, 0);
  const QRect cr = contentsRect();
  gutter_->setGeometry(QRect(cr.left(), cr.top(), GutterWidth(), cr.height()));
}

// Walks from the first visible block down to the lower edge of the area to be painted and writes
// each visible block's number beside its first line. The coordinates match the viewport's because
// both start at the same height.
void TLineNumberEdit::PaintGutter(QPaintEvent* event) {
  QPainter p(gutter_);
  p.fillRect(event->rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::Mid));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible())
      p.drawText(0, top, GutterWidth() - 4, fontMetrics().height(), Qt::AlignRight, QString::number(block.blockNumber() + 1));
    top += height;
    block = block.next();
  }
}

// ---- the overlay ----

TTextOverlay::TTextOverlay(TKARVENOF& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("xEditTextPanel"));
  setAutoFillBackground(true);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  xEditTextSave = SmallButton(this, "xEditTextSave", "Text speichern");
  xEditTextCancel = SmallButton(this, "xEditTextCancel", "Text nicht speichern");
  xEditTextVarInsert = SmallButton(this, "xEditTextVarInsert", "Variable in Texteinfügen");
  for (TkvButtonEdit* b : {xEditTextSave, xEditTextCancel, xEditTextVarInsert}) row->addWidget(b);
  row->addStretch(1);
  box->addLayout(row);
  xEditText = new TLineNumberEdit(this);
  xEditText->setObjectName(QStringLiteral("xEditText"));
  QFont mono(QStringLiteral("Courier New"), 10);
  mono.setStyleHint(QFont::Monospace);
  xEditText->setFont(mono);
  xEditText->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->addWidget(xEditText, 1);
  connect(xEditTextSave, &TkvButtonEdit::ButtonClick, this, [this] { TextEditSavePropertiesButtonClick(); });
  connect(xEditTextCancel, &TkvButtonEdit::ButtonClick, this, [this] { TextEditCancelPropertiesButtonClick(); });
  connect(xEditTextVarInsert, &TkvButtonEdit::ButtonClick, this, [this] { TextEditVarInsertPropertiesButtonClick(); });
  // Both highlighters start without a document; opening a text attaches the one that suits it.
  // Making the overlay their parent ties their lifetime to it.
  hSQL = new SqlHighlighter();
  hSQL->setParent(this);
  hSQL->SetSQLDialect(TSQLDialect::sqlFirebird2);
  hSQL->ApplyWindowColours();
  hBat = new BatchHighlighter();
  hBat->setParent(this);
  // The search actions belong to the overlay, not to the window: opening it suspends
  // the window's actions, and these are what it is opened for.
  const struct {
    SearchAction action;
    const char* name;
    const char* caption;
    QKeySequence key;
  } searches[] = {
      {SearchAction::Find, "actSearch", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
      {SearchAction::FindNext, "actSearchNext", "Find &next", QKeySequence(Qt::Key_F3)},
      {SearchAction::FindPrevious, "actSearchPrev", "Find &previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
      {SearchAction::Replace, "actSearchReplace", "&Replace...", QKeySequence(Qt::CTRL | Qt::Key_R)},
  };
  for (const auto& s : searches) {
    auto* a = new QAction(QString::fromUtf8(s.caption), this);
    a->setObjectName(QString::fromLatin1(s.name));
    // The menus show the key; the key handler does the work wherever the editor has the
    // focus (F3 elsewhere opens the field's folder), so the shortcut itself never fires
    // outside the menus' own widgets.
    a->setShortcut(s.key);
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, [this, action = s.action] { RunSearchAction(action); });
    // The action's enum value is its index, and UpdateSearchActions turns the index back into the
    // enum, so the values must run from 0 to 3.
    actions_[static_cast<int>(s.action)] = a;
  }
  UpdateSearchActions();
  // Lets the overlay follow the window's size, see eventFilter.
  window_.installEventFilter(this);
  hide();
}

TTextOverlay::~TTextOverlay() { window_.removeEventFilter(this); }

// Returns false and changes nothing if a text is already open, the editor is null or OverlayEdits
// refuses its class or read-only state. FormKey passes this result on, so a refused F2 remains
// unhandled.
bool TTextOverlay::OpenFor(QWidget* editor) {
  if (IsOpen() || !editor) return false;
  const OverlayTargetClass cls = ClassOf(editor);
  if (!OverlayEdits(cls, ReadOnlyOf(editor))) return false;
  QString text;
  if (auto* line = qobject_cast<QLineEdit*>(editor)) text = line->text();
  else text = static_cast<QPlainTextEdit*>(editor)->toPlainText();
  target_ = {editor->objectName().toStdString(), cls};
  xEditText->setPlainText(QString::fromStdString(OverlayLoadText(cls, text.toStdString())));
  // The SQL highlighter is detached before the other is attached, since two on one document would
  // overwrite each other's formats. OpenForSql does the reverse.
  hSQL->setDocument(nullptr);
  hBat->setDocument(xEditText->document());
  Show();
  return true;
}

// Unlike OpenFor, this takes the text over without OverlayLoadText and makes no check for a
// read-only editor.
bool TTextOverlay::OpenForSql(QPlainTextEdit* sqlStatement) {
  if (IsOpen() || !sqlStatement) return false;
  target_ = {sqlStatement->objectName().toStdString(), OverlayTargetClass::TSynEdit};
  xEditText->setPlainText(sqlStatement->toPlainText());
  hBat->setDocument(nullptr);
  hSQL->setDocument(xEditText->document());
  Show();
  return true;
}

// The overlay's editor has precedence while it is open; otherwise the window's SQL editor is
// searched, and the result is null if there is none.
QPlainTextEdit* TTextOverlay::SearchTarget() const {
  if (IsOpen()) return xEditText;
  return sqlStatement_.data();
}

// Has to run after anything that changes the target editor, its state or the search settings,
// because the actions do not follow on their own.
void TTextOverlay::UpdateSearchActions() {
  QPlainTextEdit* editor = SearchTarget();
  const SearchEditorState state{editor && editor->isEnabled(), editor && editor->isReadOnly()};
  for (int i = 0; i < 4; ++i) actions_[i]->setEnabled(SearchActionEnabled(static_cast<SearchAction>(i), state, search_));
}

void TTextOverlay::RunSearchAction(SearchAction action) {
  // The state may have changed since the last update, so it is refreshed before isEnabled() is
  // trusted below.
  UpdateSearchActions();
  QPlainTextEdit* editor = SearchTarget();
  if (!editor || !Action(action)->isEnabled()) return;
  // From the menu with another page in front: the SQL editor is shown first.
  if (editor == sqlStatement_ && !editor->isVisible()) window_.ShowPage("Daten");
  editor->setFocus();
  switch (action) {
    case SearchAction::Find: ShowSearchReplaceDialog(editor, false); break;
    case SearchAction::FindNext: SearchReplaceStep(editor, false, false); break;
    case SearchAction::FindPrevious: SearchReplaceStep(editor, false, true); break;
    case SearchAction::Replace: ShowSearchReplaceDialog(editor, true); break;
  }
  UpdateSearchActions();
}

// To be called once per overlay: each call would insert another menu and connect the context menus
// again. The SQL editor may be null; then only the overlay's editor gets a context menu.
void TTextOverlay::AddSearchMenus(QPlainTextEdit* sqlStatement) {
  sqlStatement_ = sqlStatement;
  if (QMenuBar* bar = window_.menuBar()) {
    auto* menu = new QMenu(QStringLiteral("S&uchen"), bar);
    menu->setObjectName(QStringLiteral("SuchenMenu"));
    for (QAction* a : actions_) menu->addAction(a);
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateSearchActions(); });
    // Before "Hilfe", the last of the menus.
    const QList<QAction*> menus = bar->actions();
    // With a null action insertMenu appends, which covers an empty menu bar.
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.last(), menu);
  }
  for (QPlainTextEdit* editor : {static_cast<QPlainTextEdit*>(xEditText), sqlStatement}) {
    if (!editor) continue;
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& at) {
      // The menu is built for this one request and deleted after exec(). The search actions belong
      // to the overlay and outlive it.
      std::unique_ptr<QMenu> menu(editor->createStandardContextMenu(at));
      menu->addSeparator();
      for (QAction* a : actions_) menu->addAction(a);
      UpdateSearchActions();
      menu->exec(editor->viewport()->mapToGlobal(at));
    });
  }
  UpdateSearchActions();
}

void TTextOverlay::Show() {
  // Suspend the window's actions, hide the toolbars and the pages, lock the job selector.
  suspended_.clear();
  // Only actions that are enabled now are recorded, so Close does not switch on one that was
  // disabled before. The overlay's own actions are not direct children of the window and stay
  // usable.
  for (QAction* a : window_.findChildren<QAction*>(Qt::FindDirectChildrenOnly))
    if (a->isEnabled()) {
      a->setEnabled(false);
      suspended_.emplace_back(a);
    }
  window_.SetToolbarsVisible(false);
  PlaceOverWindow();
  if (QWidget* pages = window_.Pages()) pages->hide();
  show();
  raise();
  xEditText->setFocus();
  if (QComboBox* selector = window_.JobSelector()) selector->setEnabled(false);
  UpdateSearchActions();
}

// Undoes what Show did and forgets the target. The text is not written back here; saving does that
// before it calls this.
void TTextOverlay::Close() {
  window_.SetToolbarsVisible(true);
  for (const QPointer<QAction>& a : suspended_)
    if (a) a->setEnabled(true);
  suspended_.clear();
  hide();
  if (QWidget* pages = window_.Pages()) pages->show();
  if (QComboBox* selector = window_.JobSelector()) selector->setEnabled(true);
  target_ = {};
  UpdateSearchActions();
}

// Covers the window between menu bar and status bar. If the menu bar's last pixel row is 21 and
// the status bar starts at 578, the overlay starts at 22 and is 556 high. A hidden bar leaves its
// space to the overlay.
void TTextOverlay::PlaceOverWindow() {
  int top = 0;
  if (QWidget* menu = window_.menuWidget(); menu && menu->isVisible()) top = menu->geometry().bottom() + 1;
  int bottom = window_.height();
  if (QStatusBar* status = window_.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
      status && status->isVisible())
    bottom = status->y();
  // In a very low window the bars can meet or overlap, which would make the height negative.
  setGeometry(0, top, window_.width(), std::max(0, bottom - top));
}

// Only watches the window's resizing; the event itself goes on to the window as usual.
bool TTextOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Resize && isVisible()) PlaceOverWindow();
  return QWidget::eventFilter(watched, event);
}

// Writes the text back through OverlaySaveText, using the class that was recorded on opening, as
// each class may need its own conversion.
void TTextOverlay::TextEditSavePropertiesButtonClick() {
  if (!IsOpen()) return;
  const TextOverlayTarget t = target_;
  const std::string text = xEditText->toPlainText().toStdString();
  // The edited control is found again by its name.
  QWidget* w = window_.Binder().Editor(t.name);
  if (!w) w = window_.findChild<QWidget*>(QString::fromStdString(t.name));
  const QString back = QString::fromStdString(OverlaySaveText(t.cls, text));
  if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(back);
  else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText(back);
  Close();
  window_.App().Session.SaveActionEnabled = true;
  // Close enables only the actions that were enabled on opening, so a save action that was
  // disabled then has to be switched on here.
  if (QAction* save = window_.Action("A_Sichern")) save->setEnabled(true);
}

void TTextOverlay::TextEditCancelPropertiesButtonClick() {
  if (IsOpen()) Close();
}

// The menu opens at the overlay's editor; without a variable menu in the window nothing happens.
void TTextOverlay::TextEditVarInsertPropertiesButtonClick() {
  if (TVariableMenu* menu = VariableMenuOf(&window_)) menu->ShowAt(kOverlayVarCode, xEditText->viewport());
}

// Returns true when the key has been used up. The overlay's editor comes first, with Ctrl+S to
// save and Escape to cancel, then the SQL editor, recognised by its object name. In other fields
// only F2 has an effect, and only while the overlay is closed.
bool TTextOverlay::FormKey(int key, Qt::KeyboardModifiers modifiers, QWidget* focused) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (IsOpen() && focused == xEditText) {
    if (key == Qt::Key_S && ctrl) {
      TextEditSavePropertiesButtonClick();
      return true;
    }
    if (key == Qt::Key_Escape) {
      TextEditCancelPropertiesButtonClick();
      return true;
    }
    return sqlStatementKeyDown(xEditText, key, modifiers);
  }
  if (auto* sql = qobject_cast<QPlainTextEdit*>(focused); sql && sql->objectName() == QLatin1String("sqlStatement"))
    return sqlStatementKeyDown(sql, key, modifiers);
  if (key != Qt::Key_F2 || !focused || IsOpen()) return false;
  LabelledEditor* editor = FindLabelledEditor(focused);
  return editor && OpenFor(editor->Widget());
}

// The keys that both editors share. F2 opens the SQL text in the overlay, Alt+Up turns the
// selection into capitals and Alt+Down into small letters.
bool TTextOverlay::sqlStatementKeyDown(QPlainTextEdit* editor, int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  if (ctrl && key == Qt::Key_F) return ShowSearchReplaceDialog(editor, false), true;
  if (ctrl && key == Qt::Key_R) return ShowSearchReplaceDialog(editor, true), true;
  // F3 goes on forwards; Shift+F3 ("Find previous") and Ctrl+F3 go back.
  if (key == Qt::Key_F3) return SearchReplaceStep(editor, false, ctrl || (modifiers & Qt::ShiftModifier)), true;
  if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    QTextCursor c = editor->textCursor();
    // Without a selection the key still counts as handled, so the editor does not act on it.
    if (!c.hasSelection()) return true;
    const QString text = c.selectedText();
    const int start = c.selectionStart();
    c.insertText(key == Qt::Key_Up ? text.toUpper() : text.toLower());
    c.setPosition(start);
    c.setPosition(start + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    return true;
  }
  if (key == Qt::Key_F2) {
    // In the overlay F2 has nothing more to open.
    if (editor != xEditText) OpenForSql(editor);
    return true;
  }
  return false;
}

// Fills the dialog from search_, runs it and takes the settings back only if it was confirmed, so
// cancelling keeps the previous search. The first search or replacement follows at once.
void TTextOverlay::ShowSearchReplaceDialog(QPlainTextEdit* editor, bool replace) {
  std::unique_ptr<TTextSearchDialog> dialog(replace ? new TTextReplaceDialog(&window_) : new TTextSearchDialog(&window_));
  // Null for the plain search dialog; the replace fields are read and written only when this is
  // set.
  auto* rd = dynamic_cast<TTextReplaceDialog*>(dialog.get());
  try {
    dialog->SetSearchUp(search_.backwards);
    dialog->SetSearchCaseSensitive(search_.caseSensitive);
    dialog->SetSearchFromCursor(search_.fromCursor);
    dialog->SetSearchSelectedOnly(search_.selectedOnly);
    dialog->SetSearchWholeWords(search_.wholeWords);
    dialog->SetSearchTextHistory(QString::fromStdString(search_.searchHistory));
    dialog->SetSearchText(QString::fromStdString(search_.searchText));
    if (rd) {
      rd->SetReplaceTextHistory(QString::fromStdString(search_.replaceHistory));
      rd->SetReplaceText(QString::fromStdString(search_.replaceText));
    }
  } catch (const std::exception& e) {
    DebugTrace(std::string("karveno-F001:") + e.what());
  }
  // RunSearchDialog, when set, takes the place of the modal exec() and decides whether the dialog
  // counts as confirmed.
  const bool ok = RunSearchDialog ? RunSearchDialog(*dialog) : dialog->exec() == QDialog::Accepted;
  // The closed dialog hands the focus back to the window, not to the editor: the
  // editor's keys (Ctrl+F, Ctrl+R, F3) must reach it again.
  editor->activateWindow();
  editor->setFocus();
  if (!ok) return;
  try {
    search_.backwards = dialog->GetSearchUp();
    search_.caseSensitive = dialog->GetSearchCaseSensitive();
    search_.fromCursor = dialog->GetSearchFromCursor();
    search_.selectedOnly = dialog->GetSearchSelectedOnly();
    search_.wholeWords = dialog->GetSearchWholeWords();
    search_.searchText = dialog->GetSearchText().toStdString();
    search_.searchHistory = dialog->GetSearchTextHistory().toStdString();
    if (rd) {
      search_.replaceText = rd->GetReplaceText().toStdString();
      search_.replaceHistory = rd->GetReplaceTextHistory().toStdString();
    }
  } catch (const std::exception& e) {
    DebugTrace(std::string("karveno-F002:") + e.what());
  }
  // The dialog's choice of starting point applies to the first step only. Afterwards the flag is
  // true, so F3 goes on from the caret and does not start over.
  SearchFromCaret = search_.fromCursor;
  UpdateSearchActions();  // a search text makes "Find next" and "Find previous" available
  if (!search_.searchText.empty()) {
    SearchReplaceStep(editor, replace, search_.backwards);
    SearchFromCaret = true;
  }
}

// Selects the match, scrolls to it and asks whether to replace it. The dialog is created at the
// first question and reused for later matches; the caller holds the pointer and deletes it.
int TTextOverlay::sqlStatementReplaceText(QPlainTextEdit* editor, const QTextCursor& match,
                                          TConfirmReplaceDialog*& dialog) {
  // Here kConfirmNo means that the match is passed over without a question and the search goes on
  // behind it.
  if (!AskBeforeReplace(search_.searchText, search_.replaceText)) return kConfirmNo;
  editor->setTextCursor(match);
  editor->ensureCursorVisible();
  if (!dialog) dialog = new TConfirmReplaceDialog(&window_);
  QTextCursor start = match;
  start.setPosition(match.selectionStart());
  // Measured after ensureCursorVisible(), since scrolling moves the match. The dialog gets its
  // position in screen coordinates.
  const QRect r = editor->cursorRect(start);
  const QPoint topLeft = editor->viewport()->mapToGlobal(r.topLeft());
  const QPoint bottom = editor->viewport()->mapToGlobal(r.bottomLeft());
  dialog->PlaceNearMatch(QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()), topLeft.x(), topLeft.y(),
                         bottom.y(), match.selectedText());
  return RunConfirmDialog ? RunConfirmDialog(*dialog) : dialog->exec();
}

// Finds the next match, or with replace set runs through the matches one after the other until
// none is left in the scope or the user cancels.
void TTextOverlay::SearchReplaceStep(QPlainTextEdit* editor, bool replace, bool backwards) {
  const SearchStepOptions o = BuildSearchStepOptions(search_, replace, backwards, SearchFromCaret);
  const QString needle = QString::fromStdString(search_.searchText);
  const QString replacement = QString::fromStdString(search_.replaceText);
  QTextDocument* doc = editor->document();
  QTextDocument::FindFlags flags;
  if (o.backwards) flags |= QTextDocument::FindBackward;
  if (o.matchCase) flags |= QTextDocument::FindCaseSensitively;
  if (o.wholeWord) flags |= QTextDocument::FindWholeWords;
  QTextCursor cur = editor->textCursor();
  int scopeStart = 0;
  // characterCount() includes the final paragraph separator: for "abc" it is 4, so the scope ends
  // at 3.
  int scopeEnd = doc->characterCount() - 1;
  if (o.selectedOnly && cur.hasSelection()) scopeStart = cur.selectionStart(), scopeEnd = cur.selectionEnd();
  // From the caret, the search starts at the selection's far side in its direction. With 10 to 14
  // selected it goes forwards from 14 and backwards from 10, so the current match is not found
  // again.
  int pos = o.entireScope ? (o.backwards ? scopeEnd : scopeStart) : (o.backwards ? cur.selectionStart() : cur.selectionEnd());
  TConfirmReplaceDialog* dialog = nullptr;
  bool all = false;
  int found = 0;
  while (!needle.isEmpty()) {
    const QTextCursor m = doc->find(needle, pos, flags);
    // find() knows nothing of the scope, so a match that reaches outside it has to end the loop
    // here.
    if (m.isNull() || m.selectionStart() < scopeStart || m.selectionEnd() > scopeEnd) break;
    ++found;
    if (!o.replace) {
      editor->setTextCursor(m);
      break;
    }
    // After one "yes to all" the remaining matches are replaced without asking.
    const int answer = all ? kConfirmYes : sqlStatementReplaceText(editor, m, dialog);
    if (answer == kConfirmYes || answer == kConfirmYesAll) {
      all = all || answer == kConfirmYesAll;
      QTextCursor r = m;
      const int start = r.selectionStart();
      r.insertText(replacement);
      const int delta = static_cast<int>(replacement.size()) - static_cast<int>(needle.size());
      // The replacement moves the end of the scope: putting "abc" in place of "ab" shifts it by 1.
      // Without this, later matches near the end of a selection could be missed, or text behind it
      // be changed.
      scopeEnd += delta;
      // Goes on behind the inserted text. With "ab" at 10 replaced by "abc", the search resumes at
      // 13; resuming at 10 would find the "ab" in the replacement again and never end.
      pos = o.backwards ? start : start + static_cast<int>(replacement.size());
      editor->setTextCursor(r);
    } else if (answer == kConfirmNo) {
      pos = o.backwards ? m.selectionStart() : m.selectionEnd();
    } else {
      break;  // cancel or the dialog closed
    }
  }
  delete dialog;
  // A match that was found but not replaced counts too, so the beep means that there was no match
  // at all. An empty search text ends there as well.
  if (found) return;
  if (Beep) Beep();
  else QApplication::beep();
  QTextCursor c = editor->textCursor();
  // Drops the selection and leaves the caret at the side the search was heading for.
  c.setPosition(o.backwards ? c.selectionStart() : c.selectionEnd());
  editor->setTextCursor(c);
}

// Creates the overlay as the window's child, so the window deletes it. The SQL editor gets a
// highlighter of its own, because the overlay's hSQL is attached only to the overlay's document.
TTextOverlay* WireTextOverlay(TKARVENOF& window) {
  auto* overlay = new TTextOverlay(window);
  // The SQL editor of the data part, where the window has one.
  auto* sql = window.findChild<QPlainTextEdit*>(QStringLiteral("sqlStatement"));
  if (sql) {
    auto* h = new SqlHighlighter(sql->document());
    h->setParent(sql);
    h->SetSQLDialect(TSQLDialect::sqlFirebird2);
    h->ApplyWindowColours();
  }
  overlay->AddSearchMenus(sql);
  return overlay;
}

// Finds the overlay by the object name its constructor sets and only among the window's direct
// children, so name and parent must stay as they are. Returns null for a null window or one
// without an overlay.
TTextOverlay* TextOverlayOf(QWidget* window) {
  return window ? window->findChild<TTextOverlay*>(QStringLiteral("xEditTextPanel"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

}  // namespace kv
