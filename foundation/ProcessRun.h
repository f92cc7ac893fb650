#pragma once
// Starting programs for the program lines of a job: with a wait and a time-out
// (RunProcessWait) or without waiting (ShellExec). Both take an argument vector; a
// line for the shell is the vector /bin/sh, "-c", line. Nothing here builds a command
// line from text.
#include <functional>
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
  // Left out of the environment it inherits, and its standard input when not /dev/null
  // (SpawnRequest).
  std::vector<std::string> envRemoved;
  int stdinFd = -1;
};

enum class EndAfterWait { No, Yes };

// How RunProcessWait ended. The old program runner knew the first five; the exit status
// of the program is read as well, so a program that fails is no success.
enum class RunWait {
  Ended,         // ended within the wait time with status 0
  StartFailed,   // could not be started, or the wait failed
  StillRunning,  // still running after the wait time (not ended)
  EndedByForce,  // ended with its process group after the wait time
  EndFailed,     // the forced end failed
  ExitStatus,    // ended within the wait time with a non-zero status
  Signaled,      // ended by a signal within the wait time
  Halted,        // ended with its process group by a halt during the wait
};

// The largest wait time in seconds (what the old wait call could take).
constexpr long long kMaxWaitSeconds = 2147483;
// Time between SIGTERM and SIGKILL when a program is ended after its wait time.
constexpr int kEndGraceMs = 2000;

// Starts the program and waits up to seconds (0: only tests whether it ended; the
// range is clamped to 0 .. kMaxWaitSeconds). The window's events are processed
// meanwhile. A failure leaves its line for the error list in the report.
//
// A halt that comes while the program runs (halted answers true, or a termination
// signal arrives) ends the wait at once: the group gets SIGTERM and, kEndGraceMs
// later, SIGKILL (Halted; EndFailed with report->halted when it could not be ended). A halt
// that was already in force when the program started does not end it: the programs
// that still run after a halt (after the job, after all jobs) are waited for as always.
struct WaitReport {
  ExitInfo exit;          // how the program ended (Ended, EndedByForce, ExitStatus, Signaled, Halted)
  std::string error;      // why it could not be started or ended (StartFailed, EndFailed)
  std::string errorLine;  // the same as a line of the error list ("Linux-createProcess : ...")
  bool halted = false;    // a halt ended the wait (Halted, EndFailed)
  bool killed = false;    // part of the group outlived SIGTERM and got SIGKILL (EndedByForce, Halted)
};
[[nodiscard]] RunWait RunProcessWait(const ProcessLine& line, long long seconds, EndAfterWait end, WaitReport* report = nullptr,
                   const std::function<bool()>& halted = {});

// Starts the program without waiting; it is reaped when it ends. A document or a
// folder (a path that exists but is no program) is opened through the desktop
// (xdg-open), as the shell opened it. Ok once started; why it could not be started.
[[nodiscard]] Status ShellExec(const ProcessLine& line);

// "Status 3" / "Signal 15 (SIGTERM)": how a program ended, for the log lines.
std::string ExitText(const ExitInfo& exit);

}  // namespace kv

namespace kv {

// Runs the program to its end (at most seconds, then its group is ended) and answers
// what it wrote to standard output (with Captured::OutputAndErrors its errors too, which
// otherwise go to ours); exit receives how it ended. Used for the tools whose answer is
// their output (systemctl) or whose refusal says why (mount.cifs). With a halt test, a
// halt that comes meanwhile ends the group as RunProcessWait does and answers ECANCELED.
enum class Captured { Output, OutputAndErrors };
Result<std::string> RunCapture(const ProcessLine& line, long long seconds, ExitInfo* exit = nullptr,
                               const std::function<bool()>& halted = {}, Captured captured = Captured::Output);

// While one lives, a RunCapture without a halt test of its own uses this one: a
// built-in command that waits for a tool (systemctl, mount.cifs, umount) ends on the
// run's halt. One owner at a time (the runner around a built-in command).
class CaptureHaltScope {
 public:
  explicit CaptureHaltScope(std::function<bool()> halted);
  ~CaptureHaltScope();
  CaptureHaltScope(const CaptureHaltScope&) = delete;
  CaptureHaltScope& operator=(const CaptureHaltScope&) = delete;

 private:
  std::function<bool()> previous_;
};

}  // namespace kv
