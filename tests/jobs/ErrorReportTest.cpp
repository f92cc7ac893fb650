/*
 * Checks how FehlerExit, FehlerOK and FehlerStop report an error: the stamped line in the error
 * memo, the question to the user, the sound, and the effect on the run. The fixture puts a fixed
 * clock, a counting UiHost and recording sound hooks in place, then the options in app.Session
 * choose the path through the reporter. Results are read back from the memo, the counters and the
 * flags of the RunState.
 */
#include "jobs/state/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/SilentMode.h"
#include "foundation/Sound.h"
#include "foundation/UiHost.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

// The 42 milliseconds must come out as ":042" in kStamp, so the zero padding is checked along with
// the order of the fields.
TDateTime Fixed() { return EncodeDateTime(2026, 12, 14, 10, 5, 9, 42); }
const std::string kStamp = "2026.12.14-10:05:09:042";

class NoHost : public UiHost {
 public:
  bool answer = true;
  int asked = 0;
  bool ShowContinueBox(const std::string&) override { ++asked; return answer; }
  bool ShowErrorBox(const std::string&) override { ++asked; return true; }
};

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(&Fixed);
    SetUiHost(&ui);
    SetBeepHandler([this] { ++beeps; });
    SetSoundPlayer([this](const std::string& n) { played += n + ";"; return true; });
    app.Session.Opt("ErrorLog").SetChecked(true);
    app.Session.Opt("OptFehler").SetChecked(false);
  }
  // The hooks and SilentMode are global and the lambdas hold this, so they must be reset before
  // the fixture object is gone.
  void TearDown() override {
    SetClockForTesting(nullptr);
    SetUiHost(nullptr);
    SetBeepHandler({});
    SetSoundPlayer({});
    SilentMode = false;
  }
  std::string LastErr() { return app.Log.dxMemoErr[app.Log.dxMemoErr.Count() - 1]; }
  RunState app;
  NoHost ui;
  int beeps = 0;
  std::string played;
};

TEST_F(ErrorReportTest, FehlerExitWritesLineAndAsksOnlyWithOptFehler) {
  EXPECT_TRUE(FehlerExit(app, "Format-Fehler im Parameter:\r\r/XFS=x"));
  EXPECT_EQ(LastErr(), kStamp + " .FehlerExit Format-Fehler im Parameter:\r\r/XFS=x");
  EXPECT_EQ(ui.asked, 0);

  app.Session.Opt("OptFehler").SetChecked(true);
  app.Session.Opt("OptPlaySound").SetChecked(true);
  ui.answer = false;
  EXPECT_FALSE(FehlerExit(app, "nein"));
  EXPECT_EQ(played, "error;");
  EXPECT_EQ(app.ExitCode, 1);
  // The cast holds as long as no test sets another host on app.
  auto& host = static_cast<HeadlessWindowHost&>(app.Host());
  EXPECT_TRUE(host.terminateRequested);
}

TEST_F(ErrorReportTest, FehlerExitWithoutErrorLogWritesNothing) {
  app.Session.Opt("ErrorLog").SetChecked(false);
  EXPECT_TRUE(FehlerExit(app, "still"));
  EXPECT_EQ(app.Log.dxMemoErr.Count(), 0);
}

TEST_F(ErrorReportTest, FehlerOkLineLimitsAndHalt) {
  // With ErrorCount 99 and MaxErrors 100 the run goes on; 100 sets kvnBreak. BreakAll has its own
  // option and compares ErrorCountAll, here 3 against a limit of 1.
  app.ErrorCountAll = 3;
  app.ErrorCount = 99;
  app.Session.Opt("MaxErrorsStop").SetChecked(true);
  app.Session.Opt("MaxErrors").SetValue(100);
  EXPECT_TRUE(FehlerOK(app, "Datei x"));
  EXPECT_EQ(LastErr(), "|  " + kStamp + " .FehlerOK Datei x ( Gesamtanzahl Fehler:3 )");
  EXPECT_FALSE(app.kvnBreak);
  app.ErrorCount = 100;  // the limit holds at the 100th error
  FehlerOK(app, "Datei y");
  EXPECT_TRUE(app.kvnBreak);
  EXPECT_FALSE(app.BreakAll);

  app.Session.Opt("MaxErrorsStopAll").SetChecked(true);
  app.Session.Opt("MaxErrorsStopAllCount").SetValue(1);
  FehlerOK(app, "z");
  EXPECT_TRUE(app.BreakAll);

  app.A_Halt.Tag = 1;
  EXPECT_FALSE(FehlerOK(app, "w"));
  EXPECT_EQ(LastErr(), kStamp + " Programm wurde angehalten.");
}

TEST_F(ErrorReportTest, FehlerOkNoHaltsTheRunSilentModeGoesOn) {
  app.Session.Opt("OptFehler").SetChecked(true);
  app.Session.Opt("OptPlaySound").SetChecked(false);
  int halts = 0;
  app.HaltRun = [&] { ++halts; app.A_Halt.Tag = 1; };
  ui.answer = false;
  EXPECT_FALSE(FehlerOK(app, "a"));
  EXPECT_EQ(halts, 1);
  EXPECT_EQ(beeps, 1);  // no sounds wanted: a beep

  // A Tag left at 1 would make FehlerOK return false again, as for any halted run. ui.answer is
  // still false, so the true result shows that SilentMode skips the question, while the beep still
  // sounds.
  app.A_Halt.Tag = 0;
  SilentMode = true;
  EXPECT_TRUE(FehlerOK(app, "b"));
  EXPECT_EQ(ui.asked, 1);
  EXPECT_EQ(beeps, 2);
}

TEST_F(ErrorReportTest, FehlerStopHaltsAndWritesBothLines) {
  EXPECT_TRUE(FehlerStop(app, "Ziel voll"));
  ASSERT_EQ(app.Log.dxMemoErr.Count(), 2);
  EXPECT_EQ(app.Log.dxMemoErr[0], kStamp + " .FehlerStop Ziel voll");
  EXPECT_EQ(app.Log.dxMemoErr[1], kStamp + " Programm wurde angehalten.");
  EXPECT_TRUE(app.HaltRequested());
}

}  // namespace
}  // namespace kv
