#pragma once
// A temporary home for window tests: the program's folders, a private runtime folder,
// HOME and XDG_CONFIG_HOME inside it, a job file of three jobs, a recording message box
// host and a process starter that only records what would be started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "ThreeJobsFile.h"
#include "app/DesktopLaunch.h"
#include "app/MainWindow.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "jobs/lifecycle/InstanceLock.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "support/EnvGuard.h"

namespace kv::test {

class RecordingBoxes : public UiHost {
 public:
  bool ShowWarningBox(const std::string& t) override { return Add("W", t); }
  bool ShowErrorBox(const std::string& t) override { return Add("E", t); }
  bool ShowContinueBox(const std::string& t) override { return Add("C", t); }
  bool ShowYesNoBox(const std::string& t) override { return Add("Q", t); }
  bool ShowInfoBox(const std::string& t) override { return Add("I", t); }
  // The run-time input dialog: answered by the test, else cancelled.
  bool ShowXDialog(const XDialogLayout& form, XDialogValues& values) override {
    return inputAnswer && inputAnswer(form, values);
  }
  std::vector<std::string> shown;
  std::function<bool(const XDialogLayout&, XDialogValues&)> inputAnswer;

 private:
  bool Add(const char* kind, const std::string& t) {
    shown.push_back(std::string(kind) + t);
    return true;
  }
};

// The message boxes of a window test, with the three-button question (ShowMsgDlg)
// recorded and answered as the test sets it.
class AnsweringBoxes : public RecordingBoxes {
 public:
  int ShowMsgDlg(const std::string& text, int, int, int) override {
    questions.push_back(text);
    return answer;
  }
  int answer = kMrYes;
  std::vector<std::string> questions;
};

class WindowTest : public ::testing::Test {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-wnd-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* d : {"cwd", "prog", "tmp", "data", "run", "home", "config"})
      std::filesystem::create_directories(root + "/" + d);
    ::chmod((root + "/run").c_str(), 0700);
    ::chmod((root + "/tmp").c_str(), 0700);
    Keep("XDG_RUNTIME_DIR", root + "/run");
    Keep("HOME", root + "/home");
    Keep("XDG_CONFIG_HOME", root + "/config");
    Keep("XDG_CONFIG_DIRS", root + "/etc-xdg");
    SetPasswordKeyFileForTesting(root + "/key/password.key");
    SetUiHost(&boxes);
    SetProcessStarter([this](const ProcessStartRequest& r) {
      started.push_back(r);
      return true;
    });
    in.folders.current = root + "/cwd/";
    in.folders.program = root + "/prog/";
    in.folders.temp = root + "/tmp/";
    in.folders.appData = root + "/data/";
    file = root + "/cwd/jobs.kvc";
  }
  void TearDown() override {
    SetProcessStarter({});
    SetUiHost(nullptr);
    ReleaseInstanceLocksForTesting();
    SetPasswordKeyFileForTesting("");
    SilentMode = false;
    // Latest first: a name kept twice gets its first value back.
    while (!saved_.empty()) saved_.pop_back();
    std::filesystem::remove_all(root);
  }
  void Keep(const std::string& name, const std::string& value) { saved_.emplace_back(name, value); }
  void WriteThreeJobs() { ASSERT_TRUE(WriteFileAtomic(file, kThreeJobs)); }
  // Lets the event loop run until the condition holds (or a generous limit passes).
  template <class F>
  static bool RunUntil(F done, int limitMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  static void Pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  std::vector<JobData> FileJobs() const { return JobsInFile(IniFile(file)); }

  std::string root, file;
  StartInput in;
  RecordingBoxes boxes;
  std::vector<ProcessStartRequest> started;

 private:
  std::list<EnvGuard> saved_;
};

}  // namespace kv::test
