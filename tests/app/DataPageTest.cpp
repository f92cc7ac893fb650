// The data page of the window: its buttons, statement editor and result grid appear,
// the kind boxes exclude each other through the editors, "[Passwort]" shows and masks
// the password, and the query button fills the grid from an embedded Firebird database.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <fstream>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "FirebirdTestLock.h"
#include "WindowTestUtil.h"
#include "controls/BoundLabel.h"
#include "controls/kvlbledt.h"
#include "tasks/data/firebird/FirebirdConnection.h"

namespace kv {
namespace {

using test::WindowTest;

// Fixture for the data page tests. Each test builds its own AppState and window, sets options
// through the session as a loaded job would, presses the page's real buttons and then checks the
// grid, editor or log.
class DataPage : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Set before a test constructs its window, which is handed this input.
    in.args = {file};
    // A fatal failure here makes GoogleTest skip the test body, so no test touches Firebird when
    // the lock call returned an empty result.
    ASSERT_FALSE(test::FirebirdTestLock().empty());
  }
  // Searches the whole widget tree below the window by object name and by type T. A missing name
  // and a widget of another type both give nullptr.
  template <class T>
  static T* Find(TKARVENOF& w, const char* name) {
    return w.findChild<T*>(QString::fromUtf8(name));
  }
};

TEST_F(DataPage, ControlsAppearAndFollowTheirRules) {
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1200, 900);
  w.show();
  w.ShowPage("Daten");
  Pump();
  for (const char* name : {"sqlConnect", "sqlConnect2", "sqlSelect", "SqlSelectZeilen", "sqlConnectScript_A",
                           "sqlConnectScript_V", "sqlConnect2Script_C"})
    EXPECT_NE(Find<QPushButton>(w, name), nullptr) << name;
  ASSERT_NE(Find<QPlainTextEdit>(w, "sqlStatement"), nullptr);
  ASSERT_NE(Find<QTableView>(w, "kvgrid"), nullptr);

  // Checking MS-Sql on DB-1 through its editor unchecks Firebird there, not on DB-2.
  app.Session.Opt("SqlServer1FB").SetChecked(true);
  // Both connections start on Firebird, so the click below has a box to clear on DB-1 and one on
  // DB-2 that must stay checked.
  app.Session.Opt("SqlServer2FB").SetChecked(true);
  auto* ms = Find<QCheckBox>(w, "SqlServer1MS");
  ASSERT_NE(ms, nullptr);
  // The click goes through the widget's own signals, as a user's would, whereas SetChecked above
  // writes to the session option directly.
  ms->click();
  Pump();
  EXPECT_TRUE(app.Session.Opt("SqlServer1MS").Checked());
  EXPECT_FALSE(app.Session.Opt("SqlServer1FB").Checked());
  EXPECT_TRUE(app.Session.Opt("SqlServer2FB").Checked());
  auto* fbBox = Find<QCheckBox>(w, "SqlServer1FB");
  ASSERT_NE(fbBox, nullptr);
  // The session was checked above; this shows that the cleared option also reached its box on the
  // page.
  EXPECT_FALSE(fbBox->isChecked());

  // "[Passwort]" switches between masked and plain display.
  auto* pass = dynamic_cast<LineEditorBase*>(Find<QLineEdit>(w, "sqlPass"));
  // The dynamic_cast passes a null pointer through, so this catches both a missing field and one
  // that is not a LineEditorBase.
  ASSERT_NE(pass, nullptr);
  ASSERT_NE(pass->Label1(), nullptr);
  EXPECT_EQ(pass->EchoMode(), TxEchoMode::eemPassword);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // sendEvent delivers synchronously, so the mode can be read at once without Pump. The same
  // release is sent twice: the first shows the password, the second masks it again.
  QApplication::sendEvent(pass->Label1(), &release);
  EXPECT_EQ(pass->EchoMode(), TxEchoMode::eemNormal);
  QApplication::sendEvent(pass->Label1(), &release);
  EXPECT_EQ(pass->EchoMode(), TxEchoMode::eemPassword);
}

