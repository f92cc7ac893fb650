/*
 * Runs the program's start-up and shut-down in full against a temporary folder and checks the
 * globals, lists, timers and log files they leave. Program path, address, process id, command line
 * and clock are replaced by fixed values, so file names and log lines can be compared exactly. The
 * foundation is process-wide state: start-up works once until it's reset, so a test that starts it
 * several times resets it first. INI file and command line have to be in place before start-up,
 * which reads them; the lists are written to their files at shut-down.
 */
#include "foundation/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TraceTestSupport.h"
#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/ListSave.h"
#include "foundation/LogFiles.h"
#include "foundation/MaxRunTime.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TimerStats.h"
#include "foundation/XBusy.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

const std::string kProcessPart = "010_000_000_007_00123_Process_";

// A program "karveno" in its own folder, started as process 123 at 10.0.0.7 on
// 14.12.2026; its program INI switches the status reporter's timer off unless a test
// says otherwise.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test in the same process may have left, before new paths and identity
    // are set.
    ResetFoundationForTesting();
    ASSERT_TRUE(dir.MakeDir("prog"));
    prog = dir.Path("prog");
    exe = prog + "/karveno";
    SetProgramPathForTesting(exe);
    SetIdentityForTesting(0x0A000007u, 123);
    SetCommandLineArgs({exe});
    // Has to come after prog is set, because the INI file is written into that folder.
    WriteIni("[DashBoard]\r\nEnabled=0\r\n");
  }
  // The foundation is reset while the test's path and identity still hold; only then are these
  // replaced, so that they don't reach tests of other fixtures.
  void TearDown() override {
    ResetFoundationForTesting();
    SetProgramPathForTesting("");
    SetIdentityForTesting(0, -1);
    SetCommandLineArgs(std::vector<std::string>{});
  }
  // The text becomes the whole INI file, which is why tests that set other switches repeat the
  // DashBoard section. A failed ASSERT in here ends only this helper, not the test that called it.
  void WriteIni(const std::string& text) {
    ASSERT_TRUE(WriteFileAtomic(prog + "/karveno.INI", text).ok());
  }
  // The result of the load is dropped on purpose: a file that can't be read shows up as missing
  // lines in the caller's comparison.
  static StringList Load(const std::string& file) {
    StringList l;
    (void)l.LoadFromFile(file);
    return l;
  }
  // Lines of the debug log carry more text in front of the traced part, so only the end is
  // compared. The size check comes first because for a line shorter than the tail the unsigned
  // subtraction would wrap round and compare would throw.
  static bool HasLineEndingWith(const StringList& l, const std::string& tail) {
    return std::any_of(l.begin(), l.end(), [&](const std::string& s) {
      return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    });
  }
  // True when `wanted` appears in `lines` in this order (other lines may lie between).
  static bool InOrder(const Lines& lines, const Lines& wanted) {
    auto it = lines.begin();
    for (const auto& w : wanted) {
      // The search goes on from the last hit, not from the start, and the step past the hit below
      // means that a text wanted twice must also occur twice. Lines are compared whole, so
      // "xTimer" doesn't match "xTimer.free".
      it = std::find(it, lines.end(), w);
      if (it == lines.end()) return false;
      ++it;
    }
    return true;
  }

  // The folder and the fixed clock are members, so they exist before SetUp runs and outlast
  // TearDown, and each test gets its own.
  test::TempDir dir;
  test::ClockFixed clock;
  std::string prog, exe;
};

TEST_F(StartupTest, IdentityOfTheProcess) {
  ASSERT_TRUE(FoundationStartup());
  EXPECT_EQ(ProgramBaseName, "karveno");
  EXPECT_EQ(ModuleTag, "fu");
  EXPECT_EQ(LocalIPv4Text, "010.000.000.007");
  EXPECT_EQ(ProgramProcessId, 123);
  // Address and process id as eight hex digits each: 123 is 7B.
  EXPECT_EQ(RunId, "0A000007_0000007B");
  EXPECT_EQ(ProgramStartTime, test::FixedNow());
  EXPECT_FALSE(ComputerNameText.empty());
  EXPECT_EQ(Locale().TwoDigitYearCenturyWindow, 70);
}

