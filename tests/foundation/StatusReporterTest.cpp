#include "foundation/StatusReporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TraceTestSupport.h"
#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/Placeholders.h"
#include "foundation/Startup.h"
#include "foundation/Stopwatch.h"
#include "foundation/SystemHelpers.h"
#include "platform/Text.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

// A started foundation for a program "karveno" whose INI switches the reporter's timer
// off; the stopwatch runs on a clock the test moves, and MeldungFinal's pause is
// recorded instead of waited.
class StatusReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFoundationForTesting();
    ASSERT_TRUE(dir.MakeDir("prog"));
    prog = dir.Path("prog");
    SetProgramPathForTesting(prog + "/karveno");
    SetIdentityForTesting(0x0A000007u, 123);
    WriteIni("[DashBoard]\r\nEnabled=0\r\n");
    ASSERT_TRUE(FoundationStartup());
    ResetStopwatches();
    SetStopwatchClockForTesting([this] { return now; });
    SetStatusReporterPauseForTesting([this](int ms) { pauses.push_back(ms); });
    DebugInfo.Clear();
  }
  void TearDown() override {
    ResetFoundationForTesting();
    SetStatusReporterPauseForTesting(nullptr);
    SetStopwatchClockForTesting(nullptr);
    ResetStopwatches();
    SetEnvReaderForTesting(nullptr);
    SetProgramPathForTesting("");
    SetIdentityForTesting(0, -1);
  }
  void WriteIni(const std::string& text) {
    ASSERT_TRUE(WriteFileAtomic(prog + "/karveno.INI", text).ok());
  }
  std::vector<std::string> DebugLines() const { return {DebugInfo.begin(), DebugInfo.end()}; }

  test::TempDir dir;
  std::string prog;
  std::int64_t now = 5000000;
  std::vector<int> pauses;
};

TEST_F(StatusReporterTest, SwitchedOffEveryStepOnlyWritesItsLine) {
  struct Case {
    const char* name;
    void (*call)();
    const char* line;
  };
  const Case cases[] = {
      {"server", [] { MeldungServer("https://x/admin/dashboard.asp"); }, "Dashboard is disabled - MeldnungServer"},
      {"init", [] { MeldungInit(20, DashEvent::RunStart, "Backup", "Nacht", "karveno /start"); }, "Dashboard is disabled - MeldungInit"},
      {"final", [] { MeldungFinal(); }, "Dashboard is disabled - MeldnungFinal"},
      {"start", [] { MeldungStart(); }, "Dashboard is disabled - MeldungStart"},
      {"stop", [] { MeldungStop(); }, "Dashboard is disabled - MeldungStop"},
      {"send", [] { MeldungSendHttp(); }, "Dashboard is disabled - MeldungSendHttp"},
      {"tick", [] { MeldungSendTimer(); }, "Dashboard - MeldnungSendTimer Exit"},
  };
  for (const Case& c : cases) {
    DebugInfo.Clear();
    c.call();
    EXPECT_EQ(DebugLines(), std::vector<std::string>{std::string("karveno . fu . ") + c.line}) << c.name;
  }
  EXPECT_FALSE(DashSession);
  EXPECT_FALSE(DashSending);
  EXPECT_EQ(DashServer, kDashDefaultServer);
  EXPECT_TRUE(pauses.empty());  // a close does not pause while switched off
}

TEST_F(StatusReporterTest, SwitchedOffWithoutTheListsNothingIsWritten) {
  ResetFoundationForTesting();
  MeldungInit(20, DashEvent::RunStart, "a", "b", "c");
  MeldungSendTimer();
  EXPECT_EQ(DebugInfo.Count(), 0);
}

TEST_F(StatusReporterTest, ServerFromTheCallerOrTheProgramIni) {
  struct Case {
    const char* name;
    std::string ini;
    std::string argument;
    std::string server;
  };
  const std::vector<Case> cases = {
      {"given", "", "https://dash.example/admin/dashboard.asp", "https://dash.example/admin/dashboard.asp"},
      {"default from the ini", "[DashBoard]\r\nServer=https://ini.example/admin/dashboard.asp\r\n", "default",
       "https://ini.example/admin/dashboard.asp"},
      {"empty from the ini", "[DashBoard]\r\nServer=https://ini.example/admin/dashboard.asp\r\n", "",
       "https://ini.example/admin/dashboard.asp"},
      {"no key", "[DashBoard]\r\nEnabled=0\r\n", "default", kDashDefaultServer},
  };
  DashEnabled = true;
  for (const Case& c : cases) {
    WriteIni(c.ini);
    DebugInfo.Clear();
    MeldungServer(c.argument);
    EXPECT_EQ(DashServer, c.server) << c.name;
    EXPECT_EQ(DebugLines(), std::vector<std::string>{"Dashboard Server = " + c.server}) << c.name;
  }
}

