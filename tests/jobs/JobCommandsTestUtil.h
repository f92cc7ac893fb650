#pragma once
// A job file in a temporary folder (ThreeJobsFile.h has one of three jobs), an
// AppState on it with a headless window on the "Auftrag" page, scripted dialogs and
// message boxes that record what they were asked.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "JobFileTestUtil.h"
#include "ThreeJobsFile.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "jobs/state/AppState.h"
#include "jobs/state/DialogHooks.h"

namespace kv::test {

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

  std::vector<JobData> FileJobs() const { return JobsInFile(Ini()); }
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

}  // namespace kv::test