TEST_F(StartupTest, LogFileNamesUnderTheProgramFolder) {
  ASSERT_TRUE(FoundationStartup());
  // Year and month in the path come from the fixed clock, the exe name from the program path.
  const std::string base = prog + "/log/2026/12/exe/karveno/" + kProcessPart;
  EXPECT_EQ(LogBase, base);
  EXPECT_EQ(DebugLogFile, base + "Debug.Log");
  EXPECT_EQ(MeldeLogFile, base + "Melde.Log");
  EXPECT_EQ(TimerLogFile, base + "Timer.Log");
  EXPECT_EQ(SqlLogFile, base + "SQL.Log");
  EXPECT_EQ(JournalBase, prog + "/log/2026/12/rgj/karveno/" + kProcessPart);
  // The SQL journal has the day in its name and the crash report the time down to the millisecond,
  // while the other logs carry neither; a later start with the same process id therefore meets the
  // same log names.
  EXPECT_EQ(SqlJournalFile, JournalBase + "SQL_2026-12-14.SQL");
  EXPECT_EQ(CrashReportFile, base + "BUG_2026-12-14_15-04-05-000.MBR");
  EXPECT_EQ(TraceLogFile, base + "Trace.Log");
}

// Only one of the two folders is made. The switch with the missing one is ignored and the logs go
// under the program folder.
TEST_F(StartupTest, LogSwitchNamesTheBaseFolderOnlyWhenItExists) {
  ASSERT_TRUE(dir.MakeDir("L"));
  struct Case {
    std::string logFolder, expectedBase;
  };
  const std::vector<Case> cases = {
      {dir.Path("L"), dir.Path("L")},
      {dir.Path("fehlt"), prog},
  };
  for (const Case& c : cases) {
    // Without the reset the second pass would find the foundation already started, and
    // FoundationStartup would return false.
    ResetFoundationForTesting();
    SetCommandLineArgs({exe, "/log=" + c.logFolder});
    ASSERT_TRUE(FoundationStartup());
    EXPECT_EQ(LogBase, c.expectedBase + "/log/2026/12/exe/karveno/" + kProcessPart);
    // The SQL journal always lies under the program folder.
    EXPECT_EQ(JournalBase, prog + "/log/2026/12/rgj/karveno/" + kProcessPart);
  }
}

TEST_F(StartupTest, WithDebug1TheTraceStartsAtTheListsAndReachesTheDebugLog) {
  WriteIni("[KVN]\r\nDebug1=1\r\n[DashBoard]\r\nEnabled=0\r\n");
  // The capture has to exist before start-up, or the first trace lines would be missed.
  test::TraceCapture out;
  ASSERT_TRUE(FoundationStartup());
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines.front(), "karveno . fu . fu.initialization TStringLists.Create");
  EXPECT_EQ(out.lines.back(), "karveno . fu . fu.initialization end");
  EXPECT_TRUE(Debug1);

  // The debug list is written to its file here, so the file can be read only afterwards.
  FoundationShutdown();
  const StringList log = Load(DebugLogFile);
  EXPECT_TRUE(HasLineEndingWith(log, "karveno . fu . Prog_Info.logPath=" + LogBase));
  for (const char* line : {"TimeDebug.Enabled=0", "DashBoard.Enabled=0",
                           "fu.initialization madExcept is enabled", "BugReport.Enabled=0",
                           "Restart.Disabled"})
    EXPECT_TRUE(HasLineEndingWith(log, std::string(" . karveno . fu . ") + line)) << line;
  EXPECT_TRUE(HasLineEndingWith(log, "BugReport.FileName:" + CrashReportFile));
}

