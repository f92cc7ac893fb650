#pragma once
// The text and SQL editor overlay: F2 in a text edit, button edit or memo of the option
// pages, or in the SQL editor sqlStatement, replaces the pages by the panel
// xEditTextPanel with the editor xEditText; "save" writes the text back, "cancel" drops
// it. The search and replace keys of the SQL editors (Ctrl+F, Ctrl+R, F3, Shift+F3 and
// Ctrl+F3, Alt+Up, Alt+Down) and their search actions live here too. The load and save
// rules are jobs/window/TextOverlay.
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "foundation/SearchDialogRules.h"
#include "jobs/window/TextOverlay.h"

class QAction;

namespace kv {

class BatchHighlighter;
class SqlHighlighter;
class TConfirmReplaceDialog;
class TKARVENOF;
class TTextSearchDialog;
class TkvButtonEdit;

// A plain-text editor with a line-number gutter (5 digits).
class TLineNumberEdit : public QPlainTextEdit
{
  Q_OBJECT

 public:
  explicit TLineNumberEdit(QWidget* parent = nullptr);
  int GutterWidth() const;
  void PaintGutter(QPaintEvent* event);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* gutter_;
};

class TTextOverlay : public QWidget
{
  Q_OBJECT

 public:
  explicit TTextOverlay(TKARVENOF& window);
  ~TTextOverlay() override;

  TLineNumberEdit* Editor() const { return xEditText; }
  const TextOverlayTarget& Target() const { return target_; }
  bool IsOpen() const { return target_.open(); }
  SqlHighlighter& SqlColouring() { return *hSQL; }

  // Opens for an option editor (the focused editor's widget); false when it is no text
  // edit, button edit or memo, or is read-only.
  bool OpenFor(QWidget* editor);
  // Opens for the SQL editor.
  bool OpenForSql(QPlainTextEdit* sqlStatement);
  // TextEditSavePropertiesButtonClick and TextEditCancelPropertiesButtonClick.
  void TextEditSavePropertiesButtonClick();
  void TextEditCancelPropertiesButtonClick();
  // TextEditVarInsertPropertiesButtonClick: the variable menu with code 49.
  void TextEditVarInsertPropertiesButtonClick();

  // The window's keys (Ctrl+S and Esc in the overlay, F2 on an option editor, the SQL
  // editors' keys); true when the key was used.
  bool FormKey(int key, Qt::KeyboardModifiers modifiers, QWidget* focused);
  // sqlStatementKeyDown for an SQL editor (sqlStatement or xEditText).
  bool sqlStatementKeyDown(QPlainTextEdit* editor, int key, Qt::KeyboardModifiers modifiers);

  void ShowSearchReplaceDialog(QPlainTextEdit* editor, bool replace);
  void SearchReplaceStep(QPlainTextEdit* editor, bool replace, bool backwards);

  // The search actions actSearch ("&Find...", Ctrl+F), actSearchNext ("Find &next",
  // F3), actSearchPrev ("Find &previous", Shift+F3) and actSearchReplace
  // ("&Replace...", Ctrl+R), in the menu "Suchen" and the editors' context menus. Their
  // keys are those of the key handler, which works also where an action is off.
  QAction* Action(SearchAction action) const { return actions_[static_cast<int>(action)]; }
  // The editor they work on: the overlay's while it is open, else the SQL editor.
  QPlainTextEdit* SearchTarget() const;
  // Each action on or off by its rule (SearchActionEnabled).
  void UpdateSearchActions();
  void RunSearchAction(SearchAction action);
  // The window's menu "Suchen" and the context menus of the SQL editor and the overlay.
  void AddSearchMenus(QPlainTextEdit* sqlStatement);

  TextSearchState& SearchState() { return search_; }
  bool SearchFromCaret = false;
  // Dialog and sound hooks (tests answer them); by default the dialogs are shown modally.
  std::function<bool(TTextSearchDialog&)> RunSearchDialog;
  std::function<int(TConfirmReplaceDialog&)> RunConfirmDialog;
  std::function<void()> Beep;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show();
  void Close();
  void PlaceOverWindow();
  // sqlStatementReplaceText: the answer for one match (kConfirm...).
  int sqlStatementReplaceText(QPlainTextEdit* editor, const QTextCursor& match, TConfirmReplaceDialog*& dialog);

  TKARVENOF& window_;
  TkvButtonEdit* xEditTextSave = nullptr;
  TkvButtonEdit* xEditTextCancel = nullptr;
  TkvButtonEdit* xEditTextVarInsert = nullptr;
  TLineNumberEdit* xEditText = nullptr;
  SqlHighlighter* hSQL = nullptr;
  BatchHighlighter* hBat = nullptr;
  TextOverlayTarget target_;
  TextSearchState search_;
  std::vector<QPointer<QAction>> suspended_;
  QAction* actions_[4] = {};
  QPointer<QPlainTextEdit> sqlStatement_;
};

// Creates the window's overlay, colours its SQL editor when there is one and returns it.
TTextOverlay* WireTextOverlay(TKARVENOF& window);
TTextOverlay* TextOverlayOf(QWidget* window);

}  // namespace kv
