/*
 * Starts programs from an argument vector and either waits for them, lets them run on or collects
 * their output. Each entry point turns its ProcessLine into a SpawnRequest and hands it to
 * SpawnProcess. The two waiting ones first build a wake-up that keeps the window's events going
 * and may carry a halt test, then map the result of WaitFor to their own answer. A child that is
 * not seen to its end is detached or has its process group ended. The captures share one halt test
 * per program, which a scope object sets and puts back.
 */
#include "foundation/ProcessRun.h"
#include "platform/Status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Termination.h"

namespace kv {

namespace {

const char* const kPrefix = "Linux-";

// The wake-up of a program's wait: the window's events, the termination signal's
// descriptor and the halt test, unless a halt was in force already (then nothing but
// the program's end or its time ends the wait).
WaitWake WakeOf(const std::function<bool()>& halted) {
  // With an empty halt test only the event pump is set, so neither the termination descriptor nor
  // a stop test can end the wait. The stop function holds its own copy of the test, so it stays
  // valid if the caller's function changes meanwhile.
  WaitWake wake;
  wake.pump = [] { ProcessMessages(); };
  if (!halted) return wake;
  auto stop = [halted] { return TerminationRequested() || halted(); };
  if (stop()) return wake;
  wake.fd = TerminationWakeFd();
  wake.stop = std::move(stop);
  return wake;
}

// Leaves the output files unset; RunCapture adds them to the request afterwards.
SpawnRequest RequestOf(const ProcessLine& line) {
  SpawnRequest r;
  r.program = line.program;
  r.args = line.args;
  r.env = line.env;
  r.envRemoved = line.envRemoved;
  r.stdinFd = line.stdinFd;
  return r;
}

}  // namespace

std::string ExitText(const ExitInfo& exit) {
  if (!exit.signaled) return "Status " + std::to_string(exit.code);
  // The abbreviation comes without "SIG" and is null for an unknown signal number, which then
  // stands alone.
  const char* abbrev = ::sigabbrev_np(exit.signal);
  return "Signal " + std::to_string(exit.signal) + (abbrev ? std::string(" (SIG") + abbrev + ")" : std::string());
}

RunWait RunProcessWait(const ProcessLine& line, long long seconds, EndAfterWait end, WaitReport* report,
                   const std::function<bool()>& halted) {
  WaitReport ignored;
  WaitReport& r = report ? *report : ignored;
  // For example -5 becomes 0 and 3000000 becomes 2147483, which makes 2147483000 milliseconds,
  // still within a 32-bit int.
  if (seconds < 0) seconds = 0;
  if (seconds > kMaxWaitSeconds) seconds = kMaxWaitSeconds;
  // Whether a halt is in force is settled before the start: one that comes while the
  // program starts up belongs to its wait.
  const WaitWake wake = WakeOf(halted);
  Result<ChildProcess> child = SpawnProcess(RequestOf(line));
  if (!child.ok()) {
    r.error = child.status().text;
    r.errorLine = std::string(kPrefix) + "createProcess : " + r.error;
    return RunWait::StartFailed;
  }
  Result<WaitResult> waited = child->WaitFor(seconds * 1000, wake);
  if (!waited.ok()) {
    r.error = waited.status().text;
    r.errorLine = std::string(kPrefix) + "createProcess : Wait_Failed " + r.error;
    // The program did start here: StartFailed also covers a failed wait, and the child is given up
    // without being ended.
    child->Detach();
    return RunWait::StartFailed;
  }
  if (*waited == WaitResult::Stopped) {
    // Set before the group is ended, so that an EndFailed answer also shows that a halt was the
    // cause.
    r.halted = true;
    if (child->EndGroup(kEndGraceMs) == GroupEnd::Ended) {
      r.exit = child->Exit();
      r.killed = child->Killed();
      return RunWait::Halted;
    }
    r.error = SystemErrorText(errno);
    r.errorLine = std::string(kPrefix) + "terminateProcess : " + r.error;
    child->Detach();
    return RunWait::EndFailed;
  }
  if (*waited == WaitResult::Ended) {
    r.exit = child->Exit();
    // The signal is tested first, so that a killed program is never judged by its exit code.
    if (child->Exit().signaled) return RunWait::Signaled;
    return child->Exit().code == 0 ? RunWait::Ended : RunWait::ExitStatus;
  }
  if (end == EndAfterWait::No) {
    child->Detach();  // runs on; reaped when it ends
    return RunWait::StillRunning;
  }
  if (child->EndGroup(kEndGraceMs) == GroupEnd::Ended) {
    r.exit = child->Exit();
    r.killed = child->Killed();
    return RunWait::EndedByForce;
  }
  r.error = SystemErrorText(errno);
  r.errorLine = std::string(kPrefix) + "terminateProcess : " + r.error;
  child->Detach();
  return RunWait::EndFailed;
}

Status ShellExec(const ProcessLine& line) {
  SpawnRequest request = RequestOf(line);
  struct stat st {};
  const bool path = line.program.find('/') != std::string::npos;
  // A folder or a regular file without execute permission, such as "/tmp/a.pdf", becomes the only
  // argument of xdg-open, and the line's own arguments are dropped. A name without "/" or a path
  // that does not exist goes to SpawnProcess unchanged.
  if (path && ::stat(line.program.c_str(), &st) == 0 &&
      (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ::access(line.program.c_str(), X_OK) != 0))) {
    request.program = "xdg-open";
    request.args = {line.program};
  }
  Result<ChildProcess> child = SpawnProcess(request);
  if (!child.ok()) return child.status();
  child->Detach();
  ProcessMessages();
  return Status::Ok();
}

}  // namespace kv