TEST_F(StartupTest, WithATraceSwitchTheWholeTraceReachesTheTraceFile) {
  struct Case {
    const char* ini;
    bool written;
  };
  // Either Debug1 or MyDebugger alone is enough for a trace file. Debug2 without them writes none.
  const std::vector<Case> cases = {
      {"[KVN]\r\nDebug1=1\r\n", true},
      {"[KVN]\r\nMyDebugger=1\r\n", true},
      {"[KVN]\r\nDebug1=0\r\nDebug2=1\r\n", false},
  };
  for (const Case& c : cases) {
    ResetFoundationForTesting();
    // The trace file is added to and not replaced, so lines of the case before would spoil the
    // byte comparison.
    std::filesystem::remove_all(prog + "/log");
    WriteIni(std::string(c.ini) + "[DashBoard]\r\nEnabled=0\r\n");
    test::TraceCapture out;
    ASSERT_TRUE(FoundationStartup());
    DebugTrace("zwischen Start und Ende");
    myDbg("Entwickler");
    FoundationShutdown();
    ASSERT_EQ(FileExists(TraceLogFile), c.written) << c.ini;
    if (!c.written) continue;
    // The file holds the debugger output line by line, the early lines of the start-up
    // (before the file had its name) included.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(TraceLogFile, bytes).ok());
    std::string expected;
    // The file ends its lines with a bare LF, unlike the INI texts above with CR LF.
    for (const std::string& line : out.lines) expected += line + "\n";
    EXPECT_EQ(bytes, expected) << c.ini;
    if (Debug1) {
      // Calling rfind with start position 0 can only match at the very beginning, so this says the
      // file starts with that line.
      EXPECT_EQ(bytes.rfind("karveno . fu . fu.initialization TStringLists.Create\n", 0), 0u);
      EXPECT_NE(bytes.find("karveno . fu . zwischen Start und Ende\n"), std::string::npos);
      EXPECT_EQ(out.lines.back(), "karveno . fu . fu.finalization end");
    }
  }
  // A later start with the same address and process id goes on in the same file.
  WriteIni("[KVN]\r\nDebug1=1\r\n[DashBoard]\r\nEnabled=0\r\n");
  // The log folder was removed in the last case above and that case wrote no trace file, so what
  // is found below comes from these two runs.
  for (int start = 0; start < 2; ++start) {
    ResetFoundationForTesting();
    ASSERT_TRUE(FoundationStartup());
    FoundationShutdown();
  }
  std::string twice;
  ASSERT_TRUE(ReadFileBytes(TraceLogFile, twice).ok());
  // The first and the last occurrence differ only if the text is there at least twice. If it were
  // missing, both searches would return npos and the check would fail too.
  EXPECT_NE(twice.find("fu.initialization end"), twice.rfind("fu.initialization end"));
}

TEST_F(StartupTest, ShutDownRunsInItsOrder) {
  WriteIni("[KVN]\r\nDebug1=1\r\n[DashBoard]\r\nEnabled=0\r\n");
  ASSERT_TRUE(FoundationStartup());
  // Set up only after start-up, so the capture holds nothing but the lines of the shut-down.
  test::TraceCapture out;
  FoundationShutdown();
  Lines texts;
  // Cuts off the program and module in front of each line. A line shorter than that prefix would
  // make substr throw.
  for (const auto& l : out.lines) texts.push_back(l.substr(std::string("karveno . fu . ").size()));
  // Only the order is fixed, so new lines may be added between these. The lines trace the work in
  // turn: the status reporter's final message first, then the timers, then the freeing of lists
  // and objects.
  EXPECT_TRUE(InOrder(texts, {"fu.finalization begin", "xDashboard MeldungFinal Programmende senden",
                              "xDashboard", "xTimer", "ListSaveTimer1", "ListSaveTimer2",
                              "ListSaveTimer3", "TimerFinal", "TimerInfo.free", "rsWinList.free",
                              "MaxRunTime.free", "xTimer.free", "xDashBoard.free", "xMail.free",
                              "kvnPrintersList.free", "SQLJournal.free", "DebugInfo.free",
                              "TempList.free", "xBusy.Free", "QRCodeBitmap.Free", "StopSumatraPdf",
                              "fu.finalization end"}));
}

