// The text and SQL editor overlay in the window: F2 opens it on the focused text field,
// Ctrl+S writes back ("¶" for the line breaks of one-line fields), Esc drops the text;
// the search and replace keys of its editor and its search actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include "WindowTestUtil.h"
#include "app/SqlHighlighter.h"
#include "app/TextOverlay.h"
#include "app/VariableMenu.h"
#include "controls/kvlbledt.h"
#include "foundation/ui/SearchDialogs.h"

namespace kv {
namespace {

using test::WindowTest;

const QString kPilcrow = QString::fromUtf8("\xC2\xB6");

class TextOverlayWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
  // Shows the window and gives the widget the keyboard focus, so that keys go the
  // way the user's would (through the window's key handler).
  static void Focus(TKARVENOF& w, QWidget* widget) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    widget->setFocus();
    Pump();
    ASSERT_EQ(QApplication::focusWidget(), widget);
  }
  // The first show reloads the job; texts are set after it.
  static void ShowFirst(TKARVENOF& w) {
    w.show();
    Pump();
  }
  static void SetEditorText(TTextOverlay* o, const QString& text) {
    o->Editor()->selectAll();
    QTest::keyClicks(o->Editor(), text);
  }
};

TEST_F(TextOverlayWindow, ButtonEditOpensAsLinesAndSavesWithPilcrows) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  w.resize(1000, 700);
  auto* edit = qobject_cast<TkvButtonEdit*>(w.Binder().Editor("LogBetreff"));
  ASSERT_NE(edit, nullptr);
  edit->SetText(QStringLiteral("a") + kPilcrow + QStringLiteral("b"));
  app.Session.SaveActionEnabled = false;
  Focus(w, edit);
  QTest::keyClick(edit, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->IsOpen());
  EXPECT_EQ(o->Target().name, "LogBetreff");
  EXPECT_EQ(o->Target().cls, OverlayTargetClass::TkvButtonEdit);
  EXPECT_EQ(o->Editor()->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_TRUE(o->isVisible());
  EXPECT_FALSE(w.Pages()->isVisible());
  EXPECT_FALSE(w.JobSelector()->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), o->Editor());
  EXPECT_FALSE(w.Action("A_Start")->isEnabled());
  o->Editor()->selectAll();
  QTest::keyClicks(o->Editor(), QStringLiteral("x"));
  QTest::keyClick(o->Editor(), Qt::Key_Return);
  QTest::keyClicks(o->Editor(), QStringLiteral("y"));
  QTest::keyClick(o->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(o->IsOpen());
  EXPECT_FALSE(o->isVisible());
  EXPECT_TRUE(w.Pages()->isVisible());
  EXPECT_TRUE(w.JobSelector()->isEnabled());
  EXPECT_TRUE(w.Action("A_Start")->isEnabled());
  EXPECT_EQ(edit->Text(), QStringLiteral("x") + kPilcrow + QStringLiteral("y"));
  EXPECT_EQ(app.Session.Opt("LogBetreff").Text(), "x\xC2\xB6y");
  EXPECT_TRUE(app.Session.SaveActionEnabled);
}

TEST_F(TextOverlayWindow, MemoComesBackWithItsLines) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  auto* memo = qobject_cast<TkvMemo*>(w.Binder().Editor("AuftragInfo"));
  ASSERT_NE(memo, nullptr);
  memo->SetText(QStringLiteral("eins\nzwei\ndrei"));
  w.ShowPage("Auftrag");
  Focus(w, memo);
  QTest::keyClick(memo, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_TRUE(o->IsOpen());
  EXPECT_EQ(o->Editor()->toPlainText(), QStringLiteral("eins\nzwei\ndrei"));
  QTest::keyClick(o->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(memo->Lines(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")}));
}

TEST_F(TextOverlayWindow, EscapeDropsTheEditAndLeavesTheSaveActionAsItWas) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  auto* edit = qobject_cast<TkvButtonEdit*>(w.Binder().Editor("LogBetreff"));
  edit->SetText(QStringLiteral("alt"));
  app.Session.SaveActionEnabled = false;
  app.Session.HasChanged = false;
  Focus(w, edit);
  QTest::keyClick(edit, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_TRUE(o->IsOpen());
  SetEditorText(o, QStringLiteral("neu"));
  QTest::keyClick(o->Editor(), Qt::Key_Escape);
  EXPECT_FALSE(o->IsOpen());
  EXPECT_EQ(edit->Text(), QStringLiteral("alt"));
  EXPECT_FALSE(app.Session.SaveActionEnabled);
  EXPECT_FALSE(app.Session.HasChanged);
}

TEST_F(TextOverlayWindow, F2OnAReadOnlyFieldOrACheckBoxDoesNothing) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  w.show();
  TTextOverlay* o = TextOverlayOf(&w);
  EXPECT_FALSE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, w.Binder().Editor("AktPfad")));
  EXPECT_FALSE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, w.Binder().Editor("OptTest")));
  EXPECT_FALSE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, nullptr));
  EXPECT_FALSE(o->IsOpen());
}

