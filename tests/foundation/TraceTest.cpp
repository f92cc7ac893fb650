/*
 * Compares the trace functions' output with exact lines, using a captured sink and a clock fixed
 * at a Monday afternoon. Two switches matter: Debug1 for the DebugTrace functions and MyDebugger
 * for the myDbg ones; a third, MyDebugLogSave, adds storing and saving. A trace line goes to the
 * sink, and some calls also put an entry into the global DebugInfo list or let pending messages
 * run, which the fixture counts.
 */
#include "foundation/Trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TraceTestSupport.h"
#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/LogFiles.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

// The switches, names and the list are global, so TearDown resets what the tests turn on. The sink
// and the clock are members: they are in place before SetUp and are released after TearDown.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramBaseName = "karveno";
    ModuleTag = "fu";
    CreateList(DebugInfo);
    // The lambda points into the fixture, so TearDown has to remove it before the object is gone.
    SetMessagePump([this] { ++pumps; });
  }
  void TearDown() override {
    Debug1 = MyDebugger = MyDebugLogSave = false;
    LastDebugStep = 0;
    FreeList(DebugInfo);
    DebugLogFile.clear();
    ProgramBaseName.clear();
    SetMessagePump({});
  }
  test::TraceCapture out;
  test::ClockFixed clock;
  int pumps = 0;
};

// No switch is set here, so even the list must stay empty and no messages may run.
TEST_F(TraceTest, SwitchedOffTracesWriteAndPumpNothing) {
  DebugTrace("a");
  DebugTraceList("b");
  DebugTraceValue("n", 1);
  DebugTraceNumber("n", 1);
  DebugTraceLines(StringList({"x", "y"}));
  myDbg("c");
  MyDebugBlock("d");
  MyDebugValue("n", 1);
  MyDebugBool("b", true);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_TRUE(DebugInfo.Empty());
  EXPECT_EQ(pumps, 0);
}

TEST_F(TraceTest, DebugTraceLineForms) {
  Debug1 = true;
  struct Case {
    std::function<void()> call;
    Lines expected;
  };
  // Numbers are right-aligned in 15 places with dots between thousands: 1.234.567 has nine
  // characters and gets six blanks in front, besides the separating one. A list gives one full
  // line per entry, an empty list none.
  const std::vector<Case> cases = {
      {[] { DebugTrace("Start"); }, {"karveno . fu . Start"}},
      {[] { DebugTraceAlways("immer"); }, {"karveno . fu . immer"}},
      {[] { DebugTraceValue("Anzahl", 1234567); }, {"karveno . fu . Anzahl =       1.234.567"}},
      {[] { DebugTraceNumber("Anzahl", 42); }, {"karveno . fu .              42 = Anzahl"}},
      {[] { DebugTraceLines(StringList({"eins", "zwei"})); },
       {"karveno . fu . eins", "karveno . fu . zwei"}},
      {[] { DebugTraceLines(StringList()); }, {}},
  };
  for (const Case& c : cases) {
    // The sink collects across calls, so each row starts with an empty one.
    out.lines.clear();
    c.call();
    EXPECT_EQ(out.lines, c.expected);
  }
  // DebugTraceAlways ignores the switch.
  Debug1 = false;
  DebugTraceAlways("ohne Schalter");
  EXPECT_EQ(out.lines.back(), "karveno . fu . ohne Schalter");
}

TEST_F(TraceTest, TracesLetPendingMessagesRun) {
  Debug1 = true;
  DebugTrace("a");
  DebugTraceList("b");
  EXPECT_EQ(pumps, 2);
  MyDebugger = true;
  myDbg("c");
  // Still 2: myDbg writes its line without letting messages run.
  EXPECT_EQ(pumps, 2);
}

