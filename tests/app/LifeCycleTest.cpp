// The main window's life cycle: restart launcher and shortcuts, the keys F2, F3, F4,
// the tray, the system information.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <cstdlib>

#include "WindowTestUtil.h"
#include "app/host/LinkCommands.h"
#include "controls/kvlbledt.h"
#include "foundation/SystemHelpers.h"
#include "platform/StringList.h"

namespace kv {
namespace {

using test::WindowTest;

std::string ReadText(const std::string& path) {
  std::string bytes;
  return ReadFileBytes(path, bytes) ? bytes : std::string();
}

TEST(LinkCommands, RestartTagByTheSwitchValue) {
  const std::pair<const char*, int> cases[] = {
      {" /INI=a, /time,", 0},          {" /restart,", 1},          {" /RESTART=desktop,", 1},
      {" /restart=startup,", 2},        {" /restart=Common,", 3},   {" /restart=xyz,", 1},
      {" /restart:startup,", 1},
  };
  for (const auto& [options, tag] : cases) EXPECT_EQ(RestartLinkTag(options), tag) << options;
}

TEST(LinkCommands, ArgumentsOfTheShortcut) {
  LinkChoices c;
  c.timeMode = true;
  // With B4 alone two blanks stand between the path and "/time", and a blank ends it.
  EXPECT_EQ(LinkArguments("/daten/Tagesjob.kvc", c), "\"/daten/Tagesjob.kvc\"  /time ");
  c.runNow = c.tray = true;
  EXPECT_EQ(LinkArguments("/j.kvc", c), "\"/j.kvc\"  /time  /run  /tray ");
}

class LifeCycle : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    program = root + "/prog/karveno";
    SetProgramPathForTesting(program);
  }
  void TearDown() override {
    SetProgramPathForTesting("");
    SetCommandLineArgs(std::vector<std::string>{});
    WindowTest::TearDown();
  }
  // Opens the window with the arguments as the program's command line and closes it.
  void OpenAndClose(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    SetCommandLineArgs(argv);
    in.args = args;
    AppState app;
    TKARVENOF w(app, in);
    w.show();
    w.close();
    ReleaseInstanceLocksForTesting();
  }
  std::string program;
};

TEST_F(LifeCycle, CloseWithRestartWritesOneLauncherPerJobFile) {
  const std::string autostart = root + "/config/autostart";
  OpenAndClose({file, "/restart=startup", "/XFS=4"});
  const std::string launcher = RestartLauncherPath(autostart, file);
  ASSERT_TRUE(FileExists(launcher)) << launcher;
  const std::string text = ReadText(launcher);
  EXPECT_NE(text.find("Exec=" + program + " " + file + " /restart=startup /XFS=4"), std::string::npos) << text;
  EXPECT_NE(text.find("Comment=KARVENO " + file), std::string::npos);

  // A launcher that starts this job file stays as it is (its arguments are not renewed).
  OpenAndClose({file, "/restart=startup", "/XFS=5"});
  EXPECT_EQ(ReadText(launcher), text);

  // Another job file gets its own launcher; the first one is not touched.
  const std::string other = root + "/cwd/other.kvc";
  OpenAndClose({other, "/restart=startup"});
  EXPECT_TRUE(FileExists(RestartLauncherPath(autostart, other)));
  EXPECT_EQ(ReadText(launcher), text);

  // A file of that name that is no launcher of this job file is replaced.
  ASSERT_TRUE(WriteFileAtomic(launcher, "[Desktop Entry]\nName=fremd\n"));
  OpenAndClose({file, "/restart=startup"});
  EXPECT_NE(ReadText(launcher).find("Comment=KARVENO " + file), std::string::npos);
}

TEST_F(LifeCycle, RestartFolderByTheSwitchValue) {
  OpenAndClose({file, "/restart"});
  EXPECT_TRUE(FileExists(RestartLauncherPath(root + "/home/Desktop", file)));
  OpenAndClose({file, "/restart=xyz"});
  EXPECT_TRUE(FileExists(RestartLauncherPath(root + "/home/Desktop", file)));
  OpenAndClose({file, "/restart=common"});
  EXPECT_TRUE(FileExists(RestartLauncherPath(root + "/etc-xdg/autostart", file)));
  // Without the switch nothing is written.
  std::filesystem::remove_all(root + "/config/autostart");
  OpenAndClose({file});
  EXPECT_FALSE(DirectoryExists(root + "/config/autostart"));
}

