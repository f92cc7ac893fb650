// Whose a temporary file is, by its name alone: the clean-up removes only what a gone
// writer left, and an unmarked name of an older version only once it is old.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>

#include "TempLeftovers.h"
#include "engine/walk/FastCopy.h"
#include "platform/FileIo.h"
#include "platform/TempOwner.h"

namespace kv::test {
namespace {

// A child that lives until its pipe is closed, under a name that holds ") " as the
// kernel's view of it may (the start time is read behind the last ")").
class Child {
 public:
  Child() {
    int p[2];
    if (::pipe(p) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(p[1]);
      ::prctl(PR_SET_NAME, "kv) 1 2 3", 0, 0, 0);
      char c;
      while (::read(p[0], &c, 1) < 0) {
      }
      ::_exit(0);
    }
    ::close(p[0]);
    write_ = p[1];
  }
  ~Child() { End(); }
  pid_t pid() const { return pid_; }
  void End() {
    if (write_ >= 0) ::close(write_);
    write_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int write_ = -1;
};

TEST(TempOwnership, TheRuleOfRemoval) {
  const TempOwner self = ThisProcessTempOwner();
  ASSERT_NE(self.started, 0u) << "the start of this process is not readable";
  Child running;
  ASSERT_GT(running.pid(), 0);
  // The child's start is readable once it runs; it needs no name change for that.
  const std::uint64_t runningStart = ProcessStartTicks(static_cast<std::uint32_t>(running.pid())).value_or(0);
  ASSERT_NE(runningStart, 0u);
  Child ended;
  ASSERT_GT(ended.pid(), 0);
  const auto endedPid = static_cast<std::uint32_t>(ended.pid());
  ended.End();

  auto owner = [&](const std::function<void(TempOwner&)>& change) {
    TempOwner o = self;
    change(o);
    return o;
  };
  const std::time_t now = std::time(nullptr);
  const std::time_t old = now - 7200;
  const std::time_t cutoff = now - 600;
  struct Case {
    const char* name;
    TempOwner owner;
    bool unmarked;
    std::time_t changed;
    bool removed;
  };
  const Case cases[] = {
      {"this process, old", self, false, old, false},
      {"another running process of this boot", owner([&](TempOwner& o) {
         o.pid = static_cast<std::uint32_t>(running.pid());
         o.started = runningStart;
       }),
       false, old, false},
      {"a process that has ended, young", owner([&](TempOwner& o) { o.pid = endedPid; }), false, now, true},
      {"its number taken by another process", owner([&](TempOwner& o) { o.started = self.started + 1; }), false, now,
       true},
      {"a boot before this one", GoneTempOwner(), false, now, true},
      {"an unknown boot, its process ended",
       owner([&](TempOwner& o) {
         o.boot = "000000";
         o.pid = endedPid;
       }),
       false, now, true},
      {"an unknown boot of a running writer", owner([&](TempOwner& o) { o.boot = "000000"; }), false, old, false},
      {"another computer, its process ended", owner([&](TempOwner& o) {
         o.computer = self.computer == "zzzzzzzz" ? "zzzzzzzy" : "zzzzzzzz";
         o.pid = endedPid;
         o.boot = "zzzzzz";
       }),
       false, old, false},
      {"a writer that could not read its start, running", owner([&](TempOwner& o) { o.started = 0; }), false, old,
       false},
      {"unmarked, young", self, true, now, false},
      {"unmarked, old", self, true, old, true},
      {"unmarked, at the cutoff", self, true, cutoff, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = NewTempFilePath("data.bin", c.unmarked ? nullptr : &c.owner);
    ASSERT_TRUE(IsTempFileName(name)) << name;
    EXPECT_EQ(TempFileNameOwner(name).has_value(), !c.unmarked);
    EXPECT_EQ(IsLeftoverTemp(name, c.changed, cutoff), c.removed) << name;
  }
  // A name that only looks like one is never judged.
  EXPECT_FALSE(IsLeftoverTemp(".data.bin.kvtmp-Ab12Cd", old, cutoff));
}

TEST(TempOwnership, TheMarkRecordsTheWriter) {
  struct Case {
    const char* name;
    TempOwner a, b;
    bool sameComputer, sameBoot;
  };
  const TempOwner base = MakeTempOwner("host", "m1", "pid:[1]", "boot-1", 4194304, 123456789012ULL);
  const Case cases[] = {
      {"the same facts", base, MakeTempOwner("host", "m1", "pid:[1]", "boot-1", 7, 8), true, true},
      {"another host name", base, MakeTempOwner("host2", "m1", "pid:[1]", "boot-1", 1, 1), false, true},
      {"another machine id", base, MakeTempOwner("host", "m2", "pid:[1]", "boot-1", 1, 1), false, true},
      {"another process-id namespace", base, MakeTempOwner("host", "m1", "pid:[2]", "boot-1", 1, 1), false, true},
      {"another boot", base, MakeTempOwner("host", "m1", "pid:[1]", "boot-2", 1, 1), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.computer == c.b.computer, c.sameComputer);
    EXPECT_EQ(c.a.boot == c.b.boot, c.sameBoot);
  }
  const std::string text = TempOwnerText(base);
  ASSERT_EQ(text.size(), kTempOwnerTextSize);
  for (const char ch : text) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')) << text;
  const std::optional<TempOwner> back = ParseTempOwner(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->computer, base.computer);
  EXPECT_EQ(back->boot, base.boot);
  EXPECT_EQ(back->pid, base.pid);
  EXPECT_EQ(back->started, base.started);
  EXPECT_EQ(MakeTempOwner("h", "", "", "", 1, 1).boot, "000000");  // no boot id: unknown
  for (const char* bad : {"", "0123", "ABCDEFGHabcdef0123456789012", "abcdefgh-bcdef0123456789012"})
    EXPECT_FALSE(ParseTempOwner(bad).has_value()) << bad;
  // A long name is cut so that the temporary name stays a valid file name.
  EXPECT_LE(NewTempFilePath(std::string(300, 'n')).size(), 255u);
  EXPECT_TRUE(IsTempFileName(NewTempFilePath(std::string(300, 'n'))));
}

}  // namespace
}  // namespace kv::test