TEST_F(StartupTest, WithoutNewLinesOnlyTheSqlListsAreWrittenAtShutDown) {
  test::TraceCapture out;
  ASSERT_TRUE(FoundationStartup());
  // With no debug switch in the INI nothing reaches the trace, although the start-up did its full
  // work.
  EXPECT_TRUE(out.lines.empty());
  SQLJournal.Add("insert into t values (1)");
  FoundationShutdown();
  // The switched-off status reporter's lines of the start-up and the shut-down are the
  // only new lines of the debug list.
  EXPECT_EQ(Load(DebugLogFile), StringList({"karveno . fu . Dashboard is disabled - MeldnungServer",
                                            "karveno . fu . Dashboard is disabled - MeldnungFinal"}));
  EXPECT_FALSE(FileExists(MeldeLogFile));
  EXPECT_FALSE(FileExists(SqlLogFile));
  // The journal is written without any debug switch, as it records the statements and not the
  // program's course.
  EXPECT_EQ(Load(SqlJournalFile), StringList({"insert into t values (1)"}));
}

TEST_F(StartupTest, ASecondStartContinuesTheListsOfTheFirst) {
  WriteIni("[KVN]\r\nDebug1=1\r\n[DashBoard]\r\nEnabled=0\r\n");
  ASSERT_TRUE(FoundationStartup());
  MeldeInfo.Add("erste Meldung");
  FoundationShutdown();
  // Taken from the file, so that it counts what the next start will find there.
  const int debugLines = Load(DebugLogFile).Count();
  ASSERT_GT(debugLines, 0);

  ResetFoundationForTesting();
  // Debug1 is left out this time. Otherwise the trace lines of the second start would join the
  // list and the count below wouldn't be exact.
  WriteIni("[DashBoard]\r\nEnabled=0\r\n");
  ASSERT_TRUE(FoundationStartup());
  // The loaded lines, then the switched-off status reporter's line of this start-up.
  EXPECT_EQ(DebugInfo.Count(), debugLines + 1);
  // The load count keeps how many lines came from the file, apart from those added since.
  EXPECT_EQ(DebugInfoLoadCount, debugLines);
  EXPECT_EQ(MeldeInfo, StringList({"erste Meldung"}));
  EXPECT_EQ(MeldeInfoLoadCount, 1);
  MeldeInfo.Add("zweite Meldung");
  FoundationShutdown();
  // Each message stands in the file once: the shut-down doesn't write the loaded lines a second
  // time.
  EXPECT_EQ(Load(MeldeLogFile), StringList({"erste Meldung", "zweite Meldung"}));
}

TEST_F(StartupTest, RunsOncePerProcessAndTheListsLiveInBetween) {
  EXPECT_FALSE(ListExists(&DebugInfo));
  ASSERT_TRUE(FoundationStartup());
  // A second start is turned down with false and leaves the lists of the first in being, as the
  // loop below shows.
  EXPECT_FALSE(FoundationStartup());
  for (const StringList* l : {&DebugInfo, &MeldeInfo, &SQLInfo, &SQLJournal, &TimerInfo, &TempList,
                              &tempInfo, &progInfo, &SplitList, &SQLList, &xmlDataList})
    EXPECT_TRUE(ListExists(l));
  EXPECT_TRUE(xBusy && xFormat && xTimer && xDashBoard && MaxRunTime && QRCodeBitmap);
  EXPECT_FALSE(xTimer->Enabled());
  FoundationShutdown();
  // The second call finds everything already freed and has to get by without touching it.
  FoundationShutdown();
  for (const StringList* l : {&DebugInfo, &MeldeInfo, &SQLInfo, &TimerInfo, &TempList, &xmlDataList})
    EXPECT_FALSE(ListExists(l));
  EXPECT_FALSE(xBusy || xFormat || xTimer || xDashBoard || MaxRunTime || QRCodeBitmap);
}

