// "/tray" on a desktop without a system tray: the built program on an X display of its
// own (Xvfb, which has no tray) shows its window instead and says why on standard error.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

class TrayStart : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!FileExists("/usr/bin/Xvfb") || !FileExists("/usr/bin/xwininfo")) GTEST_SKIP() << "no Xvfb or xwininfo";
    // A display number of this process's own, far from the usual ones.
    display = ":" + std::to_string(200 + ::getpid() % 700);
    std::string xvfb = "/usr/bin/Xvfb", d = display, opt = "-nolisten", tcp = "tcp";
    char* argv[] = {xvfb.data(), d.data(), opt.data(), tcp.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&xvfbPid, argv[0], &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 600 && !PathExists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(PathExists(socket)) << "Xvfb did not start on " << display;
  }
  void TearDown() override {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (xvfbPid > 0) {
      ::kill(xvfbPid, SIGTERM);
      ::waitpid(xvfbPid, nullptr, 0);
    }
    ProgramRunTest::TearDown();
  }
  // A window of the program is mapped on the display (the tree lists unmapped ones too).
  bool WindowShown() const {
    const std::string tree = home + "/tree.txt";
    if (std::system(("/usr/bin/xwininfo -display " + display + " -root -tree > " + tree + " 2>/dev/null").c_str()) != 0)
      return false;
    // Lines read `0x200006 "title": ("karveno" "KARVENO")  ...`: the program's windows by their class.
    const std::string text = Read(tree);
    for (std::size_t at = text.find("(\"karveno\" \"KARVENO\")"); at != std::string::npos;
         at = text.find("(\"karveno\" \"KARVENO\")", at + 1)) {
      const std::size_t start = text.rfind('\n', at) + 1;
      const std::size_t id = text.find("0x", start);
      if (id == std::string::npos || id > at) continue;
      const std::string info = home + "/info.txt";
      const std::string window = text.substr(id, text.find(' ', id) - id);
      const std::string cmd = "/usr/bin/xwininfo -display " + display + " -id " + window + " > " + info + " 2>/dev/null";
      if (std::system(cmd.c_str()) == 0 && Read(info).find("IsViewable") != std::string::npos) return true;
    }
    return false;
  }

  std::string display;
  pid_t xvfbPid = -1, pid = -1;
};

TEST_F(TrayStart, WithoutATrayTheWindowIsShownAndTheReasonGiven) {
  const std::string file = home + "/jobs.kvc";
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  pid = Spawn({file, "/tray"}, "DISPLAY=" + display);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForStderr("Kein Infobereich (System Tray)")) << Stderr();
  bool shown = false;
  for (int i = 0; i < 600 && !(shown = WindowShown()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(shown) << Stderr();
  ASSERT_TRUE(WaitUntilCatches(pid, SIGTERM)) << Stderr();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 30), 0) << Stderr();
  pid = -1;
}

}  // namespace
}  // namespace kv::test
