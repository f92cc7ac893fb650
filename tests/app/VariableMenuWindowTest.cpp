// The popup "Variable" in the window: the "%" button opens it at the edit, a clicked
// item lands in the edit the button named, internal commands go to the program edit.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "WindowTestUtil.h"
#include "app/VariableMenu.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

using test::WindowTest;

// Fixture for the popup tests. A test builds its own AppState and window from `in`, opens the menu
// with OpenFrom, and picks an item either with real mouse clicks through ClickItem or directly
// with trigger().
class VariableMenuWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
  // Gives null when the option's editor is of another class, as the memo of "AuftragInfo" is.
  TkvButtonEdit* Edit(TKARVENOF& w, const char* name) {
    return qobject_cast<TkvButtonEdit*>(w.Binder().Editor(name));
  }
  // Clicks the variable button of an edit; the menu is then open with the edit's code.
  TVariableMenu* OpenFrom(TKARVENOF& w, TkvButtonEdit* edit) {
    TVariableMenu* menu = VariableMenuOf(&w);
    EXPECT_NE(menu, nullptr);
    // The button is looked up by IsVariableButton rather than by a fixed index, since an edit can
    // carry other buttons too, such as the one for the folder dialog. Without a variable button
    // nothing is clicked, and the Tag checks in the tests would show it.
    for (int i = 0; i < edit->ButtonCount(); ++i)
      if (IsVariableButton(edit, i)) edit->ClickButton(i);
    Pump();
    return menu;
  }
  // Opens the submenus on the way to an item and clicks it with the mouse.
  static void ClickItem(TVariableMenu* menu, const QString& caption) {
    QAction* item = menu->FindItem(caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    // Collects the submenus from the item upwards, each put in front, so the chain reads from the
    // outside in: an item in menu > A > B gives {A, B}. For an item directly in the menu the chain
    // stays empty and the click goes to the menu itself.
    std::vector<QMenu*> chain;
    for (QObject* p = item->parent(); p && p != menu; p = p->parent())
      if (auto* m = qobject_cast<QMenu*>(p)) chain.insert(chain.begin(), m);
    QMenu* at = menu;
    for (QMenu* sub : chain) {
      // Each submenu must be on screen before the next one is placed, because its position is
      // worked out from the entry in its parent.
      at->setActiveAction(sub->menuAction());
      sub->popup(at->mapToGlobal(at->actionGeometry(sub->menuAction()).topRight()));
      Pump();
      at = sub;
    }
    QTest::mouseClick(at, Qt::LeftButton, {}, at->actionGeometry(item).center());
    Pump();
  }
};

TEST_F(VariableMenuWindow, ItemGoesIntoTheSourcePathBehindASeparator) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1000, 700);
  w.show();
  TkvButtonEdit* source = Edit(w, "SuchPfad");
  ASSERT_NE(source, nullptr);
  source->SetText(QStringLiteral("/srv/daten"));
  // "/srv/daten" has 10 characters, so the cursor stands at its end. The "/" before %isodate% in
  // the expected text is added by the insertion.
  source->setCursorPosition(10);
  TVariableMenu* menu = OpenFrom(w, source);
  EXPECT_EQ(menu->Tag, 1);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->pos(), source->mapToGlobal(QPoint(0, 0)));
  // The folder dialog of the edit's own button did not open.
  EXPECT_EQ(source->Text(), QStringLiteral("/srv/daten"));
  ClickItem(menu, QStringLiteral("Datum Iso <20010101> %isodate%"));
  EXPECT_EQ(source->Text(), QStringLiteral("/srv/daten/%isodate%"));
  // The inserted text must reach the session's option as well as the widget, as typed text would.
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/srv/daten/%isodate%");
  EXPECT_EQ(source->cursorPosition(), source->Text().size());
}

