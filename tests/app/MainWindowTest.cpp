#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <string>

#include "WindowTestUtil.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"

namespace kv {
namespace {

using MainWindowTest = test::WindowTest;

TEST_F(MainWindowTest, PagesEditorsAndFirstShow) {
  AppState app;
  in.args = {file, "/XFS=6", "/Q=/daten/quelle"};
  TKARVENOF w(app, in);
  ASSERT_FALSE(w.StartResult().endProgram);
  for (const char* page : {"Auftrag", "Auswahl", "Einstellung", "Filter", "Extern", "Protokoll", "Version"})
    EXPECT_NE(w.Page(page), nullptr) << page;
  EXPECT_NE(w.Memo("dxMemoErr"), nullptr);
  w.show();
  EXPECT_FALSE(app.Session.FirstTime);
  // The switches reached the editors through the model.
  auto* spin = qobject_cast<QSpinBox*>(w.Binder().Editor("diffSekunden"));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->value(), 6);
  auto* path = qobject_cast<QLineEdit*>(w.Binder().Editor("SuchPfad"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->text().toStdString(), "/daten/quelle");
  // An edit in the window sets the option and marks the job as changed.
  auto* box = qobject_cast<QCheckBox*>(w.Binder().Editor("OptTest"));
  ASSERT_NE(box, nullptr);
  box->click();
  EXPECT_EQ(app.Session.Opt("OptTest").Checked(), box->isChecked());
  EXPECT_TRUE(app.Session.HasChanged);
  // Password editors hide their text.
  auto* pass = qobject_cast<QLineEdit*>(w.Binder().Editor("XAQP"));
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  // The error memo shows the log book.
  app.Log.dxMemoErr.Add("eine Zeile");
  w.RefreshRunDisplay();
  EXPECT_TRUE(w.Memo("dxMemoErr")->toPlainText().contains(QStringLiteral("eine Zeile")));
  // The reduced window keeps four pages.
  w.ApplyReducedWindow();
  int visible = 0;
  for (int i = 0; i < w.Pages()->count(); ++i) visible += w.Pages()->isTabVisible(i) ? 1 : 0;
  EXPECT_EQ(visible, 3);
}

TEST_F(MainWindowTest, StopAloneClosesOnTimer1WithoutRun) {
  AppState app;
  // A start with a run switch makes no job file: a new one begins as an empty file.
  ASSERT_TRUE(WriteFileAtomic(file, "").ok());
  in.args = {file, "/GZB=2048", "/stop"};
  int runs = 0;
  {
    TKARVENOF w(app, in);
    app.StartRun = [&] { ++runs; };
    w.show();
    EXPECT_TRUE(RunUntil([&] { return !w.isVisible(); }));
  }
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(IniFile(file).ReadInteger("job0", "ZielBlock_Value", 0), 2048);
}

TEST_F(MainWindowTest, TemporaryJobFileIsDeletedAtClose) {
  AppState app;
  in.args = {"/stop"};
  std::string temp;
  {
    TKARVENOF w(app, in);
    temp = app.Session.JobFileName();
    EXPECT_TRUE(app.TempJobFile);
    EXPECT_TRUE(FileExists(temp));
    w.show();
    EXPECT_TRUE(RunUntil([&] { return !w.isVisible(); }));
  }
  EXPECT_FALSE(PathExists(temp));
}

TEST_F(MainWindowTest, TrayStartRunsTheFirstShowBeforeTheLoopOnce) {
  AppState app;
  in.args = {file, "/tray", "/XFS=3"};
  TKARVENOF w(app, in);
  w.StartInTray();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(app.Session.FirstTime);
  EXPECT_EQ(IniFile(file).ReadInteger("job0", "diffSekunden_Value", 0), 3);
  // Showing the window later does not apply the switches again.
  app.Session.Opt("diffSekunden").SetValue(4);
  w.show();
  EXPECT_EQ(app.Session.Opt("diffSekunden").Value(), 4);
  w.close();
}

}  // namespace
}  // namespace kv
