// A halt or a termination signal while the runner waits for a program: the program's
// group is ended at once (SIGTERM, SIGKILL two seconds later), the lines say so, the
// chain goes no further and no error is counted. A halt already in force when a
// program starts does not end it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include "ProgramTestUtil.h"
#include "platform/EventPump.h"
#include "platform/Termination.h"

namespace kv::test {
namespace {

enum class HaltBy { HaltAction, Signal };

struct HaltCase {
  const char* name;
  HaltBy by;
  const char* prologue;  // shell text before the script says it runs
  const char* end;       // how the line says the group was ended
};

class ProgramHalt : public ProgramTest, public ::testing::WithParamInterface<HaltCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    PrepareTerminationWake();
    marker = tmp.Path("started");
    after = tmp.Path("after");
  }
  void TearDown() override {
    SetMessagePump(nullptr);
    if (notifier.joinable()) notifier.join();
    ClearTerminationForTesting();
    // Whatever happened, the script's group does not outlive the test.
    pid_t pid = 0;
    std::istringstream(ReadText(marker)) >> pid;
    if (pid > 0) ::kill(-pid, SIGKILL);
    ProgramTest::TearDown();
  }
  // A script that notes its process group and then waits ten minutes.
  std::string LongScript(const std::string& prologue) {
    return Script("long.sh", prologue + "\nread -r _ _ _ _ group _ < /proc/$$/stat\necho $group > " + marker +
                                 ".tmp && mv " + marker + ".tmp " + marker + "\nexec sleep 600");
  }
  // The halt comes once the script runs: with the window's events, or as a signal from
  // another thread, which only the wake-up descriptor can bring into the wait at once.
  void HaltWhenStarted(HaltBy by) {
    HaltWhen(by, [this] { return FileExists(marker); });
  }
  // The halt comes once `ready` says so (asked at each turn of events, or every 20 ms
  // by another thread).
  void HaltWhen(HaltBy by, std::function<bool()> ready) {
    if (by == HaltBy::HaltAction) {
      SetMessagePump([this, ready] {
        if (ready()) app.A_Halt.Tag = 1;
      });
      return;
    }
    notifier = std::thread([ready] {
      // Two minutes at most; without the script the wait ends by its own time.
      for (int i = 0; i < 6000 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      NotifyTermination();
    });
  }
  // The shell whose process id the marker holds has ended and the runner has collected
  // it: its wait is over, whatever comes now comes after it.
  bool MarkedShellCollected() {
    pid_t pid = 0;
    std::istringstream(ReadText(marker)) >> pid;
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
  }
  pid_t ScriptGroup() {
    pid_t pid = 0;
    std::istringstream(ReadText(marker)) >> pid;
    return pid;
  }
  static bool GroupGone(pid_t group) {
    for (int i = 0; i < 6000; ++i) {
      if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string marker, after;
  std::thread notifier;
};

// The wait time is far above what a halt needs and below the script's ten minutes: a
// halt that is not acted on fails the test after five minutes instead of hanging it.
constexpr long long kWait = 300;

TEST_P(ProgramHalt, EndsTheGroupAtOnceWithoutAnError) {
  const HaltCase& c = GetParam();
  const std::string script = LongScript(c.prologue);
  HaltWhenStarted(c.by);
  // A shell line of two members: the second never runs after the halt.
  EXPECT_FALSE(Run("", "/C " + script + " && echo x > " + after, kWait, AfterWait::EndProgram));
  const pid_t pid = ScriptGroup();
  ASSERT_GT(pid, 0) << app.Log.dxMemoAll.Text();
  EXPECT_TRUE(GroupGone(pid));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, std::string(" ... ) beim Anhalten mit SIGTERM ") + c.end))
      << app.Log.dxMemoAll.Text();
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " ... ) von Benutzer angehalten"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoAll, "Wartezeit"));
  EXPECT_FALSE(FileExists(after));
  EXPECT_EQ(app.ErrorExtern, 0);
  EXPECT_EQ(app.ErrorCountAll, 0);
}

void PrintTo(const HaltCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramHalt,
    ::testing::Values(HaltCase{"HaltAction", HaltBy::HaltAction, "", "beendet (Signal 15 (SIGTERM))"},
                      HaltCase{"TerminationSignal", HaltBy::Signal, "", "beendet (Signal 15 (SIGTERM))"},
                      // The shell of the line ends on SIGTERM, the script it runs does not.
                      HaltCase{"SigtermIgnored", HaltBy::HaltAction, "trap '' TERM",
                               "und nach 2 Sekunden mit SIGKILL beendet"},
                      HaltCase{"SigtermIgnoredAndSignal", HaltBy::Signal, "trap '' TERM",
                               "und nach 2 Sekunden mit SIGKILL beendet"}),
    [](const ::testing::TestParamInfo<HaltCase>& i) { return i.param.name; });

using ProgramHaltInForce = ProgramHalt;

// The programs that run after a halt (after the job, after all jobs) are waited for.
TEST_F(ProgramHaltInForce, AProgramStartedAfterTheHaltRunsToItsEnd) {
  for (const HaltBy by : {HaltBy::HaltAction, HaltBy::Signal}) {
    SCOPED_TRACE(by == HaltBy::HaltAction ? "halt action" : "termination signal");
    if (by == HaltBy::HaltAction) app.A_Halt.Tag = 1;
    else NotifyTermination();
    const std::string out = tmp.Path(by == HaltBy::HaltAction ? "halt.txt" : "signal.txt");
    EXPECT_TRUE(Run("", "/C sleep 1; echo fertig > " + out, kWait, AfterWait::EndProgram));
    EXPECT_EQ(ReadText(out), "fertig\n");
    EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " ... ) normal beendet"));
    app.A_Halt.Tag = 0;
    ClearTerminationForTesting();
  }
}

// The pause between the members of a chain ends on the halt, and the next member does
// not start.
class ProgramHaltInPause : public ProgramHalt {
 protected:
  void RunChainHaltedBy(HaltBy by) {
    Check("APW2");
    Opt("APZ2").SetValue(600);
    // Only once the first member is over: a halt during its wait ends the chain there,
    // before any pause.
    HaltWhen(by, [this] { return MarkedShellCollected(); });
    EXPECT_TRUE(Run("", "/C echo $$ > " + marker + " && echo x > " + after, kWait, AfterWait::EndProgram));
    EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " : 600 Sekunden warten.")) << app.Log.dxMemoAll.Text();
    EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "Warten von Benutzer angehalten")) << app.Log.dxMemoAll.Text();
    EXPECT_FALSE(FileExists(after));
    EXPECT_EQ(app.ErrorExtern, 0);
    EXPECT_EQ(app.ErrorCountAll, 0);
  }
};

TEST_F(ProgramHaltInPause, TheHaltActionEndsIt) { RunChainHaltedBy(HaltBy::HaltAction); }

TEST_F(ProgramHaltInPause, ATerminationSignalEndsIt) { RunChainHaltedBy(HaltBy::Signal); }

}  // namespace
}  // namespace kv::test
