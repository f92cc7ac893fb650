/*
 * Passes the engine's data step on to the DataTasks it wraps, with the run's variable expansion
 * set first.
 */
#include "tasks/data/DataService.h"

#include "engine/services/RunContext.h"

namespace kv {

void DataService::RunDataPart(RunContext& run, DataPhase phase) {
  // Set anew at each call and before JobDatenRun, which already expands texts; the lambdas hold
  // the run by reference.
  tasks_.Expand = [&run](std::string_view text) { return run.Expand(text); };
  tasks_.ExpandPieces = [&run](std::string_view text) { return run.ExpandPieces(text); };
  tasks_.JobDatenRun(phase);
}

void DataService::DisconnectAll(RunContext& run, DisconnectMode mode) {
  (void)run;
  tasks_.Connections().DisconnectAllWhenIdle(mode == DisconnectMode::EvenWhileQuerying);
}

}  // namespace kv
