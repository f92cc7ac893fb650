#include "tasks/data/DataService.h"

#include "engine/services/RunContext.h"

namespace kv {

void DataService::RunDataPart(RunContext& engine, int phase) {
  tasks_.Expand = [&engine](std::string_view text) { return engine.Expand(text); };
  tasks_.ExpandSealed = [&engine](std::string_view text, SealedValues& seals) {
    return engine.ExpandSealed(text, seals);
  };
  tasks_.JobDatenRun(phase);
}

void DataService::DisconnectAll(RunContext& engine, DisconnectMode mode) {
  (void)engine;
  tasks_.Connections().DisconnectAllWhenIdle(mode == DisconnectMode::EvenWhileQuerying);
}

}  // namespace kv