TEST_F(VariableMenuWindow, CommandsGoToTheProgramEditOfTheGroup) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  TkvButtonEdit* program = Edit(w, "XPRV");
  TkvButtonEdit* parameters = Edit(w, "XPAV");
  ASSERT_TRUE(program && parameters);
  // Both edits start empty, so what they hold later can only come from the menu.
  program->SetText(QString());
  parameters->SetText(QString());
  TVariableMenu* menu = OpenFrom(w, program);
  EXPECT_EQ(menu->Tag, 20);
  // This one item fills two edits: the command goes to the program edit, sample arguments to the
  // parameter edit.
  menu->FindItem(QStringLiteral("xRep (Text in Dateien ersetzen)"))->trigger();
  EXPECT_EQ(program->Text(), QStringLiteral("xRep"));
  EXPECT_EQ(parameters->Text(), QStringLiteral("c:\\temp\\*.txt alt neu /a /i /b"));
  // From the parameter edit a command still goes to the program edit; a template does nothing.
  program->SetText(QString());
  menu->hide();
  OpenFrom(w, parameters);
  EXPECT_EQ(menu->Tag, 6);
  menu->FindItem(QStringLiteral("xBat (Batch in Parameter ausführen)"))->trigger();
  menu->FindItem(QStringLiteral("Neues Archiv erstellen"))->trigger();
  EXPECT_EQ(program->Text(), QStringLiteral("xBat"));
  // Still the arguments from xRep: neither xBat nor the archive template has touched them.
  EXPECT_EQ(parameters->Text(), QStringLiteral("c:\\temp\\*.txt alt neu /a /i /b"));
}

TEST_F(VariableMenuWindow, Screenshot) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1000, 700);
  w.show();
  Pump();
  TVariableMenu* menu = OpenFrom(w, Edit(w, "LogDatei"));
  EXPECT_EQ(menu->Tag, 12);
  QMenu* sub = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("Datum und Uhrzeit")) sub = a->menu();
  ASSERT_NE(sub, nullptr);
  menu->setActiveAction(sub->menuAction());
  sub->popup(menu->mapToGlobal(menu->actionGeometry(sub->menuAction()).topRight()));
  Pump();
  // The pictures are written only when KV_SCREENSHOT_DIR is set; the check of the submenu's size
  // runs either way.
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) {
    menu->grab().save(QString::fromUtf8(dir) + QStringLiteral("/variable-menu.png"));
    sub->grab().save(QString::fromUtf8(dir) + QStringLiteral("/variable-menu-datum.png"));
  }
  EXPECT_GT(sub->actions().size(), 5);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(VariableMenuWindow, JobDescriptionAndJobNameHaveTheirButtons) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  auto* memo = qobject_cast<TkvMemo*>(w.Binder().Editor("AuftragInfo"));
  ASSERT_NE(memo, nullptr);
  memo->SetText(QStringLiteral("Sicherung"));
  QTextCursor c = memo->textCursor();
  // Selects all 9 characters of "Sicherung". An insertion that replaced the selection would lose
  // the word and fail the text check below.
  c.setPosition(0);
  c.setPosition(9, QTextCursor::KeepAnchor);
  memo->setTextCursor(c);
  // The memo is no TkvButtonEdit, so OpenFrom can't serve it; its button is found by object name.
  auto* corner = memo->findChild<QToolButton*>(QStringLiteral("AuftragTextPlatzhalter"));
  ASSERT_NE(corner, nullptr);
  QTest::mouseClick(corner, Qt::LeftButton);
  TVariableMenu* menu = VariableMenuOf(&w);
  EXPECT_EQ(menu->Tag, 34);
  menu->FindItem(QStringLiteral("Jahr <2001> %jahr%"))->trigger();
  menu->hide();
  // Behind the selection, which stays as it was.
  EXPECT_EQ(memo->Text(), QStringLiteral("Sicherung%jahr%"));
  auto* job = w.EditJobWidget();
  job->SetText(QStringLiteral("Tag "));
  // Position 4 is behind the trailing blank of "Tag ", where the placeholder has to land.
  job->setCursorPosition(4);
  w.findChild<QAction*>(QStringLiteral("EditJobVariable"))->trigger();
  // The same menu object is used again; only its Tag tells that it now serves the job name.
  EXPECT_EQ(menu->Tag, 57);
  menu->FindItem(QStringLiteral("Wochentag lang <Montag> %wtaglang%"))->trigger();
  EXPECT_EQ(job->Text(), QStringLiteral("Tag %wtaglang%"));
  EXPECT_EQ(app.Session.EditJob, "Tag %wtaglang%");
  menu->hide();
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
    w.grab().save(QString::fromUtf8(dir) + QStringLiteral("/window-variable-buttons.png"));
}

}  // namespace
}  // namespace kv
