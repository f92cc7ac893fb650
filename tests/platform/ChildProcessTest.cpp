#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"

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

// A secret goes to a child on its standard input from a pipe, and a variable that would
// take its place is left out of the environment the child inherits.
TEST(ChildProcess, StandardInputFromADescriptorAndVariablesLeftOut) {
  char dir[] = "/tmp/kv-child-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string out = std::string(dir) + "/out";
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd reader(fds[0]);
  ASSERT_EQ(::write(fds[1], "Kenn wort", 9), 9);
  ::close(fds[1]);
  ASSERT_EQ(::setenv("KV_CHILD_SECRET", "alt", 1), 0);
  SpawnRequest r{"/bin/sh", {"-c", "read -r pw; echo \"$pw|${KV_CHILD_SECRET-weg}|$KV_CHILD_OWN\""}, {}, out, {},
                 {{"KV_CHILD_OWN", "da"}}};
  r.stdinFd = reader.Get();
  r.envRemoved = {"KV_CHILD_SECRET"};
  Result<ChildProcess> c = SpawnProcess(r);
  ::unsetenv("KV_CHILD_SECRET");
  ASSERT_TRUE(c.ok()) << c.status().text;
  Result<WaitResult> w = c->WaitFor(10000);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, WaitResult::Ended);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Kenn wort|weg|da");
  std::filesystem::remove_all(dir);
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
  EXPECT_FALSE(c->Killed());
}

// Waits up to two minutes for the file: the child has got that far.
bool Appears(const std::string& path) {
  for (int i = 0; i < 120 * 50; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Up to two minutes for the whole group to be gone.
bool GroupGone(pid_t group) {
  for (int i = 0; i < 120 * 50; ++i) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The ways a wait for a long child ends before the child does. The time-out of every
// wait is far beyond what any case needs, so a wake-up that does not come shows as
// TimedOut instead of passing.
struct StopCase {
  const char* name;
  bool pump;        // the wait pumps events (the stop comes with them) or sleeps in its poll
  bool throughFd;   // the stop is announced through the wake-up descriptor
};

class ChildWaitStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ChildWaitStops, AndTheGroupCanBeEnded) {
  const StopCase& c = GetParam();
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  Result<ChildProcess> child = SpawnProcess({"sleep", {"600"}, {}, {}, {}, {}});
  ASSERT_TRUE(child.ok());
  const pid_t pid = child->Pid();
  std::atomic<bool> stop{false};
  int pumps = 0;
  WaitWake wake;
  if (c.pump)
    wake.pump = [&] {
      // The halt comes in with the events of a later turn.
      if (++pumps == 3 && !c.throughFd) stop = true;
    };
  wake.fd = c.throughFd ? readEnd.Get() : -1;
  wake.stop = [&] { return stop.load(); };
  std::thread notifier;
  if (c.throughFd)
    notifier = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      stop = true;
      const char b = 1;
      EXPECT_EQ(::write(writeEnd.Get(), &b, 1), 1);
    });
  Result<WaitResult> w = child->WaitFor(300000, wake);
  if (notifier.joinable()) notifier.join();
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, WaitResult::Stopped);
  EXPECT_TRUE(child->Running());
  EXPECT_EQ(child->EndGroup(2000), GroupEnd::Ended);
  EXPECT_TRUE(GroupGone(pid));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildWaitStops,
                         ::testing::Values(StopCase{"WakeUpWithoutPump", false, true},
                                           StopCase{"WakeUpBetweenPumps", true, true},
                                           StopCase{"HaltWithTheEvents", true, false}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return i.param.name; });

TEST(ChildProcess, AWakeUpThatIsNoStopDoesNotEndTheWait) {
  // A descriptor that stays readable while the stop test says no: the wait goes on
  // until the child ends.
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  const char b = 1;
  ASSERT_EQ(::write(writeEnd.Get(), &b, 1), 1);
  Result<ChildProcess> c = SpawnProcess({"/bin/sh", {"-c", "exit 3"}, {}, {}, {}, {}});
  ASSERT_TRUE(c.ok());
  WaitWake wake;
  wake.fd = readEnd.Get();
  wake.stop = [] { return false; };
  Result<WaitResult> w = c->WaitFor(300000, wake);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*w, WaitResult::Ended);
  EXPECT_EQ(c->Exit().code, 3);
}

TEST(ChildProcess, AGroupThatIgnoresSigtermGetsSigkill) {
  const std::string marker =
      (std::filesystem::temp_directory_path() / ("kv-child-" + std::to_string(::getpid()) + ".marker")).string();
  std::filesystem::remove(marker);
  // The shell ignores SIGTERM before it says so; the sleep it becomes keeps that.
  Result<ChildProcess> c = SpawnProcess({"/bin/sh", {"-c", "trap '' TERM; : > \"$0\"; exec sleep 600", marker}, {}, {}, {}, {}});
  ASSERT_TRUE(c.ok());
  const pid_t pid = c->Pid();
  const bool started = Appears(marker);
  std::filesystem::remove(marker);
  if (!started) ::kill(-pid, SIGKILL);
  ASSERT_TRUE(started);
  EXPECT_EQ(c->EndGroup(2000), GroupEnd::Ended);
  EXPECT_TRUE(c->Exit().signaled);
  EXPECT_EQ(c->Exit().signal, SIGKILL);
  EXPECT_TRUE(c->Killed());
  EXPECT_TRUE(GroupGone(pid));
}

}  // namespace
}  // namespace kv::test
