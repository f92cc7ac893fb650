#pragma once
// The data part of a job as the engine calls it.
#include "engine/services/DataStep.h"
#include "tasks/data/DataTasks.h"

namespace kv {

class DataService : public DataStep {
 public:
  explicit DataService(DataTasks& tasks) : tasks_(tasks) {}
  // JobDatenRun with the run's variable expansion.
  void RunDataPart(RunContext& run, DataPhase phase) override;
  // DataBaseDisconnectAll: EvenWhileQuerying is the forced close of the exit and of
  // the window's close; both wait for a running query to let go first.
  void DisconnectAll(RunContext& run, DisconnectMode mode) override;

 private:
  DataTasks& tasks_;
};

}  // namespace kv