TEST_F(TextOverlayWindow, SearchAndReplaceKeys) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  auto* memo = qobject_cast<TkvMemo*>(w.Binder().Editor("AuftragInfo"));
  memo->SetText(QStringLiteral("Alpha beta ALPHA\ngamma alpha"));
  w.ShowPage("Auftrag");
  Focus(w, memo);
  QTest::keyClick(memo, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_TRUE(o->IsOpen());
  int beeps = 0;
  o->Beep = [&] { ++beeps; };
  QPlainTextEdit* ed = o->Editor();
  // F3 before any search: an empty search text finds nothing and beeps.
  QTest::keyClick(ed, Qt::Key_F3);
  EXPECT_EQ(beeps, 1);
  // Ctrl+F: the dialog's text is searched from the top.
  o->RunSearchDialog = [](TTextSearchDialog& d) {
    d.SetSearchText(QStringLiteral("alpha"));
    d.done(QDialog::Accepted);
    return true;
  };
  QTest::keyClick(ed, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(ed->textCursor().selectionStart(), 0);
  EXPECT_EQ(ed->textCursor().selectedText(), QStringLiteral("Alpha"));
  EXPECT_EQ(o->SearchState().searchHistory, "alpha");
  // F3 goes on from the caret, Ctrl+F3 back.
  QTest::keyClick(ed, Qt::Key_F3);
  EXPECT_EQ(ed->textCursor().selectionStart(), 11);
  QTest::keyClick(ed, Qt::Key_F3);
  EXPECT_EQ(ed->textCursor().selectionStart(), 23);
  QTest::keyClick(ed, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(ed->textCursor().selectionStart(), 11);
  // Alt+Up: the selection in upper case.
  QTest::keyClick(ed, Qt::Key_F3, Qt::ControlModifier);
  QTest::keyClick(ed, Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(ed->toPlainText().startsWith(QStringLiteral("ALPHA beta")));
  // Nothing more backwards: a beep, the caret at the start of the former selection.
  QTest::keyClick(ed, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(beeps, 2);
  EXPECT_FALSE(ed->textCursor().hasSelection());
  EXPECT_EQ(ed->textCursor().position(), 0);
}

TEST_F(TextOverlayWindow, ReplaceAsksPerMatchAndSkipsEqualTexts) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  auto* memo = qobject_cast<TkvMemo*>(w.Binder().Editor("AuftragInfo"));
  memo->SetText(QStringLiteral("A b A b A b A"));
  w.ShowPage("Auftrag");
  Focus(w, memo);
  QTest::keyClick(memo, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  QPlainTextEdit* ed = o->Editor();
  int asked = 0;
  std::vector<int> answers;
  QString question;
  o->RunConfirmDialog = [&](TConfirmReplaceDialog& d) {
    question = d.Question();
    return answers[static_cast<size_t>(asked++)];
  };
  auto replaceWith = [&](const char* from, const char* to) {
    o->RunSearchDialog = [from, to](TTextSearchDialog& d) {
      d.SetSearchText(QString::fromUtf8(from));
      static_cast<TTextReplaceDialog&>(d).SetReplaceText(QString::fromUtf8(to));
      return true;
    };
    QTest::keyClick(ed, Qt::Key_R, Qt::ControlModifier);
  };
  replaceWith("A", "A");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ed->toPlainText(), QStringLiteral("A b A b A b A"));
  // Yes, no, then yes to all for the rest; the search runs over the whole text.
  o->SearchFromCaret = false;
  o->SearchState().fromCursor = false;
  answers = {kConfirmYes, kConfirmNo, kConfirmYesAll};
  replaceWith("A", "X");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(question, QString::fromUtf8("Ersetzen von \"A\"?"));
  EXPECT_EQ(ed->toPlainText(), QStringLiteral("X b A b X b X"));
  // Cancel stops at once.
  asked = 0;
  o->SearchState().fromCursor = false;
  answers = {kConfirmCancel};
  replaceWith("b", "c");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ed->toPlainText(), QStringLiteral("X b A b X b X"));
}

TEST_F(TextOverlayWindow, VariableButtonInsertsIntoTheOverlay) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  auto* edit = qobject_cast<TkvButtonEdit*>(w.Binder().Editor("LogBetreff"));
  edit->SetText(QStringLiteral("Bericht "));
  Focus(w, edit);
  QTest::keyClick(edit, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  o->Editor()->moveCursor(QTextCursor::End);
  auto* var = w.findChild<TkvButtonEdit*>(QStringLiteral("xEditTextVarInsert"));
  ASSERT_NE(var, nullptr);
  var->ClickButton(0);
  TVariableMenu* menu = VariableMenuOf(&w);
  EXPECT_EQ(menu->Tag, 49);
  menu->FindItem(QStringLiteral("Datum Iso <20010101> %isodate%"))->trigger();
  menu->hide();
  EXPECT_EQ(o->Editor()->toPlainText(), QStringLiteral("Bericht %isodate%"));
  o->TextEditSavePropertiesButtonClick();
  EXPECT_EQ(edit->Text(), QStringLiteral("Bericht %isodate%"));
}

TEST_F(TextOverlayWindow, SqlTextIsColouredAndWrittenBack) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  w.resize(900, 600);
  // The data page's SQL editor, as the window finds it by its name.
  // The statement editor of the page "Daten".
  auto* sql = w.findChild<QPlainTextEdit*>(QStringLiteral("sqlStatement"));
  ASSERT_NE(sql, nullptr);
  for (int i = 0; i < w.Pages()->count(); ++i)
    if (w.Pages()->widget(i)->isAncestorOf(sql)) w.Pages()->setCurrentIndex(i);
  Pump();
  sql->setPlainText(QStringLiteral("select x_euro(betrag), 'Text' from buchung\n-- Kommentar\nwhere id = 42"));
  Focus(w, sql);
  QTest::keyClick(sql, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_TRUE(o->IsOpen());
  EXPECT_EQ(o->Target().cls, OverlayTargetClass::TSynEdit);
  EXPECT_EQ(o->SqlColouring().document(), o->Editor()->document());
  Pump();
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
    w.grab().save(QString::fromUtf8(dir) + QStringLiteral("/text-overlay-sql.png"));
  o->Editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(o->Editor(), QStringLiteral(" and jahr = 2026"));
  QTest::keyClick(o->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(sql->toPlainText(),
            QStringLiteral("select x_euro(betrag), 'Text' from buchung\n-- Kommentar\nwhere id = 42 and jahr = 2026"));
}

// The four search actions with their keys, in the menu "Suchen": on the SQL editor of
// the page "Daten", and on the overlay's editor while it is open (when the window's own
// actions are suspended). "Find next" and "Find previous" wait for a search text,
// "Replace..." for an editor that may be changed.
TEST_F(TextOverlayWindow, SearchActionsWorkFromTheMenuAndKeepTheirRule) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  TTextOverlay* o = TextOverlayOf(&w);
  int beeps = 0;
  o->Beep = [&] { ++beeps; };
  struct Named {
    SearchAction action;
    const char* name;
    const char* caption;
    QKeySequence key;
  };
  const Named named[] = {
      {SearchAction::Find, "actSearch", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
      {SearchAction::FindNext, "actSearchNext", "Find &next", QKeySequence(Qt::Key_F3)},
      {SearchAction::FindPrevious, "actSearchPrev", "Find &previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
      {SearchAction::Replace, "actSearchReplace", "&Replace...", QKeySequence(Qt::CTRL | Qt::Key_R)},
  };
  QMenu* menu = w.menuBar()->findChild<QMenu*>(QStringLiteral("SuchenMenu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(named[i].name);
    QAction* a = o->Action(named[i].action);
    EXPECT_EQ(menu->actions()[i], a);
    EXPECT_EQ(a->objectName().toStdString(), named[i].name);
    EXPECT_EQ(a->text().toStdString(), named[i].caption);
    EXPECT_EQ(a->shortcut(), named[i].key);
  }
  auto enabled = [&] {
    o->UpdateSearchActions();
    std::string out;
    for (const Named& n : named) out += o->Action(n.action)->isEnabled() ? '1' : '0';
    return out;
  };
  // Before any search: Find and Replace.
  EXPECT_EQ(enabled(), "1001");

  auto* sql = w.findChild<QPlainTextEdit*>(QStringLiteral("sqlStatement"));
  ASSERT_NE(sql, nullptr);
  sql->setPlainText(QStringLiteral("select kunde from auftrag where kunde = 1 or kunde = 2"));
  w.ShowPage("Auftrag");
  o->RunSearchDialog = [](TTextSearchDialog& d) {
    d.SetSearchText(QStringLiteral("kunde"));
    d.done(QDialog::Accepted);
    return true;
  };
  // From the menu with another page in front: the SQL editor's page comes first.
  o->Action(SearchAction::Find)->trigger();
  EXPECT_EQ(w.ActivePage(), "Daten");
  EXPECT_EQ(sql->textCursor().selectionStart(), 7);
  EXPECT_EQ(enabled(), "1111");
  o->Action(SearchAction::FindNext)->trigger();
  EXPECT_EQ(sql->textCursor().selectionStart(), 32);
  o->Action(SearchAction::FindPrevious)->trigger();
  EXPECT_EQ(sql->textCursor().selectionStart(), 7);
  // The keys in the editor: F3 forwards, Shift+F3 back.
  Focus(w, sql);
  QTest::keyClick(sql, Qt::Key_F3);
  EXPECT_EQ(sql->textCursor().selectionStart(), 32);
  QTest::keyClick(sql, Qt::Key_F3);
  EXPECT_EQ(sql->textCursor().selectionStart(), 45);
  QTest::keyClick(sql, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(sql->textCursor().selectionStart(), 32);
  // A read-only editor may be searched, not changed.
  sql->setReadOnly(true);
  EXPECT_EQ(enabled(), "1110");
  sql->setReadOnly(false);

  // In the overlay the actions work on its editor, while the window's are suspended.
  QTest::keyClick(sql, Qt::Key_F2);
  ASSERT_TRUE(o->IsOpen());
  EXPECT_EQ(o->SearchTarget(), o->Editor());
  EXPECT_FALSE(w.Action("A_Start")->isEnabled());
  EXPECT_EQ(enabled(), "1111");
  o->Editor()->moveCursor(QTextCursor::Start);
  o->Action(SearchAction::FindNext)->trigger();
  EXPECT_EQ(o->Editor()->textCursor().selectionStart(), 7);
  o->Action(SearchAction::FindPrevious)->trigger();
  EXPECT_FALSE(o->Editor()->textCursor().hasSelection());  // nothing before it
  EXPECT_EQ(beeps, 1);
  o->TextEditCancelPropertiesButtonClick();
  EXPECT_EQ(o->SearchTarget(), sql);
}

// A real dialog hands the focus back to the window when it closes; the editor's search
// keys work again all the same.
TEST_F(TextOverlayWindow, SearchKeysWorkAgainAfterTheDialogCloses) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  auto* memo = qobject_cast<TkvMemo*>(w.Binder().Editor("AuftragInfo"));
  memo->SetText(QStringLiteral("eins zwei eins"));
  w.ShowPage("Auftrag");
  Focus(w, memo);
  QTest::keyClick(memo, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_TRUE(o->IsOpen());
  int shown = 0;
  o->RunSearchDialog = [&](TTextSearchDialog& d) {
    ++shown;
    w.setFocus();  // where the focus goes when the dialog closes
    d.SetSearchText(QStringLiteral("eins"));
    return true;
  };
  QTest::keyClick(o->Editor(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(QApplication::focusWidget(), o->Editor());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(shown, 2);
  o->TextEditCancelPropertiesButtonClick();
}

// "Speichern" of the file menu while the editor is open saves the job with the
// editor's text, and the editor closes.
TEST_F(TextOverlayWindow, FileSaveTakesTheEditorsTextFirst) {
  AppState app;
  TKARVENOF w(app, in);
  ShowFirst(w);
  w.ShowPage("Auswahl");
  QWidget* target = w.Binder().Editor("ZielPfad");
  Focus(w, target);
  QTest::keyClick(target, Qt::Key_F2);
  TTextOverlay* o = TextOverlayOf(&w);
  ASSERT_TRUE(o->IsOpen());
  SetEditorText(o, QStringLiteral("/sicherung/neu"));
  QAction* save = w.Action("A_Sichern");
  save->setEnabled(true);  // as the window's timer enables it for the changed job
  save->trigger();
  Pump();
  EXPECT_FALSE(o->IsOpen());
  EXPECT_EQ(app.Session.Opt("ZielPfad").Text(), "/sicherung/neu");
  EXPECT_EQ(IniFile(file).ReadString("job0", "ZielPfad_Text", ""), "/sicherung/neu");
}

}  // namespace
}  // namespace kv
