#include "foundation/ProcessRun.h"
#include "platform/Status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "foundation/FoundationLists.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

namespace kv {

std::string ShellExecErrorText = " ";

namespace {

const char* const kPrefix = "Linux-";

SpawnRequest RequestOf(const ProcessLine& line) {
  SpawnRequest r;
  r.program = line.program;
  r.args = line.args;
  r.env = line.env;
  return r;
}

}  // namespace

std::string ExitText(const ExitInfo& exit) {
  if (!exit.signaled) return "Status " + std::to_string(exit.code);
  const char* abbrev = ::sigabbrev_np(exit.signal);
  return "Signal " + std::to_string(exit.signal) + (abbrev ? std::string(" (SIG") + abbrev + ")" : std::string());
}

int RunProcessWait(const ProcessLine& line, long long seconds, EndAfterWait end, WaitReport* report) {
  WaitReport ignored;
  WaitReport& r = report ? *report : ignored;
  if (seconds < 0) seconds = 0;
  if (seconds > kMaxWaitSeconds) seconds = kMaxWaitSeconds;
  Result<ChildProcess> child = SpawnProcess(RequestOf(line));
  if (!child.ok()) {
    r.error = child.status().text;
    LastErrList.Add(std::string(kPrefix) + "createProcess : " + r.error);
    return kRunStartFailed;
  }
  Result<WaitResult> waited = child->WaitFor(seconds * 1000, [] { ProcessMessages(); });
  if (!waited.ok()) {
    r.error = waited.status().text;
    LastErrList.Add(std::string(kPrefix) + "createProcess : Wait_Failed " + r.error);
    child->Detach();
    return kRunStartFailed;
  }
  if (*waited == WaitResult::Ended) {
    r.exit = child->Exit();
    if (child->Exit().signaled) return kRunSignaled;
    return child->Exit().code == 0 ? kRunEnded : kRunExitStatus;
  }
  if (end == EndAfterWait::No) {
    child->Detach();  // runs on; reaped when it ends
    return kRunStillRunning;
  }
  if (child->EndGroup(kEndGraceMs) == GroupEnd::Ended) {
    r.exit = child->Exit();
    return kRunEndedByForce;
  }
  r.error = SystemErrorText(errno);
  LastErrList.Add(std::string(kPrefix) + "terminateProcess : " + r.error);
  child->Detach();
  return kRunEndFailed;
}

bool ShellExec(const ProcessLine& line) {
  SpawnRequest request = RequestOf(line);
  struct stat st {};
  const bool path = line.program.find('/') != std::string::npos;
  if (path && ::stat(line.program.c_str(), &st) == 0 &&
      (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ::access(line.program.c_str(), X_OK) != 0))) {
    request.program = "xdg-open";
    request.args = {line.program};
  }
  Result<ChildProcess> child = SpawnProcess(request);
  if (!child.ok()) {
    ShellExecErrorText = child.status().text;
    return true;
  }
  child->Detach();
  ShellExecErrorText.clear();
  ProcessMessages();
  return false;
}

}  // namespace kv

namespace kv {

Result<std::string> RunCapture(const ProcessLine& line, long long seconds, ExitInfo* exit) {
  std::string dir;
  if (Status s = UserPrivateTempDir(dir); !s.ok()) return s;
  std::string path = dir + "/capture-XXXXXX";
  UniqueFd fd(::mkstemp(path.data()));
  if (!fd) return Status::FromErrno(errno, path);
  SpawnRequest r = RequestOf(line);
  r.stdoutFile = path;
  Result<ChildProcess> child = SpawnProcess(r);
  if (!child.ok()) {
    (void)::unlink(path.c_str());  // nothing was written
    return child.status();
  }
  Result<WaitResult> waited = child->WaitFor(seconds * 1000, [] { ProcessMessages(); });
  if (!waited.ok() || *waited != WaitResult::Ended) {
    // The group is ended either way; a failed end leaves it to the reaper.
    (void)child->EndGroup(kEndGraceMs);
    (void)::unlink(path.c_str());
    return Status::Error(ETIMEDOUT, line.program + " nach " + std::to_string(seconds) + " Sekunden nicht beendet");
  }
  if (exit) *exit = child->Exit();
  std::string out;
  const Status read = ReadFileBytes(path, out);
  (void)::unlink(path.c_str());  // a private temporary file; nothing to keep
  if (!read.ok()) return read;
  return out;
}

}  // namespace kv
