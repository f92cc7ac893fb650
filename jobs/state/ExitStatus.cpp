/*
 * Reduces the run results to one exit status; halted with errors gives 5, not 4.
 */
#include "jobs/state/ExitStatus.h"

namespace kv {

int FinalExitStatus(const RunState& app) {
  if (app.ExitCode != 0) return app.ExitCode;
  if (app.AnyRunHalted) return Code(ExitStatus::RunHalted);
  if (app.AnyRunWithErrors) return Code(ExitStatus::RunErrors);
  return Code(ExitStatus::Ok);
}

}  // namespace kv
