#pragma once
// The run services of the program: the tasks' services (the run protocol and what
// joins it there) and closing the other running copies through the instance channel.
#include "jobs/lifecycle/InstanceChannel.h"
#include "tasks/TaskServices.h"
#include "tasks/programs/ProgramSystemStep.h"

namespace kv {

// The system step of the window: the program family's, and closing the other copies
// through the instance channel.
class AppSystemStep : public ProgramSystemStep {
 public:
  explicit AppSystemStep(const InstanceChannel* own) : own_(own) {}
  int CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) override;

 private:
  const InstanceChannel* own_;
};

class AppRunServices : public TaskServices {
 public:
  AppRunServices(AppState& app, const InstanceChannel* own) : TaskServices(app), system_(own) {
    Services().System = &system_;
  }

 private:
  AppSystemStep system_;
};

}  // namespace kv
