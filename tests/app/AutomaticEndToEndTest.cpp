// The automatic mode of the built program: "karveno JOBFILE /time" left running, with a
// job whose folder monitor watches its source; a new file in the source is copied to
// the target by the job that the monitor starts. The program runs in a home of its own
// without a display and is ended after at most 60 seconds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileIo.h"

extern char** environ;

namespace kv {
namespace {

class AutomaticEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KV_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "KV_BINARY_DIR not set";
    program = std::string(bin) + "/app/karveno";
    if (!FileExists(program)) GTEST_SKIP() << program << " not built";
    char tmpl[] = "/tmp/kv-auto-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    home = tmpl;
    for (const char* d : {"run", "quelle", "ziel"}) std::filesystem::create_directories(home + "/" + d);
    ::chmod((home + "/run").c_str(), 0700);
    file = home + "/monitor.kvc";
  }
  void TearDown() override {
    if (pid > 0) Stop();
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"HOME=" + home,
                                    "XDG_DATA_HOME=" + home + "/data",
                                    "XDG_CONFIG_HOME=" + home + "/config",
                                    "XDG_RUNTIME_DIR=" + home + "/run",
                                    "TMPDIR=" + home,
                                    "QT_QPA_PLATFORM=offscreen",
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = home + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int rc = posix_spawn(&child, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? child : -1;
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
  std::string Stderr() {
    std::string s;
    (void)ReadFileBytes(home + "/stderr.txt", s);
    return s;
  }

  std::string program, home, file;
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