TEST_F(DataPage, QueryButtonFillsTheGridAndTheSqlLog) {
  const std::string db = root + "/lager.fdb";
  {
    // The table is filled over a connection of the test's own, closed at the end of this block
    // before the window opens the same file. UTF8 matches the umlauts in the literals, which the
    // grid must show unchanged.
    auto c = CreateFirebirdDatabase({db, "SYSDBA", ""}, "UTF8");
    ASSERT_TRUE(c.ok()) << c.status().text;
    ASSERT_TRUE((*c)->Execute("create table lager (nr integer, name varchar(20))").ok());
    ASSERT_TRUE((*c)->Execute("insert into lager values (1, 'Größe')").ok());
    ASSERT_TRUE((*c)->Execute("insert into lager values (2, 'Öl')").ok());
    ASSERT_TRUE((*c)->Close().ok());
  }
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Daten");
  Pump();
  app.Session.Opt("SqlServer1FB").SetChecked(true);
  app.Session.Opt("sqlDatabase").SetText(db);
  app.Session.Opt("sqlUser").SetText("SYSDBA");
  app.Session.Opt("OptSqlAnzeige").SetChecked(true);
  app.Session.Opt("OptFehler").SetChecked(false);
  auto* statement = Find<QPlainTextEdit>(w, "sqlStatement");
  ASSERT_NE(statement, nullptr);
  statement->setPlainText(QStringLiteral("select nr, name\nfrom lager order by nr"));
  // The two lines of text must have reached the session as two entries before the button is
  // pressed.
  ASSERT_EQ(app.Session.SqlStatement.Count(), 2);
  Find<QPushButton>(w, "sqlSelect")->click();
  Pump();
  auto* grid = Find<QTableView>(w, "kvgrid");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  // Firebird folds unquoted identifiers to upper case, so the column created as name is headed
  // NAME.
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
  // The statement orders by nr, which makes row 0 the record with nr 1.
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Größe"));
  auto* info = Find<QLabel>(w, "SqlInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->text().contains(QStringLiteral("Zeilen : 2 eingelesen"))) << info->text().toStdString();
  // A picture is taken only when the variable is set; the result of saving is ignored and cannot
  // fail the test.
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR")) Find<QWidget>(w, "DataPanel")->grab().save(QString::fromUtf8(dir) + "/data-page.png");
  // The exit closes the connection the query opened.
  w.RunEngine().Services().Data->DisconnectAll(w.RunEngine(), DisconnectMode::EvenWhileQuerying);
  EXPECT_TRUE(app.Log.dxMemoSql.Count() > 0);
  EXPECT_NE(app.Log.dxMemoSql[app.Log.dxMemoSql.Count() - 1].find("getrennt"), std::string::npos);
}

TEST_F(DataPage, ImportButtonShowsTheBufferAndTheInternalCommandsArrangeIt) {
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import reads it.
    std::ofstream(root + "/kunden.csv") << "Nr;Name;Ort\n1;Anna;Graz\n2;Bernd;Linz\n3;Cleo;Wels\n";
  }
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1200, 900);
  w.show();
  w.ShowPage("Daten");
  Pump();
  JobSession& s = app.Session;
  s.Opt("sqlImpFolder").SetText(root);
  s.Opt("sqlimpFile").SetText("kunden.csv");
  s.Opt("optSqlImpTyp3").SetChecked(true);
  // The first line supplies the names, so four lines give three rows. The second field, Name,
  // becomes XF002_NAME: its three-digit position, then its name in upper case.
  s.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
  for (const char* name : {"sqlImpLoad_0", "sqlScript", "sqlScriptZeilen", "sqlExpSave", "SqlScriptTransfer",
                           "sqlImpGenExecute"})
    ASSERT_NE(Find<QPushButton>(w, name), nullptr) << name;
  Find<QPushButton>(w, "sqlImpLoad_0")->click();
  Pump();
  auto* grid = Find<QTableView>(w, "kvgrid");
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("XF002_NAME"));
  auto* statement = Find<QPlainTextEdit>(w, "sqlStatement");
  // Applied to the three imported rows: hide leaves two of three columns, head retitles the first
  // one left, and filt drops Bernd from Linz. Anna and Cleo remain, so row 1, column 1 is Wels.
  statement->setPlainText(QStringLiteral("#\nhide XF001_NR\nhead XF002_NAME C Name des Kunden\nfilt XF003_ORT <> 'Linz'"));
  Find<QPushButton>(w, "sqlScriptZeilen")->click();
  Pump();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  ASSERT_EQ(grid->model()->columnCount(), 2);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name des Kunden"));
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("Wels"));
  if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
    Find<QWidget>(w, "DataPanel")->grab().save(QString::fromUtf8(dir) + "/data-import.png");
}