TEST_F(LifeCycle, ShortcutDialogMakesLaunchersAndClipboardLines) {
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  std::vector<std::string> clipboard;
  w.SetClipboardText = [&](const std::string& t) {
    clipboard.push_back(t);
    return true;
  };
  Keep("XDG_DATA_HOME", root + "/data");
  w.LinkDialog = [](LinkChoices& c) {
    c.desktop = true;
    c.applicationMenu = true;
    c.timeMode = true;
    c.clipboardStart = true;
    return true;
  };
  boxes.shown.clear();
  w.A_LinkExecute();
  const std::string name = "/" + GetExeBaseName() + "_jobs.desktop";
  for (const std::string& link : {root + "/home/Desktop" + name, root + "/data/applications" + name}) {
    ASSERT_TRUE(FileExists(link)) << link;
    EXPECT_NE(ReadText(link).find(file + " /time"), std::string::npos);
    EXPECT_NE(ReadText(link).find("\nIcon=karveno\n"), std::string::npos);
    // What desktops check before they list or start a launcher.
    EXPECT_EQ(std::system(("desktop-file-validate '" + link + "'").c_str()), 0) << ReadText(link);
  }
  ASSERT_EQ(clipboard.size(), 1U);
  EXPECT_EQ(clipboard[0], std::string(kBackgroundStartPrefix) + "\"" + program + "\" \"" + file + "\"  /time ");
  ASSERT_EQ(boxes.shown.size(), 1U);
  EXPECT_EQ(boxes.shown[0].rfind("ILink wurde angelegt.", 0), 0U) << boxes.shown[0];
  EXPECT_NE(boxes.shown[0].find(root + "/data/applications" + name), std::string::npos);
  EXPECT_NE(boxes.shown[0].find("Link wurde in die Zischenablage kopiert."), std::string::npos);
  // A cancelled dialog does nothing.
  w.LinkDialog = [](LinkChoices&) { return false; };
  boxes.shown.clear();
  w.A_LinkExecute();
  EXPECT_TRUE(boxes.shown.empty());
  w.close();
}

TEST_F(LifeCycle, ShortcutDialogIsTheInputDialogWithItsBoxes) {
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.SetClipboardText = [](const std::string&) { return true; };
  XDialogLayout seen;
  boxes.inputAnswer = [&](const XDialogLayout& form, XDialogValues& v) {
    seen = form;
    v.booleans[1] = true;  // auf den Desktop
    v.booleans[4] = true;  // Zeitsteuerung starten
    return true;
  };
  boxes.shown.clear();
  w.A_LinkExecute();
  EXPECT_EQ(seen.title, "KARVENO Verkn\xC3\xBCpfung anlegen");
  std::string names;
  for (const XDialogField& f : seen.fields) names += f.name + " ";
  EXPECT_EQ(names, "B1 B2 B3 B9 B7 B8 L1 B4 B5 B6 ");
  const std::string link = root + "/home/Desktop/" + GetExeBaseName() + "_jobs.desktop";
  ASSERT_TRUE(FileExists(link)) << link;
  EXPECT_NE(ReadText(link).find(file + " /time"), std::string::npos);
  ASSERT_EQ(boxes.shown.size(), 1U);
  // Cancelled (also without a window to ask): nothing is made, nothing is shown.
  boxes.inputAnswer = nullptr;
  boxes.shown.clear();
  w.A_LinkExecute();
  EXPECT_TRUE(boxes.shown.empty());
  w.close();
}

TEST_F(LifeCycle, SecondsCalculatorIsTheInputDialogWithFourIntegerFields) {
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  app.Session.Opt("XPZ").SetValue(90061);
  std::vector<int> shown;
  boxes.inputAnswer = [&](const XDialogLayout& form, XDialogValues& v) {
    EXPECT_EQ(form.title, "Zeit in Sekunden umrechnen");
    EXPECT_EQ(form.fields.size(), 4U);
    EXPECT_EQ(form.fields[3].maxValue, 999999);
    shown.assign(v.integers.begin() + 1, v.integers.begin() + 5);
    v.integers = {0, 0, 0, 2, 5};
    return true;
  };
  w.ShowPage("Extern");
  EXPECT_TRUE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, w.Binder().Editor("XPZ")));
  EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(app.Session.Opt("XPZ").Value(), 125);
  // A cancel leaves the value.
  boxes.inputAnswer = nullptr;
  EXPECT_TRUE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, w.Binder().Editor("XPZ")));
  EXPECT_EQ(app.Session.Opt("XPZ").Value(), 125);
  w.close();
}