TEST_F(TraceTest, DebugTraceListKeepsTimedLine) {
  Debug1 = true;
  DebugTraceList("Prog_Info.start");
  EXPECT_EQ(out.lines, Lines({"karveno . fu . Prog_Info.start"}));
  ASSERT_EQ(DebugInfo.Count(), 1);
  // Only the stored entry carries date and time; the line sent to the sink does not.
  EXPECT_EQ(DebugInfo[0], "14.12.2026 15:04:05 . karveno . fu . Prog_Info.start");

  // Without the list (before the start-up or after the shut-down) only the output.
  FreeList(DebugInfo);
  DebugTraceList("spaet");
  EXPECT_EQ(out.lines.back(), "karveno . fu . spaet");
  EXPECT_TRUE(DebugInfo.Empty());
}

TEST_F(TraceTest, DebugTraceListAtMidnightLeavesOutTheTime) {
  // Replaces the fixture's clock for this test. A date without a time part is midnight, and its
  // text form is the date alone.
  SetClockForTesting([] { return EncodeDate(2026, 12, 14); });
  Debug1 = true;
  DebugTraceList("x");
  EXPECT_EQ(DebugInfo[0], "14.12.2026 . karveno . fu . x");
}

// These lines carry the fixed tag "myDbg" where the others show ModuleTag. A block is four calls'
// worth of output: a blank line, then the title between two rules of 80 dashes. Step numbers are
// right-aligned in three places.
TEST_F(TraceTest, DeveloperTraceLineForms) {
  MyDebugger = true;
  const std::string dashes(80, '-');
  struct Case {
    std::function<void()> call;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {[] { myDbg("Text"); }, {"karveno . myDbg . Text"}},
      {[] { MyDebugBlock("Titel"); },
       {"karveno . myDbg .  ", "karveno . myDbg . " + dashes, "karveno . myDbg . Titel",
        "karveno . myDbg . " + dashes}},
      {[] { MyDebugValue("Groesse", 2048); }, {"karveno . myDbg . Groesse =           2.048"}},
      {[] { MyDebugStep(7, "Fenster"); }, {"karveno . myDbg . MyDebugStep:   7 = Fenster"}},
      {[] { MyDebugBool("Fertig", true); }, {"karveno . myDbg . Fertig = Ja"}},
      {[] { MyDebugBool("Fertig", false); }, {"karveno . myDbg . Fertig = Nein"}},
  };
  for (const Case& c : cases) {
    out.lines.clear();
    c.call();
    EXPECT_EQ(out.lines, c.expected);
  }
  EXPECT_TRUE(DebugInfo.Empty());  // without MyDebugLogSave
}

// The step is stored before the switch is looked at, so the last one reached is known even with
// tracing off.
TEST_F(TraceTest, MyDebugStepRemembersTheStepWhileSwitchedOff) {
  MyDebugStep(12, "x");
  EXPECT_EQ(LastDebugStep, 12);
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(TraceTest, MyDebugLogSaveAddsAndSavesAtOnce) {
  test::TempDir dir;
  DebugLogFile = dir.Path("Debug.Log");
  MyDebugger = MyDebugLogSave = true;
  // One call writes the plain line to the sink, adds a detailed entry to the list and saves the
  // list. The entry shows ModuleTag in upper case.
  myDbg("gesichert");
  ASSERT_EQ(DebugInfo.Count(), 1);
  EXPECT_EQ(DebugInfo[0], "14.12.2026 - 15:04:05 Mo\t(FU)\t:\t#1\tgesichert");
  EXPECT_EQ(out.lines, Lines({"karveno . myDbg . gesichert"}));
  EXPECT_EQ(pumps, 0);
  StringList saved;
  ASSERT_TRUE(saved.LoadFromFile(DebugLogFile).ok());
  EXPECT_EQ(saved, DebugInfo);
}

// If the folder is missing, saving fails quietly: the entry stays in the list and no file appears.
TEST_F(TraceTest, MyDebugLogSaveDoesNotMakeTheFolder) {
  test::TempDir dir;
  DebugLogFile = dir.Path("fehlt/Debug.Log");
  MyDebugger = MyDebugLogSave = true;
  myDbg("x");
  EXPECT_EQ(DebugInfo.Count(), 1);
  EXPECT_FALSE(FileExists(DebugLogFile));
}

}  // namespace
}  // namespace kv
