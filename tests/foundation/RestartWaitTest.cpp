#include "foundation/RestartWait.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/SecretSwitches.h"
#include "foundation/Trace.h"
#include "foundation/UiHost.h"
#include "platform/Folders.h"
#include "platform/ProcessIdentity.h"

namespace kv {
namespace {

using Copies = std::vector<RunningProcess>;

class RestartWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug1 = true;
    ProgramBaseName = "karveno";
    CreateList(DebugInfo);
    CreateList(TempList);
  }
  void TearDown() override {
    Debug1 = false;
    ProgramBaseName.clear();
    FreeList(DebugInfo);
    FreeList(TempList);
  }
  // The log lines without their time stamp and prefix.
  std::vector<std::string> Logged() const {
    std::vector<std::string> out;
    for (const auto& l : DebugInfo) out.push_back(l.substr(l.find(" . fu . ") + 8));
    return out;
  }
  // Lists `copies` for the first `passes` calls, then this process alone.
  RestartWaitHooks Hooks(const Copies& copies, int passes) {
    RestartWaitHooks h;
    h.listCopies = [this, copies, passes]() {
      return ++listed <= passes ? copies : Copies{{7, "karveno /restart:3"}};
    };
    h.waitOneSecond = [this]() { ++waited; };
    return h;
  }
  int listed = 0;
  int waited = 0;
};

TEST_F(RestartWaitTest, WithoutADayCountItDoesNotWait) {
  for (const std::string cmd : {"karveno /start", "karveno /restart:0", "karveno /restart:x"}) {
    DebugInfo.Clear();
    EXPECT_EQ(RestartWait(cmd, 7, "/opt/karveno", Hooks({}, 0)), 0) << cmd;
    EXPECT_EQ(Logged(), std::vector<std::string>({"Restart.Disabled"})) << cmd;
  }
  EXPECT_EQ(listed, 0);
}

TEST_F(RestartWaitTest, NoOtherCopyEndsTheWait) {
  EXPECT_EQ(RestartWait("karveno /restart:3", 7, "/opt/karveno", Hooks({}, 1)), 0);
  EXPECT_EQ(Logged(), std::vector<std::string>(
                          {"Restart.Enabled-Days=3", "Restart.Check-Instance OK"}));
  DebugInfo.Clear();
  EXPECT_EQ(RestartWait("karveno /restart:3", 7, "/opt/karveno", Hooks({}, 0)), 0);
  EXPECT_EQ(Logged().back(), "Restart.Check-Instance self = OK");
}

TEST_F(RestartWaitTest, WaitsWhileACopyWithTheSameCommandLineRuns) {
  // Compared trimmed, without double quotes and without regard to case.
  const Copies copies = {{5, " \"KARVENO\" /RESTART:3 "}, {7, "karveno /restart:3"}};
  EXPECT_EQ(RestartWait("karveno /restart:3", 7, "/opt/karveno", Hooks(copies, 2)), 2);
  EXPECT_EQ(waited, 2);
  const auto log = Logged();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Restart.Check-Instance Wait KARVENO /RESTART:3"), 2);
  EXPECT_EQ(log[1], "Restart.Check-Instance 2 /opt/karveno");
  EXPECT_EQ(log.back(), "Restart.Check-Instance self = OK");
  EXPECT_EQ(TempList.Count(), 1);  // the last process list
}

TEST_F(RestartWaitTest, ACopyIsSeenWithItsPasswordsMasked) {
  // The other copy masked its passwords in its argument vector, to as many "*" as a
  // short password has bytes; this one still knows its own.
  SetSecretSwitchTexts({"/JAQP="});
  const Copies copies = {{5, "karveno /restart:3 /JAQP=** smb://anna:***@nas/d"},
                         {7, "karveno /restart:3 /JAQP=ab smb://anna:geheim@nas/d"}};
  EXPECT_EQ(RestartWait("karveno /restart:3 /JAQP=ab smb://anna:geheim@nas/d", 7, "/opt/karveno", Hooks(copies, 1)),
            1);
  for (const std::string& line : Logged()) EXPECT_EQ(line.find("geheim"), std::string::npos) << line;
  SetSecretSwitchTexts({});
}

TEST_F(RestartWaitTest, ACopyWithOtherSwitchesIsNoReasonToWait) {
  const Copies copies = {{5, "karveno /restart:3 /time"}, {7, "karveno /restart:3"}};
  EXPECT_EQ(RestartWait("karveno /restart:3", 7, "/opt/karveno", Hooks(copies, 100)), 0);
  EXPECT_EQ(Logged().back(), "Restart.Check-Instance 2 /opt/karveno");
}

TEST_F(RestartWaitTest, GivesUpAfterSixtyWaits) {
  const Copies copies = {{5, "karveno /restart:3"}, {7, "karveno /restart:3"}};
  EXPECT_EQ(RestartWait("karveno /restart:3", 7, "/opt/karveno", Hooks(copies, 1000)), 60);
  EXPECT_EQ(listed, 60);
  EXPECT_EQ(Logged().back(), "Restart.Check-Instance Fehler");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(ProcessCommandLines, ListsAtLeastThisProcess) {
  const std::string self = ExecutablePath();
  const auto copies = RunningCopies(self);
  EXPECT_TRUE(std::any_of(copies.begin(), copies.end(),
                          [](const RunningProcess& p) { return p.pid == CurrentProcessId(); }));
  StringList list;
  EXPECT_TRUE(ProcessCommandLines(self, list));
  // Other copies of this test program come and go while ctest runs tests in parallel.
  EXPECT_GE(list.Count(), 1);
  EXPECT_FALSE(ProcessCommandLines("/nonexistent/karveno-test-program", list));
  EXPECT_TRUE(list.Empty());
}

TEST(ProcessCommandLines, AnEndedCopyThatIsNotReapedIsNoCopy) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_NAME, "kvzombietest");
    ::_exit(0);
  }
  // Until it is reaped the child stays listed in /proc with its name but no program.
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    siginfo_t info{};
    ended = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) == 0;
  }
  ASSERT_TRUE(ended);
  StringList list;
  EXPECT_FALSE(ProcessCommandLines("/nonexistent/kvzombietest", list));
  EXPECT_TRUE(list.Empty());
  ::waitpid(child, nullptr, 0);
}

TEST(UiHostDefaults, QuestionsAreAnsweredAsInSilentMode) {
  struct Question {
    int buttons, result;
  };
  const std::vector<Question> cases = {
      {0b1011, kMrYes}, {0b0100, kMrOk}, {0b0110, kMrOk}, {0b0010, kMrNo},
      {0b1000, kMrCancel}, {1 << 7, kMrAll}, {1 << 8, kMrNone}, {0, kMrNone},
  };
  UiHost host;
  for (const Question& c : cases) EXPECT_EQ(host.ShowMsgDlg("?", 3, c.buttons, 0), c.result) << c.buttons;
  EXPECT_TRUE(host.ShowPopupMessage("x", kWaitPopupFlags, 5));
  EXPECT_TRUE(host.ShowContinueBox("x"));
  EXPECT_EQ(GetUiHost(), nullptr);
}

}  // namespace
}  // namespace kv