namespace kv {

namespace {
std::function<bool()> g_captureHalt;  // GUI thread only, like every run
}  // namespace

// Keeps the former test and the destructor puts it back, so nested scopes must end in reverse
// order.
CaptureHaltScope::CaptureHaltScope(std::function<bool()> halted) : previous_(std::move(g_captureHalt)) {
  g_captureHalt = std::move(halted);
}

CaptureHaltScope::~CaptureHaltScope() { g_captureHalt = std::move(previous_); }

Result<std::string> RunCapture(const ProcessLine& line, long long seconds, ExitInfo* exit,
                               const std::function<bool()>& ownHalt, Captured captured) {
  const std::function<bool()>& halted = ownHalt ? ownHalt : g_captureHalt;
  std::string dir;
  if (Status s = UserPrivateTempDir(dir); !s.ok()) return s;
  // Each stream into a private temporary file of its own, read and removed at the end.
  std::vector<std::string> files;
  std::vector<UniqueFd> held;
  auto removeFiles = [&files] {
    for (const std::string& f : files) (void)::unlink(f.c_str());  // private; nothing to keep
  };
  const int streams = captured == Captured::OutputAndErrors ? 2 : 1;
  for (int i = 0; i < streams; ++i) {
    std::string path = dir + "/capture-XXXXXX";
    // mkstemp writes the final name over the X's in path, so each pass needs a fresh template.
    UniqueFd fd(::mkstemp(path.data()));
    if (!fd) {
      // The status is built before the clean-up, because unlink may change errno.
      const Status failed = Status::FromErrno(errno, path);
      removeFiles();
      return failed;
    }
    files.push_back(std::move(path));
    held.push_back(std::move(fd));
  }
  SpawnRequest r = RequestOf(line);
  r.stdoutFile = files[0];
  if (streams == 2) r.stderrFile = files[1];
  const WaitWake wake = WakeOf(halted);
  Result<ChildProcess> child = SpawnProcess(r);
  if (!child.ok()) {
    removeFiles();  // nothing was written
    return child.status();
  }
  Result<WaitResult> waited = child->WaitFor(seconds * 1000, wake);
  if (!waited.ok() || *waited != WaitResult::Ended) {
    // The group is ended either way; a failed end leaves it to the reaper.
    (void)child->EndGroup(kEndGraceMs);
    removeFiles();
    if (waited.ok() && *waited == WaitResult::Stopped)
      return Status::Error(ECANCELED, line.program + " beim Anhalten beendet");
    return Status::Error(ETIMEDOUT, line.program + " nach " + std::to_string(seconds) + " Sekunden nicht beendet");
  }
  // Written only when the program ended by itself. A non-zero status still answers the output, so
  // the caller must look at exit to notice a failure.
  if (exit) *exit = child->Exit();
  std::string out;
  for (const std::string& f : files) {
    std::string part;
    const Status read = ReadFileBytes(f, part);
    if (!read.ok()) {
      removeFiles();
      return read;
    }
    // Output comes first, then errors, each starting on its own line: "abc" and "err" give "abc",
    // a line break and "err", while "abc" already ending in a line break gets no second one.
    if (!out.empty() && !part.empty() && out.back() != '\n') out += '\n';
    out += part;
  }
  removeFiles();
  return out;
}

}  // namespace kv
