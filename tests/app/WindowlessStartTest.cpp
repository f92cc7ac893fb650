// A start that needs no window never loads Qt Gui or Qt Widgets: the shared objects the
// running program has mapped, read from /proc while it waits in the automatic mode,
// against a window start on the offscreen platform, which does map them.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

struct StartCase {
  const char* name;
  std::vector<std::string> switches;  // after source and target
  const char* extraEnv;
  bool window;
};

class WindowlessStart : public ProgramRunTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  static bool Maps(pid_t pid, const std::string& library) {
    return Read("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
  }
};

TEST_P(WindowlessStart, MapsQtGuiOnlyForAWindow) {
  const StartCase& c = GetParam();
  std::filesystem::create_directories(home + "/src");
  // The automatic mode waits for a folder monitor of a job file; the window start takes
  // source and target.
  std::vector<std::string> args = {home + "/src", home + "/dst"};
  if (!c.window) {
    args = {home + "/jobs.kvc"};
    ASSERT_TRUE(WriteFileAtomic(args[0], MonitorJobFile(home + "/src", home + "/dst")));
  }
  args.insert(args.end(), c.switches.begin(), c.switches.end());
  const pid_t pid = Spawn(args, c.extraEnv);
  ASSERT_GT(pid, 0);
  // The start is done once the automatic mode says what it waits for, or once the
  // window waits: the temporary job file of the two-argument form is written by then,
  // and the window module (with Qt Gui and Qt Widgets) is loaded before the program
  // makes its host, which writes that file.
  auto started = [&] {
    if (Stderr().find(kWaitingLine) != std::string::npos) return true;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/run"))
      if (e.path().extension() == ".TMP") return true;
    return false;
  };
  for (int i = 0; i < 400 && !started(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(started()) << Stderr();
  ASSERT_TRUE(Maps(pid, "libQt6Core.so")) << "the maps of the program cannot be read";
  EXPECT_EQ(Maps(pid, "libQt6Gui.so"), c.window);
  EXPECT_EQ(Maps(pid, "libQt6Widgets.so"), c.window);
  EXPECT_EQ(Maps(pid, "karveno-window.so"), c.window);
  ASSERT_TRUE(WaitUntilCatches(pid, SIGTERM)) << Stderr();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 30), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowlessStart,
    ::testing::Values(StartCase{"AutomaticModeWithoutDisplay", {"/time"}, "", false},
                      StartCase{"AutomaticModeOnTheOffscreenPlatform", {"/time"}, "QT_QPA_PLATFORM=offscreen", false},
                      StartCase{"WindowOnTheOffscreenPlatform", {}, "QT_QPA_PLATFORM=offscreen", true}),
    [](const ::testing::TestParamInfo<StartCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kv::test
