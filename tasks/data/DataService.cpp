#include "tasks/data/DataService.h"

#include "engine/services/RunContext.h"

namespace kv {

void DataService::RunDataPart(RunContext& run, DataPhase phase) {
  tasks_.Expand = [&run](std::string_view text) { return run.Expand(text); };
  tasks_.ExpandSealed = [&run](std::string_view text, SealedValues& seals) {
    return run.ExpandSealed(text, seals);
  };
  tasks_.JobDatenRun(phase);
}

void DataService::DisconnectAll(RunContext& run, DisconnectMode mode) {
  (void)run;
  tasks_.Connections().DisconnectAllWhenIdle(mode == DisconnectMode::EvenWhileQuerying);
}

}  // namespace kv
