#pragma once
// The exit statuses of the program, as scripts and cron see them. The usage text and
// the README list them; a number once given keeps its meaning.
#include "jobs/state/RunState.h"

namespace kv {

enum class ExitStatus : int {
  Ok = 0,
  StartFailed = 1,        // the job file was not found (with a run switch) or cannot be created,
                          // or the user ended the program at a start-up or parameter error
  JobFileRefused = 2,     // the named file is no job file; a temporary job file was used
  CheckRefused = 3,       // "/check": another copy holds the job file
  RunErrors = 4,          // a run counted errors, or its protocol mail could not be sent
  RunHalted = 5,          // a run was halted or interrupted (halt, "/halt", a termination signal)
  NoWindowNoRun = 6,      // no display, and nothing was asked that runs without a window
  NoSuchSwitch = 7,       // an argument beginning with "-" is no switch of this program
};

inline int Code(ExitStatus s) { return static_cast<int>(s); }

// The status the process ends with: a start-up problem (app.ExitCode) first, then a
// halted run, then a run that counted errors.
int FinalExitStatus(const RunState& app);

}  // namespace kv