TEST_F(StartupTest, ProgramIniSwitches) {
  struct Case {
    std::string kvn;
    bool debug2, debug3, myDebugger, myDebugLogSave, tempLogSave;
    int bundesland;
  };
  // A switch is on only with the value 1; "2" and "ja" leave it off. BUNDESLAND is read with its
  // blanks trimmed, so " 7 " gives 7, while 0, a word or a missing entry gives the default 10.
  const std::vector<Case> cases = {
      {"", false, false, false, false, false, 10},
      {"Debug2=1\r\nDebug3=1\r\nMyDebugger=1\r\nMyDebugLogSave=1\r\nTempLogSave=1\r\nBUNDESLAND= 7 ",
       true, true, true, true, true, 7},
      {"Debug2=2\r\nDebug3=0\r\nMyDebugger=ja\r\nBUNDESLAND=0", false, false, false, false, false, 10},
      {"BUNDESLAND=Bayern", false, false, false, false, false, 10},
  };
  for (const Case& c : cases) {
    ResetFoundationForTesting();
    WriteIni("[KVN]\r\n" + c.kvn + "\r\n[DashBoard]\r\nEnabled=0\r\n");
    ASSERT_TRUE(FoundationStartup());
    EXPECT_EQ(Debug2, c.debug2) << c.kvn;
    EXPECT_EQ(Debug3, c.debug3) << c.kvn;
    EXPECT_EQ(MyDebugger, c.myDebugger) << c.kvn;
    EXPECT_EQ(MyDebugLogSave, c.myDebugLogSave) << c.kvn;
    EXPECT_EQ(TempLogSave, c.tempLogSave) << c.kvn;
    EXPECT_EQ(Bundesland, c.bundesland) << c.kvn;
  }
}

TEST_F(StartupTest, TheLogSectionNamesAFolderThatIsMade) {
  struct Case {
    std::string value, expected;
  };
  // A plain file where a folder is wanted: nothing can be made below it, which forces the last
  // case to fail on any account that runs the test.
  ASSERT_TRUE(WriteFileAtomic(dir.Path("datei"), "x").ok());
  const std::vector<Case> cases = {
      {"", prog},
      {dir.Path("a/b"), dir.Path("a/b")},
      {dir.Path("datei/unter"), prog},  // cannot be made
  };
  for (const Case& c : cases) {
    ResetFoundationForTesting();
    WriteIni("[LOG]\r\nLOG=" + c.value + "\r\n[DashBoard]\r\nEnabled=0\r\n");
    ASSERT_TRUE(FoundationStartup());
    // A folder that is missing is made with its parents, as for a/b. If that fails, or no value is
    // given, the program folder takes its place.
    EXPECT_EQ(LogIniFolder, c.expected);
    EXPECT_TRUE(DirectoryExists(c.expected));
  }
}

