// The entry of the data module: the data part, its operations and the engine's step
// over them, for one run context.
#include "tasks/data/DataFamily.h"
#include "tasks/data/DataService.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/scripts/DataOperations.h"

namespace kv {
namespace {

class LinkedDataFamily : public DataFamily {
 public:
  explicit LinkedDataFamily(RunContext& run) : tasks_(run), operations_(tasks_), step_(tasks_) {}
  DataTasks& Tasks() override { return tasks_; }
  DataOperations& Operations() override { return operations_; }
  DataStep& Step() override { return step_; }

 private:
  DataTasks tasks_;
  DataOperations operations_;
  DataService step_;
};

}  // namespace
}  // namespace kv

extern "C" __attribute__((visibility("default"))) kv::DataFamily* karveno_data_family(kv::RunContext& run) {
  return new kv::LinkedDataFamily(run);
}
