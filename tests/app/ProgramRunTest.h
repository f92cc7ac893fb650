#pragma once
// The built program run as a user would, without a display, in a home of its own:
// a fresh folder with a private runtime folder "run", HOME, the XDG folders and TMPDIR
// inside it. Standard error of every run is appended to "stderr.txt" in the home,
// standard output to "stdout.txt"; the program starts in `cwd` when that is set.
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

namespace kv::test {

class ProgramRunTest : public ::testing::Test {
 protected:
  // Skips the test when the program is not built. A fixture that adds to this checks
  // IsSkipped() and HasFatalFailure() before it goes on.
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
    env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
           "XDG_RUNTIME_DIR=" + home + "/run", "TMPDIR=" + home, "PATH=/usr/bin:/bin"};
  }
  void TearDown() override {
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  // The program followed by the arguments.
  std::vector<std::string> CommandLine(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // The null-ended pointer list of an exec call, into the strings (which must outlive it).
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
  }
  // Starts the program with the arguments and env (plus extraEnv when given); -1 when
  // it could not be started.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& extraEnv = {}) {
    std::vector<std::string> all = CommandLine(args);
    std::vector<char*> argv = Pointers(all);
    std::vector<std::string> e = env;
    if (!extraEnv.empty()) e.push_back(extraEnv);
    std::vector<char*> envp = Pointers(e);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = home + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string out = home + "/stdout.txt";
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
  }
  // The exit status (128 for a signal), or -1 when the program did not end in time (it
  // is then killed).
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
  // Runs the program to its end: Wait's answer, -2 when it could not be started.
  int Run(const std::vector<std::string>& args, const std::string& extraEnv = {}) {
    const pid_t pid = Spawn(args, extraEnv);
    return pid < 0 ? -2 : Wait(pid);
  }
  // The process has a handler for the signal (its SigCgt mask in /proc): the moment from
  // which the signal runs the program's own closing sequence.
  static bool CatchesSignal(pid_t pid, int sig) {
    const std::string status = Read("/proc/" + std::to_string(pid) + "/status");
    const auto at = status.find("SigCgt:");
    if (at == std::string::npos) return false;
    const unsigned long long mask = std::strtoull(status.c_str() + at + 7, nullptr, 16);
    return (mask >> (sig - 1)) & 1u;
  }
  // Waits up to `seconds` for the handler; false when it never came.
  static bool WaitUntilCatches(pid_t pid, int sig, int seconds = 60) {
    const auto start = std::chrono::steady_clock::now();
    while (!CatchesSignal(pid, sig)) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  std::string Stderr() const { return Read(home + "/stderr.txt"); }
  // Waits up to `seconds` for the text on standard error; false when it never came.
  bool WaitForStderr(const std::string& text, int seconds = 60) const {
    const auto start = std::chrono::steady_clock::now();
    while (Stderr().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // A job file with one active job that copies src to dst, started by a folder monitor
  // on src: without a window the automatic mode then waits until it is ended.
  static std::string MonitorJobFile(const std::string& src, const std::string& dst) {
    return "[JobList]\r\n0Monitor=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src +
           "\r\nZielPfad_Text=" + dst +
           "\r\nSuchDatei_Text=*\r\noptFolderMon1_Checked=True\r\nOptFolderMonDoNew_Checked=True\r\n"
           "OptFolderMonFileName_Checked=True\r\n\r\n[common]\r\nFormVersion=0\r\n\r\n";
  }
  // The line the automatic mode prints once it waits.
  static constexpr const char* kWaitingLine = "Automatik wartet auf: ";
  std::string Stdout() const { return Read(home + "/stdout.txt"); }
  // Files written anywhere below the home whose names end with the suffix (the
  // protocol files of a run).
  std::vector<std::string> Protocols(const std::string& suffix) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home)) {
      const std::string n = e.path().filename().string();
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(e.path().string());
    }
    return out;
  }
  static std::string Read(const std::string& path) {
    std::string s;
    (void)ReadFileBytes(path, s);
    return s;
  }

  std::string program, home, cwd;
  std::vector<std::string> env;
};

}  // namespace kv::test