TEST_F(LifeCycle, FileManagerAndTerminalAtTheFieldsFolder) {
  Keep("TERMINAL", "meinterminal");
  std::filesystem::create_directories(root + "/daten/2031");
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  QWidget* path = w.Binder().Editor("SuchPfad");
  struct Case {
    std::string text;
    std::string folder;  // "" : nothing starts
  };
  const std::vector<Case> cases = {
      {root + "/daten/2031", root + "/daten/2031"},
      {root + "/daten/2032", root + "/daten"},              // the folder part
      {"\\\\?\\" + root + "/daten/2031", root + "/daten/2031"},  // "\\?\" removed
      {root + "/fehlt/2031", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.Session.Opt("SuchPfad").SetText(c.text);
    started.clear();
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_F3, Qt::NoModifier, path));
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_F4, Qt::NoModifier, path));
    if (c.folder.empty()) {
      EXPECT_TRUE(started.empty());
      continue;
    }
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[0].program, "xdg-open");
    EXPECT_EQ(started[0].args, std::vector<std::string>{c.folder});
    EXPECT_EQ(started[1].program, "meinterminal");
    EXPECT_TRUE(started[1].args.empty());  // the folder is never part of a command line
    EXPECT_EQ(started[1].workingDir, c.folder);
  }
  // Read-only display fields take part too; a check box does not.
  app.Session.Opt("SuchPfad").SetText(root + "/daten/2031");
  QCoreApplication::processEvents();  // the run display fields are shown on the next events
  started.clear();
  EXPECT_TRUE(w.FormKeyDown(Qt::Key_F3, Qt::NoModifier, w.Binder().Editor("AktPfad")));
  EXPECT_EQ(started.size(), 1U);
  EXPECT_FALSE(w.FormKeyDown(Qt::Key_F3, Qt::NoModifier, w.Binder().Editor("OptTest")));
  // The toolbar button opens the job file's folder.
  started.clear();
  w.ExplorerAuftragsOrdnerClick();
  ASSERT_EQ(started.size(), 1U);
  EXPECT_EQ(started[0].args, std::vector<std::string>{root + "/cwd"});
  w.close();
}

TEST_F(LifeCycle, F2OnASpinEditOfTheExternPageConvertsSeconds) {
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  app.Session.Opt("XPZ").SetValue(90061);
  DhmsParts seen;
  w.SecondsDialog = [&](DhmsParts& p) {
    seen = p;
    p = {0, 0, 2, 5};
    return true;
  };
  w.ShowPage("Extern");
  EXPECT_TRUE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, w.Binder().Editor("XPZ")));
  EXPECT_EQ(seen.days, 1);
  EXPECT_EQ(seen.hours, 1);
  EXPECT_EQ(seen.minutes, 1);
  EXPECT_EQ(seen.seconds, 1);
  EXPECT_EQ(app.Session.Opt("XPZ").Value(), 125);
  // On another page F2 on a spin edit is not the calculator.
  w.ShowPage("Einstellung");
  EXPECT_FALSE(w.FormKeyDown(Qt::Key_F2, Qt::NoModifier, w.Binder().Editor("diffSekunden")));
  w.close();
}

TEST_F(LifeCycle, TrayShowAndHaltActions) {
  in.args = {file, "/tray"};
  AppState app;
  TKARVENOF w(app, in);
  w.StartInTray();
  EXPECT_TRUE(RunUntil([&] { return w.TrayActive(); }, 5000));
  EXPECT_FALSE(w.isVisible());
  w.A_AnzeigenExecute();
  EXPECT_FALSE(w.TrayActive());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(app.Session.FirstTime);
  // F11: show and halt.
  app.A_Halt.Tag = 0;
  w.Action("A_AnzeigenHalt")->trigger();
  EXPECT_EQ(app.A_Halt.Tag, 1);
  w.close();
}

TEST_F(LifeCycle, SystemInformationFillsItsMemo) {
  in.args = {file};
  AppState app;
  TKARVENOF w(app, in);
  w.B_SystemInfoPropertiesButtonClick();
  EXPECT_GT(app.Log.dxMemoSystem.Count(), 0);
  EXPECT_FALSE(w.Memo("dxMemoSystem")->toPlainText().isEmpty());
}

}  // namespace
}  // namespace kv