TEST_F(StatusReporterTest, InitStoresTheCleanedValues) {
  struct Case {
    const char* name;
    DashEvent event;
    DashEvent stored;
  };
  // Numbers outside the kinds, as a report carries them, are stored as none.
  const Case cases[] = {{"run start", DashEvent::RunStart, DashEvent::RunStart},
                        {"auto start", DashEvent::AutoStart, DashEvent::AutoStart},
                        {"auto end", DashEvent::AutoEnd, DashEvent::AutoEnd},
                        {"above", static_cast<DashEvent>(9), DashEvent::None},
                        {"below", static_cast<DashEvent>(-1), DashEvent::None}};
  DashEnabled = true;
  for (const Case& c : cases) {
    MeldungInit(30, c.event, " Backup ", " NACHT\t", "karveno /start");
    EXPECT_TRUE(DashSession) << c.name;
    EXPECT_EQ(DashMeldung, c.stored) << c.name;
    EXPECT_EQ(DashTimeout, 30) << c.name;
    EXPECT_EQ(DashModul, "backup") << c.name;
    EXPECT_EQ(DashTyp, "nacht") << c.name;
    EXPECT_EQ(DashInfo, "karveno /start") << c.name;
  }
}

TEST_F(StatusReporterTest, FinalClosesWithItsKindTheDurationAndAPause) {
  struct Case {
    const char* name;
    DashEvent event;
    DashEvent final;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"run", DashEvent::RunStart, DashEvent::End, 42},
      {"automatic mode", DashEvent::AutoStart, DashEvent::AutoEnd, 42},  // slot 12 still measures the run before it
      {"close", DashEvent::End, DashEvent::End, 42},
  };
  DashEnabled = true;
  for (const Case& c : cases) {
    ResetStopwatches();
    StartUhr(kDashStopwatchSlot);
    pauses.clear();
    MeldungInit(20, c.event, "m", "t", "i");
    MeldungStart();
    now += 42000;
    MeldungFinal();
    EXPECT_FALSE(DashSession) << c.name;
    EXPECT_FALSE(DashSending) << c.name;
    EXPECT_EQ(DashMeldung, c.final) << c.name;
    EXPECT_EQ(DashDauer, c.seconds) << c.name;
    EXPECT_EQ(pauses, std::vector<int>{7000}) << c.name;
  }
}

TEST_F(StatusReporterTest, ASecondFinalNeitherTracesNorPauses) {
  DashEnabled = true;
  MeldungInit(20, DashEvent::RunStart, "m", "t", "i");
  MeldungFinal();
  pauses.clear();
  test::TraceCapture trace;
  MyDebugger = true;
  MeldungFinal();
  EXPECT_TRUE(pauses.empty());
  EXPECT_TRUE(trace.lines.empty());
  MyDebugger = false;
}

TEST_F(StatusReporterTest, InitAndFinalGoToTheDeveloperTrace) {
  DashEnabled = true;
  test::TraceCapture trace;
  MyDebugger = true;
  MeldungInit(20, DashEvent::RunStart, " Backup ", "Nacht", "karveno /start");
  MeldungFinal();
  MyDebugger = false;
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"karveno . myDbg . MeldungInit backup nacht karveno /start",
                                                   "karveno . myDbg . MeldungFinal backup nacht karveno /start"}));
}

TEST_F(StatusReporterTest, TicksRefreshTheRunDurationOnlyWhileSending) {
  DashEnabled = true;
  MeldungInit(20, DashEvent::RunStart, "m", "t", "i");
  now += 5000;
  MeldungSendTimer();
  EXPECT_EQ(DashDauer, 0);  // not started yet
  MeldungStart();
  MeldungSendTimer();
  EXPECT_EQ(DashDauer, 5);
  now += 3000;
  MeldungStop();
  MeldungSendTimer();
  EXPECT_EQ(DashDauer, 5);
  MeldungStart();
  DashBusy = true;  // an earlier tick is still being handled
  MeldungSendTimer();
  EXPECT_EQ(DashDauer, 5);
  DashBusy = false;
  MeldungInit(20, DashEvent::AutoStart, "m", "t", "i");  // the automatic mode waits: no run to measure
  MeldungSendTimer();
  EXPECT_EQ(DashDauer, 5);
}

TEST_F(StatusReporterTest, QueryTextCarriesEveryFieldOnALineOfItsOwn) {
  SetEnvReaderForTesting([](std::string_view name) -> std::string {
    return name == "COMPUTERNAME" ? "PC1" : "";
  });
  DashEnabled = true;
  MeldungServer("https://dash.example/admin/dashboard.asp");
  MeldungInit(25, DashEvent::RunStart, "Backup", "Nacht", "karveno /start");
  std::string text;
  DashboardQueryText(text);
  const std::string expected =
      "https://dash.example/admin/dashboard.asp?PCN=pc1\r\n"
      "&IP4=" + LocalIPv4Text + "\r\n"
      "&PROG=" + AnsiLowerCase(GetProgShortName()) + "\r\n"
      "&PVERSION=" + AnsiLowerCase(ProgFileVersion) + "\r\n"
      "&TIMEOUT=25\r\n"
      "&MELDUNG=1\r\n"
      "&DAUER=0\r\n"
      "&MODUL=backup\r\n"
      "&TYP=nacht\r\n"
      "&INFO=karveno /start\r\n"
      "&USERID=0\r\n"
      "&USERNAME=\r\n"
      "&USERTEL=\r\n"
      "&USERMAIL=\r\n"
      "\r\n"
      "(proxy=)";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(LocalIPv4Text, "010.000.000.007");
}

TEST_F(StatusReporterTest, QueryTextWorksWhileSwitchedOff) {
  std::string text = "alt";
  DashboardQueryText(text);
  EXPECT_EQ(text.rfind(std::string(kDashDefaultServer) + "?PCN=", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 10), "\r\n(proxy=)");
}

}  // namespace
}  // namespace kv
