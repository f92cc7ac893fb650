// Runs the built program as a user would, without a display, in a home of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "jobs/InstanceLock.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"

extern char** environ;

namespace kv {
namespace {

class ProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KV_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "KV_BINARY_DIR not set";
    program = std::string(bin) + "/app/karveno";
    if (!FileExists(program)) GTEST_SKIP() << program << " not built";
    char tmpl[] = "/tmp/kv-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    home = tmpl;
    std::filesystem::create_directories(home + "/run");
    ::chmod((home + "/run").c_str(), 0700);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    oldRuntime = old ? old : "";
    hadRuntime = old != nullptr;
    // The test computes the program's lock paths with the program's runtime folder.
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
           "XDG_RUNTIME_DIR=" + home + "/run", "TMPDIR=" + home, "PATH=/usr/bin:/bin"};
    file = home + "/jobs.kvc";
  }
  void TearDown() override {
    if (home.empty()) return;
    if (hadRuntime) ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(home);
  }

  // Starts the program with the arguments; stderr goes to a file in the home.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& extraEnv = {}) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> e = env;
    if (!extraEnv.empty()) e.push_back(extraEnv);
    std::vector<char*> envp;
    for (std::string& v : e) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = home + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
  }
  // The exit status, or -1 when the program did not end in time (it is then killed).
  static int Wait(pid_t pid, int seconds = 60) {
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  int Run(const std::vector<std::string>& args, const std::string& extraEnv = {}) {
    const pid_t pid = Spawn(args, extraEnv);
    return pid < 0 ? -2 : Wait(pid);
  }
  std::string Stderr() {
    std::string s;
    (void)ReadFileBytes(home + "/stderr.txt", s);
    return s;
  }
  static std::string Read(const std::string& path) {
    std::string s;
    (void)ReadFileBytes(path, s);
    return s;
  }
  // True once another process holds the job file's "/check" lock.
  bool LockHeldElsewhere() {
    const int fd = ::open(InstanceLockPath(file).c_str(), O_RDWR);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }

  std::string program, home, file, oldRuntime;
  bool hadRuntime = false;
  std::vector<std::string> env;
};

TEST_F(ProgramEndToEnd, SwitchesAreSavedAndStopEndsTheProgram) {
  ASSERT_EQ(Run({file, "/XFS=5", "/Q=/tmp/a", "/Z=/tmp/b", "/stop"}), 0) << Stderr();
  const IniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("job0", "diffSekunden_Value", 0), 5);
  EXPECT_EQ(ini.ReadString("job0", "SuchPfad_Text", ""), "/tmp/a");
  EXPECT_EQ(ini.ReadString("job0", "ZielPfad_Text", ""), "/tmp/b");
  // The same from the environment variable.
  ASSERT_EQ(Run({file}, "karveno=/XFS=8 /Z=/srv/start/stop /stop"), 0) << Stderr();
  EXPECT_EQ(IniFile(file).ReadInteger("job0", "diffSekunden_Value", 0), 8);
  EXPECT_EQ(IniFile(file).ReadString("job0", "ZielPfad_Text", ""), "/srv/start/stop");
}

TEST_F(ProgramEndToEnd, JobFileThatCannotBeMadeEndsWithAnError) {
  ASSERT_TRUE(WriteFileAtomic(home + "/plain", "x"));
  EXPECT_EQ(Run({home + "/plain/sub/jobs.kvc", "/stop"}), 1);
  EXPECT_NE(Stderr().find("Die erforderliche INI Datei"), std::string::npos) << Stderr();
}

TEST_F(ProgramEndToEnd, ForeignFileIsLeftAloneAndReported) {
  const std::string foreign = home + "/bild.kvc";
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  ASSERT_TRUE(WriteFileAtomic(foreign, bytes));
  EXPECT_EQ(Run({foreign, "/XFS=5", "/stop"}), 2);
  EXPECT_EQ(Read(foreign), bytes);
  EXPECT_NE(Stderr().find("keine Textdatei"), std::string::npos) << Stderr();
}

TEST_F(ProgramEndToEnd, TemporaryJobFileOfTheTwoArgumentFormIsDeleted) {
  std::filesystem::create_directories(home + "/src");
  ASSERT_EQ(Run({home + "/src", home + "/dst", "/stop"}), 0) << Stderr();
  for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/run"))
    EXPECT_NE(e.path().extension(), ".TMP") << e.path();
}

TEST_F(ProgramEndToEnd, SecondCopyWithCheckDoesNothingAndHaltClosesTheFirst) {
  ASSERT_EQ(Run({file, "/stop"}), 0);
  const pid_t first = Spawn({file, "/check"});
  ASSERT_GT(first, 0);
  for (int i = 0; i < 400 && !LockHeldElsewhere(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(LockHeldElsewhere()) << Stderr();
  const std::string before = Read(file);
  EXPECT_EQ(Run({file, "/check", "/XFS=9", "/run"}), 3);
  EXPECT_EQ(Read(file), before);
  EXPECT_NE(Stderr().find("/check"), std::string::npos);
  // "/halt" closes every other copy, then itself.
  EXPECT_EQ(Run({"/halt"}), 0) << Stderr();
  EXPECT_EQ(Wait(first, 30), 0);
}

TEST_F(ProgramEndToEnd, TerminationSignalRunsTheClosingSequence) {
  std::filesystem::create_directories(home + "/src");
  const pid_t pid = Spawn({home + "/src", home + "/dst"});
  ASSERT_GT(pid, 0);
  // The two-argument form made its temporary job file once the window is up.
  auto tempJobFiles = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home + "/run"))
      if (e.path().extension() == ".TMP") ++n;
    return n;
  };
  for (int i = 0; i < 400 && tempJobFiles() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GT(tempJobFiles(), 0) << Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 30), 0) << Stderr();
  EXPECT_EQ(tempJobFiles(), 0);
}

}  // namespace
}  // namespace kv
