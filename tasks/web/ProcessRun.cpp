/*
 * Starts programs with posix_spawn, either waiting for them under a time limit or leaving them to
 * run on. The waiting path polls the child, and after the limit signals its whole process group in
 * two stages, polling again after each. The restart path rebuilds the argument list from /proc and
 * returns as soon as the new process is started. Both share one spawn helper, which decides
 * whether the child leads its own group.
 */
#include "tasks/web/ProcessRun.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

extern char** environ;

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for pid until the deadline; true when it ended (status filled).
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& status, bool pump) {
  // The child is polled before the deadline is tested, so even a limit of 0 seconds looks once. An
  // end is noticed up to about 50 ms late.
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return true;  // nothing left to wait for
    if (Clock::now() >= deadline) return false;
    if (pump) ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Status Spawn(const std::vector<std::string>& argv, pid_t& pid, bool ownGroup) {
  if (argv.empty()) return Status::Error(EINVAL, "Kein Programm angegeben");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument array must end with a null pointer; its other entries point into argv, which
  // outlives the call.
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's pid its group id, which is what lets the caller signal -pid and
    // reach the child's own children as well.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  const int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so rc is used and not errno.
  if (rc != 0) return Status::FromErrno(rc, argv[0]);
  return Status::Ok();
}

}  // namespace

ProcessWaitResult RunProcessWait(const std::vector<std::string>& argv, int timeoutSeconds) {
  ProcessWaitResult out;
  pid_t pid = -1;
  if (Status st = Spawn(argv, pid, true); !st.ok()) {
    out.error = st.code;
    return out;
  }
  int status = 0;
  if (WaitUntil(pid, Clock::now() + std::chrono::seconds(timeoutSeconds), status, true)) {
    out.result = 0;
    // A child ended by signal 9 reports 137, that is 128 + 9.
    out.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
  }
  ::kill(-pid, SIGTERM);
  // Messages are not pumped in the two grace periods, which add at most about four seconds to the
  // limit.
  if (!WaitUntil(pid, Clock::now() + std::chrono::seconds(2), status, false)) {
    ::kill(-pid, SIGKILL);
    if (!WaitUntil(pid, Clock::now() + std::chrono::seconds(2), status, false)) {
      out.result = 4;
      return out;
    }
  }
  out.result = 3;
  return out;
}

Status RestartProgram() {
  std::string cmdline;
  if (Status st = ReadFileBytes("/proc/self/cmdline", cmdline); !st.ok()) return st;
  std::vector<std::string> argv = {ExecutablePath()};
  // The first entry is the name the program was started under; its own path replaces it.
  std::size_t pos = cmdline.find('\0');
  // Entries are separated by NUL, and the bound stops at the final one: "kv\0-a\0\0" gives "-a"
  // and an empty argument, which is kept.
  while (pos != std::string::npos && pos + 1 < cmdline.size()) {
    const std::size_t next = cmdline.find('\0', pos + 1);
    argv.push_back(cmdline.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    pos = next;
  }
  pid_t pid = -1;
  return Spawn(argv, pid, false);
}

}  // namespace kv
