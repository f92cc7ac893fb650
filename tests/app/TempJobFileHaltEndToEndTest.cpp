// A job given by switches (source and target) works on a temporary job file in the private
// runtime folder. A termination signal or "/halt" from a second copy closes the program
// while the run copies; the run still ends and saves on its way out, and the temporary
// job file must not come back through those saves: it is gone at the end, without a
// window and with one.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

enum class HaltBy { Sigterm, HaltCopy };
enum class Start { CommandLine, Window };

struct TempHaltCase {
  const char* name;
  Start start;
  HaltBy by;
};

class TempJobFileHalt : public test::ProgramRunTest, public ::testing::WithParamInterface<TempHaltCase> {
 protected:
  void TearDown() override {
    if (pid > 0) (void)Wait(pid, 0);
    ProgramRunTest::TearDown();
  }
  // The temporary job files in the private runtime folder.
  std::vector<std::string> TempJobFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home + "/run/karveno", ec))
      if (e.path().extension() == ".TMP") out.push_back(e.path().string());
    return out;
  }
  // Something of the first copy is in the target (its temporary file or the file itself).
  bool Copying() const {
    std::error_code ec;
    return fs::exists(home + "/dst", ec) && !fs::is_empty(home + "/dst", ec);
  }

  pid_t pid = -1;
};

TEST_P(TempJobFileHalt, TheTemporaryJobFileIsGoneAfterTheHalt) {
  const TempHaltCase& c = GetParam();
  fs::create_directories(home + "/src");
  ASSERT_TRUE(WriteFileAtomic(home + "/src/a.bin", std::string(1 << 20, 'a')).ok());
  ASSERT_TRUE(WriteFileAtomic(home + "/src/b.bin", std::string(1 << 20, 'b')).ok());
  // A pause of 24 days after each copy step: the halt always comes while the run copies.
  std::vector<std::string> args = {home + "/src", home + "/dst", "/JCP=2147483647"};
  std::string extraEnv;
  if (c.start == Start::Window) {
    // A display is named, so the window is made; it is drawn off screen.
    env.push_back("QT_QPA_PLATFORM=offscreen");
    extraEnv = "DISPLAY=:kv-none";
    args.push_back("/start");
  } else {
    args.push_back("/run");
  }
  pid = Spawn(args, extraEnv);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 6000 && !Copying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Copying()) << Stderr();
  ASSERT_EQ(TempJobFiles().size(), 1u) << Stderr();
  if (c.by == HaltBy::Sigterm) {
    ASSERT_TRUE(WaitUntilCatches(pid, SIGTERM, 120)) << Stderr();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
  } else {
    EXPECT_EQ(Run({"/halt"}), 0) << Stderr();
  }
  // Minutes of bound; the pause alone would take weeks.
  const int status = Wait(pid, 180);
  pid = -1;
  if (c.start == Start::CommandLine) {
    EXPECT_EQ(status, 5) << Stderr();
    EXPECT_NE(Stdout().find("angehalten"), std::string::npos) << Stdout();
  } else {
    EXPECT_GE(status, 0) << Stderr();
  }
  EXPECT_TRUE(TempJobFiles().empty()) << Stderr();
  // What the run copied before the halt is kept.
  EXPECT_TRUE(fs::exists(home + "/src/a.bin"));
}

void PrintTo(const TempHaltCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, TempJobFileHalt,
                         ::testing::Values(TempHaltCase{"SigtermCommandLine", Start::CommandLine, HaltBy::Sigterm},
                                           TempHaltCase{"HaltCopyCommandLine", Start::CommandLine, HaltBy::HaltCopy},
                                           TempHaltCase{"SigtermWindow", Start::Window, HaltBy::Sigterm},
                                           TempHaltCase{"HaltCopyWindow", Start::Window, HaltBy::HaltCopy}),
                         [](const ::testing::TestParamInfo<TempHaltCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv
