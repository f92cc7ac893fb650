#pragma once
// A job file of three jobs in a temporary folder, an AppState on it with a headless
// window on the "Auftrag" page, scripted dialogs and message boxes that record what
// they were asked.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "JobFileTestUtil.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "jobs/AppState.h"
#include "jobs/DialogHooks.h"

namespace kv::testing {

// Message boxes: every text is recorded; questions take the queued answers (yes when
// the queue is empty).
class RecordingUi : public UiHost {
 public:
  bool ShowWarningBox(const std::string& t) override { return Record("W", t, true); }
  bool ShowErrorBox(const std::string& t) override { return Record("E", t, true); }
  bool ShowContinueBox(const std::string& t) override { return Record("C", t, Next()); }
  bool ShowYesNoBox(const std::string& t) override { return Record("Q", t, Next()); }
  bool ShowInfoBox(const std::string& t) override { return Record("I", t, true); }
  int ShowMsgDlg(const std::string& t, int, int, int) override {
    Record("D", t, true);
    if (dialogResults.empty()) return kMrYes;
    const int r = dialogResults.front();
    dialogResults.pop_front();
    return r;
  }

  std::vector<std::string> shown;  // kind letter + text
  std::deque<bool> answers;
  std::deque<int> dialogResults;

 private:
  bool Next() {
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  bool Record(const char* kind, const std::string& text, bool answer) {
    shown.push_back(std::string(kind) + text);
    return answer;
  }
};

// job0 "Alpha": SuchPfad /a, two folders, SQL; job1 "Beta": SuchPfad /b, one folder,
// no SQL; job2 "Gamma": SuchPfad /c, no folders, SQL.
inline constexpr const char* kThreeJobs =
    "[JobList]\r\n0Alpha=1\r\n1Beta=1\r\n2Gamma=0\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/a\r\nErrorLog_Checked=True\r\n\r\n"
    "[DirExcludeList0]\r\n0/a/x=1\r\n1/a/y=2\r\n\r\n"
    "[sqlStatement0]\r\nCount=1\r\nItem0=[..]select a\r\n\r\n"
    "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=/b\r\nErrorLog_Checked=True\r\n\r\n"
    "[DirExcludeList1]\r\n0/b/x=1\r\n\r\n"
    "[job2]\r\nFormVersion=0\r\nSuchPfad_Text=/c\r\nErrorLog_Checked=True\r\n\r\n"
    "[sqlStatement2]\r\nCount=1\r\nItem0=[..]select c\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";

// What job n holds in the file: its name, SuchPfad, folders and SQL ("-" for none).
struct JobData {
  std::string name, path, folders, sql;
  bool operator==(const JobData&) const = default;
};

class JobCommandsTest : public JobFileDir {
 protected:
  void SetUp() override {
    JobFileDir::SetUp();
    host.activePage = "Auftrag";
    app.SetHost(&host);
    app.SetDialogs(&dialogs);
    SetUiHost(&ui);
    SilentMode = false;
  }
  void TearDown() override {
    SetUiHost(nullptr);
    JobFileDir::TearDown();
  }
  // The session on the job file with job n loaded, as after the start-up.
  void OpenApp(int n = 0) { Open(app.Session, n); }

  std::vector<JobData> FileJobs() const {
    const IniFile ini = Ini();
    std::vector<JobData> out;
    const StringList keys = ini.ReadSection("JobList");
    for (int i = 0; i < keys.Count(); ++i) {
      const std::string& key = keys[i];
      const std::string n = std::to_string(out.size());
      JobData d;
      d.name = key.substr(n.size());
      d.path = ini.ReadString("job" + n, "SuchPfad_Text", "-");
      d.folders = Folders(ini, "DirExcludeList" + n);
      d.sql = ini.SectionExists("sqlStatement" + n) ? ini.ReadString("sqlStatement" + n, "Item0", "") : "-";
      out.push_back(d);
    }
    return out;
  }
  static std::string Folders(const IniFile& ini, const std::string& section) {
    if (!ini.SectionExists(section)) return "-";
    std::string out;
    const StringList lines = ini.ReadSectionValues(section);
    for (int i = 0; i < lines.Count(); ++i) out += (out.empty() ? "" : ",") + lines[i];
    return out;
  }
  // Errors written by FehlerOK.
  std::string Errors() const {
    std::string out;
    for (int i = 0; i < app.Log.dxMemoErr.Count(); ++i) out += app.Log.dxMemoErr[i] + "\n";
    return out;
  }

  AppState app;
  HeadlessWindowHost host;
  ScriptedDialogHooks dialogs;
  RecordingUi ui;
};

}  // namespace kv::testing
