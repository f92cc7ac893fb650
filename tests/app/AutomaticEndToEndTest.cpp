// The automatic mode of the built program: "karveno JOBFILE /time" left running, with a
// job whose folder monitor watches its source; a new file in the source is copied to
// the target by the job that the monitor starts. The program runs in a home of its own
// without a display and is ended after at most 60 seconds.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

class AutomaticEndToEnd : public testing::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* d : {"quelle", "ziel"}) std::filesystem::create_directories(home + "/" + d);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    file = home + "/monitor.kvc";
  }
  void TearDown() override {
    if (pid > 0) Stop();
    ProgramRunTest::TearDown();
  }

  bool Running() {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return true;
    pid = -1;
    return false;
  }
  // Ends the program: a polite request first, then by force.
  void Stop() {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (!Running()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }

  std::string file;
  pid_t pid = -1;
};

TEST_F(AutomaticEndToEnd, AFolderMonitorStartsItsJobAndTheNewFileArrives) {
  const std::string src = home + "/quelle";
  const std::string dst = home + "/ziel";
  const std::string job =
      "[JobList]\r\n0Monitor=1\r\n\r\n"
      "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + dst +
      "\r\nSuchDatei_Text=*\r\noptFolderMon1_Checked=True\r\nOptFolderMonDoNew_Checked=True\r\n"
      "OptFolderMonDoChanged_Checked=True\r\nOptFolderMonFileName_Checked=True\r\noptFolderMonSize_Checked=True\r\n"
      "optFolderMonLastWriteTime_Checked=True\r\nOptFolderMonWait_Value=0\r\n\r\n"
      "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";
  ASSERT_TRUE(WriteFileAtomic(file, job));
  pid = Spawn({file, "/time"});
  ASSERT_GT(pid, 0);

  // New files go into the source until one of them arrives in the target (the monitor
  // starts a moment after the program; a file before that is not an event).
  const auto start = std::chrono::steady_clock::now();
  std::string arrived;
  for (int n = 0; arrived.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(55); ++n) {
    ASSERT_TRUE(Running()) << "the program ended: " << Stderr();
    if (n % 10 == 0) {
      const std::string name = "neu" + std::to_string(n / 10) + ".txt";
      ASSERT_TRUE(WriteFileAtomic(src + "/" + name, "Inhalt " + name + "\n"));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dst))
      if (entry.path().filename().string().rfind("neu", 0) == 0 && entry.is_regular_file()) {
        arrived = entry.path().string();
        break;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_FALSE(arrived.empty()) << "no file arrived in the target within 55 s; stderr: " << Stderr();
  std::string bytes;
  // The copy is complete when it carries the source's name (written to a temporary
  // name first and renamed).
  ASSERT_TRUE(ReadFileBytes(arrived, bytes));
  const std::string name = std::filesystem::path(arrived).filename().string();
  EXPECT_EQ(bytes, "Inhalt " + name + "\n");
  Stop();
}

}  // namespace
}  // namespace kv
