#pragma once
// Starting programs for the program lines of a job: with a wait and a time-out
// (RunProcessWait) or without waiting (ShellExec). Both take an argument vector; a
// line for the shell is the vector /bin/sh, "-c", line. Nothing here builds a command
// line from text.
#include <string>
#include <utility>
#include <vector>

#include "platform/ChildProcess.h"

namespace kv {

struct ProcessLine {
  using Env = std::vector<std::pair<std::string, std::string>>;
  ProcessLine() = default;
  ProcessLine(std::string p, std::vector<std::string> a, Env e = {})
      : program(std::move(p)), args(std::move(a)), env(std::move(e)) {}
  std::string program;
  std::vector<std::string> args;
  // Set in the program's environment (the values a shell line refers to).
  Env env;
};

enum class EndAfterWait { No, Yes };

// Result codes of RunProcessWait. 0 to 4 as they always were; the exit status of the
// program is read as well, so a program that fails is no success (5, 6).
enum RunWaitCode : int {
  kRunEnded = 0,          // ended within the wait time with status 0
  kRunStartFailed = 1,    // could not be started, or the wait failed
  kRunStillRunning = 2,   // still running after the wait time (not ended)
  kRunEndedByForce = 3,   // ended with its process group after the wait time
  kRunEndFailed = 4,      // the forced end failed
  kRunExitStatus = 5,     // ended within the wait time with a non-zero status
  kRunSignaled = 6,       // ended by a signal within the wait time
};

// The largest wait time in seconds (what the old wait call could take).
constexpr long long kMaxWaitSeconds = 2147483;
// Time between SIGTERM and SIGKILL when a program is ended after its wait time.
constexpr int kEndGraceMs = 2000;

// Starts the program and waits up to seconds (0: only tests whether it ended; the
// range is clamped to 0 .. kMaxWaitSeconds). The window's events are processed
// meanwhile. Failures add a line to LastErrList.
struct WaitReport {
  ExitInfo exit;      // how the program ended (codes 0, 3, 5, 6)
  std::string error;  // why it could not be started or ended (codes 1, 4)
};
int RunProcessWait(const ProcessLine& line, long long seconds, EndAfterWait end, WaitReport* report = nullptr);

// Starts the program without waiting; it is reaped when it ends. A document or a
// folder (a path that exists but is no program) is opened through the desktop
// (xdg-open), as the shell opened it. False on success, true when it could not be
// started (ShellExecErrorText says why), as the old call answered.
bool ShellExec(const ProcessLine& line);
extern std::string ShellExecErrorText;

// "Status 3" / "Signal 15 (SIGTERM)": how a program ended, for the log lines.
std::string ExitText(const ExitInfo& exit);

}  // namespace kv

namespace kv {

// Runs the program to its end (at most seconds, then its group is ended) and answers
// what it wrote to standard output; exit receives how it ended. Used for the tools
// whose answer is their output (systemctl).
Result<std::string> RunCapture(const ProcessLine& line, long long seconds, ExitInfo* exit = nullptr);

}  // namespace kv
