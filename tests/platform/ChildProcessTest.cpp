#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

namespace kv::test {
namespace {

char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string p, comm;
  char state = '-';
  if (!(stat >> p >> comm >> state)) return '-';
  return state;
}

TEST(ChildProcess, ExitStatusAndSignalAreRead) {
  Result<ChildProcess> c = SpawnProcess({"/bin/sh", {"-c", "exit 7"}, {}, {}, {}, {}});
  ASSERT_TRUE(c.ok());
  Result<WaitResult> w = c->WaitFor(5000);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, WaitResult::Ended);
  EXPECT_EQ(c->Exit().code, 7);
  EXPECT_FALSE(c->Exit().Success());
}

TEST(ChildProcess, StartErrorsNameTheCause) {
  EXPECT_FALSE(SpawnProcess({"/no/such", {}, {}, {}, {}, {}}).ok());
  Result<ChildProcess> dir = SpawnProcess({"/tmp", {}, {}, {}, {}, {}});
  ASSERT_FALSE(dir.ok());
  EXPECT_NE(dir.status().text.find("/tmp"), std::string::npos);
  EXPECT_FALSE(SpawnProcess({"", {}, {}, {}, {}, {}}).ok());
}

TEST(ChildProcess, ADetachedChildLeavesNoZombie) {
  pid_t pid = 0;
  {
    Result<ChildProcess> c = SpawnProcess({"/bin/true", {}, {}, {}, {}, {}});
    ASSERT_TRUE(c.ok());
    pid = c->Pid();
    c->Detach();
  }
  for (int i = 0; i < 100 && StateOf(pid) != '-'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(StateOf(pid), '-');
}

TEST(ChildProcess, ManyDetachedChildrenShareOneReaper) {
  std::vector<pid_t> pids;
  for (int i = 0; i < 50; ++i) {
    Result<ChildProcess> c = SpawnProcess({"/bin/true", {}, {}, {}, {}, {}});
    ASSERT_TRUE(c.ok());
    pids.push_back(c->Pid());
  }  // each goes to the reaper as it goes out of scope
  for (pid_t pid : pids) {
    for (int i = 0; i < 100 && StateOf(pid) != '-'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(StateOf(pid), '-') << pid;
  }
}

TEST(ChildProcess, OwnProcessGroup) {
  Result<ChildProcess> c = SpawnProcess({"sleep", {"5"}, {}, {}, {}, {}});
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(::getpgid(c->Pid()), c->Pid());
  EXPECT_EQ(c->EndGroup(1000), GroupEnd::Ended);
  EXPECT_TRUE(c->Exit().signaled);
  EXPECT_EQ(c->Exit().signal, SIGTERM);
}

}  // namespace
}  // namespace kv::test
