/*
 * Checks how the dashboard options become status reporter state, and how an INI entry turns that
 * reporter on at first show. A test fills the options through Dashboard(), runs the call under
 * test and reads the Dash values it leaves behind. That state outlives a single test, so the
 * fixture resets it before and after each one.
 */
#include "jobs/state/StatusReport.h"

#include <gtest/gtest.h>

#include <string>

#include "StartupTestUtil.h"
#include "foundation/FoundationLists.h"
#include "foundation/StatusReporter.h"
#include "foundation/SystemHelpers.h"
#include "jobs/lifecycle/FirstShow.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

class StatusReportTest : public test::StartupWorld {
 protected:
  void SetUp() override {
    StartupWorld::SetUp();
    ResetStatusReporter();
    SetStatusReporterPauseForTesting([](int) {});
    // The INI file is looked for next to this path, which is why the last test writes root +
    // "/prog/karveno.INI".
    SetProgramPathForTesting(root + "/prog/karveno");
  }
  void TearDown() override {
    ResetStatusReporter();
    SetStatusReporterPauseForTesting(nullptr);
    SetProgramPathForTesting("");
    StartupWorld::TearDown();
  }
  void Dashboard(const std::string& modul, const std::string& typ) {
    JobSession& s = app.Session;
    s.Opt("ProgDashboard").SetChecked(true);
    s.Opt("ProgDashboardServer").SetText("https://dash.example/admin/dashboard.asp");
    s.Opt("ProgDashboardModul").SetText(modul);
    s.Opt("ProgDashboardTyp").SetText(typ);
  }
};

TEST_F(StatusReportTest, OnlyACheckedDashboardReports) {
  DashEnabled = true;
  // DashEnabled alone opens nothing; the session must have ProgDashboard checked as well.
  EXPECT_FALSE(StatusReportOpen(app.Session, DashEvent::RunStart));
  EXPECT_FALSE(DashSession);
  Dashboard(" Backup ", "Nacht");
  EXPECT_TRUE(StatusReportOpen(app.Session, DashEvent::RunStart));
  EXPECT_TRUE(DashSession);
  EXPECT_EQ(DashServer, "https://dash.example/admin/dashboard.asp");
  EXPECT_EQ(DashTimeout, app.Session.Opt("ProgDashboardTimeout").Value());
  EXPECT_EQ(DashMeldung, DashEvent::RunStart);
  // The module name is trimmed and lower-cased on the way: " Backup " arrives as "backup".
  EXPECT_EQ(DashModul, "backup");
  EXPECT_EQ(DashInfo, CommandLineText());
}

TEST_F(StatusReportTest, TheDebugClickShowsTheQueryText) {
  struct Case {
    const char* name;
    const char* modul;
    const char* typ;
    bool shown;
  };
  const Case cases[] = {{"both debug", "debug", "debug", true},
                        {"module only", "debug", "nacht", false},
                        {"neither", "backup", "nacht", false}};
  for (const Case& c : cases) {
    Dashboard(c.modul, c.typ);
    // The same memo serves every case, so the lines of a shown case must go before the Empty()
    // test of the next.
    app.Log.dxMemoSystem.Clear();
    EXPECT_EQ(ProgDashboardClick(app.Session, app.Log.dxMemoSystem), c.shown) << c.name;
    if (c.shown) {
      ASSERT_EQ(app.Log.dxMemoSystem.Count(), 16) << c.name;
      // The query follows the server address directly: the address has 40 characters, so "?PCN="
      // is found at index 40.
      EXPECT_EQ(app.Log.dxMemoSystem[0].find("?PCN="), DashServer.size()) << c.name;
      EXPECT_EQ(app.Log.dxMemoSystem[15], "(proxy=)") << c.name;
    } else {
      EXPECT_TRUE(app.Log.dxMemoSystem.Empty()) << c.name;
    }
  }
}

TEST_F(StatusReportTest, TheFirstShowReadsTheOnSwitch) {
  struct Case {
    const char* name;
    const char* ini;
    bool enabled;
  };
  // Only the text "1" switches on. "missing" means a missing key, since an empty file is still
  // written for it.
  const Case cases[] = {{"on", "[KVN]\r\ndashboard=1\r\n", true},
                        {"off", "[KVN]\r\ndashboard=0\r\n", false},
                        {"other text", "[KVN]\r\ndashboard=ja\r\n", false},
                        {"missing", "", false}};
  ASSERT_FALSE(Start({}).endProgram);
  for (const Case& c : cases) {
    // Clears what the case before left, so that the true of "on" cannot pass for the result of a
    // later case.
    ResetStatusReporter();
    ASSERT_TRUE(WriteFileAtomic(root + "/prog/karveno.INI", c.ini).ok());
    app.Session.FirstTime = true;  // each case is a first show of its own
    EXPECT_EQ(FormShow2(app), FirstShowOutcome::Done) << c.name;
    EXPECT_EQ(DashEnabled, c.enabled) << c.name;
  }
}

}  // namespace
}  // namespace kv
