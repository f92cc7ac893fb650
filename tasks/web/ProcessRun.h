#pragma once
// Running a program and waiting for it with a time-out, and the program's restart.
#include <string>
#include <vector>

#include "platform/Status.h"

namespace kv {

struct ProcessWaitResult {
  // 0 ended in time, 1 could not be started (or the wait failed), 3 time-out and ended,
  // 4 time-out and it could not be ended.
  int result = 1;
  int exitStatus = -1;  // the program's exit status when it ended in time (128 + signal)
  int error = 0;        // errno of a failed start
};

// Starts argv[0] with argv (no shell) in a process group of its own and waits up to
// timeoutSeconds while pending messages keep running; when the time runs out the group
// is ended (SIGTERM, SIGKILL after two seconds).
ProcessWaitResult RunProcessWait(const std::vector<std::string>& argv, int timeoutSeconds);

// Starts the running program again with its own arguments; the caller then ends this
// instance.
Status RestartProgram();

}  // namespace kv
