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
#include <ostream>
#include <string>
#include <vector>

#include "app/DesktopLaunch.h"
#include "app/MainWindow.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "jobs/InstanceLock.h"
#include "jobs/PasswordEnvelope.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"

namespace kv::testing {

// job0 "Alpha": SuchPfad /a, two folders, SQL; job1 "Beta": SuchPfad /b, one folder,
// no SQL; job2 "Gamma": SuchPfad /c, no folders, SQL.
inline constexpr const char* kThreeJobsFile =
    "[JobList]\r\n0Alpha=1\r\n1Beta=1\r\n2Gamma=0\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/a\r\nErrorLog_Checked=True\r\n\r\n"
    "[DirExcludeList0]\r\n0/a/x=1\r\n1/a/y=2\r\n\r\n"
    "[sqlStatement0]\r\nCount=1\r\nItem0=[..]select a\r\n\r\n"
    "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/b\r\nErrorLog_Checked=True\r\n\r\n"
    "[DirExcludeList1]\r\n0/b/x=1\r\n\r\n"
    "[job2]\r\nFormVersion=0\r\nSuchPfad_Text=/c\r\nErrorLog_Checked=True\r\n\r\n"
    "[sqlStatement2]\r\nCount=1\r\nItem0=[..]select c\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";

class RecordingBoxes : public UiHost {
 public:
  bool ShowWarningBox(const std::string& t) override { return Add("W", t); }
  bool ShowErrorBox(const std::string& t) override { return Add("E", t); }
  bool ShowContinueBox(const std::string& t) override { return Add("C", t); }
  bool ShowYesNoBox(const std::string& t) override { return Add("Q", t); }
  bool ShowInfoBox(const std::string& t) override { return Add("I", t); }
  std::vector<std::string> shown;

 private:
  bool Add(const char* kind, const std::string& t) {
    shown.push_back(std::string(kind) + t);
    return true;
  }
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
    for (auto& [name, value] : saved_) {
      if (value.second) ::setenv(name.c_str(), value.first.c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    std::filesystem::remove_all(root);
  }
  void Keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, {old ? old : "", old != nullptr}});
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void WriteThreeJobs() { ASSERT_TRUE(WriteFileAtomic(file, kThreeJobsFile)); }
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

  // What job n holds in the file: name, SuchPfad, folders and SQL ("-" for none).
  struct JobData {
    std::string name, path, folders, sql;
    bool operator==(const JobData&) const = default;
    friend void PrintTo(const JobData& d, std::ostream* os) {
      *os << "{" << d.name << " | " << d.path << " | " << d.folders << " | " << d.sql << "}";
    }
  };
  std::vector<JobData> FileJobs() const {
    const IniFile ini(file);
    std::vector<JobData> out;
    const StringList keys = ini.ReadSection("JobList");
    for (int i = 0; i < keys.Count(); ++i) {
      const std::string n = std::to_string(out.size());
      JobData d;
      d.name = keys[i].substr(n.size());
      d.path = ini.ReadString("job" + n, "SuchPfad_Text", "-");
      const std::string dirs = "DirExcludeList" + n;
      if (ini.SectionExists(dirs)) {
        const StringList lines = ini.ReadSectionValues(dirs);
        for (int j = 0; j < lines.Count(); ++j) d.folders += (d.folders.empty() ? "" : ",") + lines[j];
      } else {
        d.folders = "-";
      }
      d.sql = ini.SectionExists("sqlStatement" + n) ? ini.ReadString("sqlStatement" + n, "Item0", "") : "-";
      out.push_back(d);
    }
    return out;
  }

  std::string root, file;
  StartInput in;
  RecordingBoxes boxes;
  std::vector<ProcessStartRequest> started;

 private:
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved_;
};

}  // namespace kv::testing