TEST_F(DataPage, TheExecuteBlockButtonAsksForTheAssignments) {
  const std::string db = root + "/ziel.fdb";
  {
    auto c = CreateFirebirdDatabase({db, "SYSDBA", ""}, "UTF8");
    ASSERT_TRUE(c.ok()) << c.status().text;
    ASSERT_TRUE((*c)->Execute("create table ziel (nr integer, name varchar(20))").ok());
    ASSERT_TRUE((*c)->Close().ok());
    // One record without a header line, so its first field is known by its position alone, as
    // XF001.
    std::ofstream(root + "/z.csv") << "1;a\n";
  }
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Daten");
  Pump();
  JobSession& s = app.Session;
  s.Opt("SqlServer1FB").SetChecked(true);
  s.Opt("sqlDatabase").SetText(db);
  s.Opt("sqlUser").SetText("SYSDBA");
  s.Opt("OptFehler").SetChecked(false);
  s.Opt("SqlTableName").SetText("ZIEL");
  s.Opt("sqlImpFolder").SetText(root);
  s.Opt("sqlimpFile").SetText("z.csv");
  s.Opt("optSqlImpTyp3").SetChecked(true);
  Find<QPushButton>(w, "sqlImpLoad_0")->click();
  Pump();
  // The editor is emptied so that the text checked at the end can only come from the button.
  Find<QPlainTextEdit>(w, "sqlStatement")->setPlainText(QString());
  bool asked = false;
  // Bound to the window: a dialog that never shows leaves no timer for a later test.
  QTimer::singleShot(200, &w, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Records only that a dialog came up; the checks after it report on their own.
    asked = true;
    // The assignment dialog with its own buttons.
    EXPECT_EQ(dialog->objectName(), QStringLiteral("ListBoxAssign"));
    auto* left = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    auto* right = dialog->findChild<QListWidget*>(QStringLiteral("ListBox2"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->setCurrentRow(0);  // XZ_NR, the first column of the table
    // Selected explicitly, since what setCurrentRow does to the selection depends on the list's
    // selection mode.
    left->currentItem()->setSelected(true);
    right->setCurrentRow(0);
    right->currentItem()->setSelected(true);
    // Pairs the two selected rows; the next click ends the dialog and lets the waiting button
    // click return.
    dialog->findChild<QPushButton*>(QStringLiteral("b_add"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("b_end"))->click();
  });
  Find<QPushButton>(w, "sqlImpGenExecute")->click();
  Pump();
  EXPECT_TRUE(asked);
  const QString text = Find<QPlainTextEdit>(w, "sqlStatement")->toPlainText();
  // The pair chosen in the dialog appears as an assignment: table column NR with the prefix XZ_,
  // import field XF001 with XQ_.
  EXPECT_TRUE(text.contains(QStringLiteral("XZ_NR = XQ_XF001;"))) << text.toStdString();
  w.RunEngine().Services().Data->DisconnectAll(w.RunEngine(), DisconnectMode::EvenWhileQuerying);
}

}  // namespace
}  // namespace kv