TEST_F(StartupTest, TimerStatisticsFromTheDebugIni) {
  struct Case {
    std::string value;  // empty: no kvndebug.ini
    bool on;
    int interval;
  };
  // A number sets the interval and turns the statistics on. The word "bald" turns them on too but
  // keeps the default of 500, whereas "x" leaves them off just as a missing file does.
  const std::vector<Case> cases = {
      {"", false, 500},
      {"x", false, 500},
      {"100", true, 100},
      {"bald", true, 500},
  };
  for (const Case& c : cases) {
    ResetFoundationForTesting();
    std::filesystem::remove_all(prog + "/log");  // no timer file of the case before
    (void)::unlink((prog + "/kvndebug.ini").c_str());
    // An empty value stands for no file at all, so the file of the case before has been removed
    // above.
    if (!c.value.empty()) {
      ASSERT_TRUE(WriteFileAtomic(prog + "/kvndebug.ini", "[karveno]\r\nTIMER_MSEK=" + c.value + "\r\n").ok());
    }
    ASSERT_TRUE(FoundationStartup());
    // When on, the list starts with a single line, the name of its own file.
    EXPECT_EQ(TimerInfo.Count(), c.on ? 1 : 0) << c.value;
    if (c.on) {
      EXPECT_EQ(TimerInfo[0], TimerLogFile);
    }
    EXPECT_EQ(TimerStatsInterval, c.interval) << c.value;
    // The name is copied while the foundation is up, so the check after shut-down doesn't depend
    // on the global.
    const std::string timerFile = TimerLogFile;
    FoundationShutdown();
    // The file appears only when the statistics are on, even though its name is set in either
    // case.
    EXPECT_EQ(FileExists(timerFile), c.on) << c.value;
  }
}

TEST_F(StartupTest, TheStatusReporterTimerFollowsTheProgramIni) {
  struct Case {
    std::string section;
    bool enabled;
    std::int64_t interval;
  };
  // With no entry the reporter is on, and "ja" counts as off just as 0 does. The interval is read
  // even when the reporter is off, and a word in place of a number gives 600000.
  const std::vector<Case> cases = {
      {"Enabled=0\r\nInterval=5000", false, 5000},
      {"Enabled=0\r\nInterval=bald", false, 600000},
      {"Enabled=ja", false, 600000},
      {"", true, 600000},  // the default ticks
  };
  for (const Case& c : cases) {
    ResetFoundationForTesting();
    // Debug1 is on here because the last check looks for a trace line in the debug list.
    WriteIni("[KVN]\r\nDebug1=1\r\n[DashBoard]\r\n" + c.section + "\r\n");
    ASSERT_TRUE(FoundationStartup());
    EXPECT_EQ(xDashBoard->Enabled(), c.enabled) << c.section;
    EXPECT_EQ(xDashBoard->Interval(), c.interval) << c.section;
    // The handler is attached whether or not the timer runs.
    EXPECT_TRUE(xDashBoard->HasOnTimer());
    EXPECT_TRUE(HasLineEndingWith(DebugInfo, c.enabled ? "DashBoard.Enabled=1" : "DashBoard.Enabled=0"));
  }
}

TEST_F(StartupTest, RestartSwitchWithoutAnotherCopyGoesOn) {
  WriteIni("[KVN]\r\nDebug1=1\r\n[DashBoard]\r\nEnabled=0\r\n");
  // The number after the colon is the count of days that the debug list reports. No other copy of
  // the program runs here, so the instance check passes and start-up returns true.
  SetCommandLineArgs({exe, "/restart:3", "/start"});
  ASSERT_TRUE(FoundationStartup());
  EXPECT_TRUE(HasLineEndingWith(DebugInfo, "Restart.Enabled-Days=3"));
  EXPECT_TRUE(HasLineEndingWith(DebugInfo, "Restart.Check-Instance OK"));
}

TEST_F(StartupTest, MaxRunTimeFromTheCommandLine) {
  // The limit is read from the command line at start-up, so the arguments set in SetUp are
  // replaced first.
  SetCommandLineArgs({exe, "/MaxRunTimeMinutes=5", "/start"});
  ASSERT_TRUE(FoundationStartup());
  ASSERT_TRUE(MaxRunTime);
  EXPECT_EQ(MaxRunTime->Minutes(), 5);
  EXPECT_EQ(MaxRunTime->Start(), test::FixedNow());
  // The clock stands still, so no time has passed since the start and the five minutes can't be
  // used up.
  EXPECT_FALSE(MaxRunTime->Reached());
}

}  // namespace
}  // namespace kv
