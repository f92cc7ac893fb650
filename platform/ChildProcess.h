#pragma once
// Starting another program: always without a shell, from an argument vector, in a
// process group of its own so that a time-out can end the program together with every
// child it started. The one owner of a started child is a ChildProcess: it waits for
// it (a pidfd where the kernel has one), ends its group, and reaps it. A child that is
// not waited for is handed to a reaper, so that no ended child stays a zombie.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Result.h"
#include "platform/Status.h"
#include "platform/UniqueFd.h"

namespace kv {

struct SpawnRequest {
  std::string program;            // a path, or a name looked up on PATH
  std::vector<std::string> args;  // argv[1..]
  std::string workingDir;         // empty: the current folder
  // Output and errors go where ours go unless named here.
  std::string stdoutFile;  // empty: inherited
  std::string stderrFile;  // empty: inherited
  // Set in the child's environment, over what it inherits from this process.
  std::vector<std::pair<std::string, std::string>> env;
  // Standard input is /dev/null unless a descriptor of ours is named (the read end of a
  // pipe that hands the child a secret).
  int stdinFd = -1;
  // Left out of what the child inherits (a variable that would take a secret's place).
  std::vector<std::string> envRemoved = {};
};

// How a waited child ended.
struct ExitInfo {
  bool signaled = false;
  int code = 0;    // exit status when not signaled
  int signal = 0;  // the signal that ended it
  bool Success() const { return !signaled && code == 0; }
};

// Stopped: the wait's stop test answered true before the child ended.
enum class WaitResult { Ended, TimedOut, Stopped };

// What a wait does besides watching the child. The descriptor (the termination
// wake-up) ends a poll at once when it becomes readable, so a signal needs no slice to
// run out; stop is asked after every wake-up and every pump (a halt that came in with
// the window's events).
struct WaitWake {
  std::function<void()> pump;  // the window's events, about every 50 ms
  int fd = -1;
  std::function<bool()> stop;
};
enum class GroupEnd { Ended, EndFailed };

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && !reaped_; }

  // Waits up to timeoutMs (0: only tests). Ended: the child is reaped and Exit() tells
  // how it ended. Without a pump the wait sleeps in the poll until the child ends, the
  // descriptor wakes it or the time is up.
  Result<WaitResult> WaitFor(long long timeoutMs, const WaitWake& wake = {});
  // SIGTERM to the whole group, SIGKILL to what is left of it after graceMs, the
  // leader reaped. EndFailed
  // when the group could not be signalled.
  GroupEnd EndGroup(int graceMs);
  // The last EndGroup had to send SIGKILL: something of the group outlived the grace.
  bool Killed() const { return killed_; }
  // Gives the child to the reaper: it runs on, and is reaped when it ends.
  void Detach();

  const ExitInfo& Exit() const { return exit_; }

 private:
  bool TryReap();
  pid_t pid_ = -1;
  UniqueFd pidfd_;
  bool reaped_ = false;
  bool killed_ = false;
  ExitInfo exit_;
};

// Starts the program. Fails (errno's text) when it does not exist, is not executable
// or is a folder.
Result<ChildProcess> SpawnProcess(const SpawnRequest& request);

// The program as exec would find it: a name without "/" on PATH; empty when not found.
std::string FindOnPath(const std::string& name);

}  // namespace kv
