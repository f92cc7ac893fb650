#pragma once
// The run services of the program: the tasks' services (the run protocol and what
// joins it there) and closing the other running copies through the instance channel.
#include "jobs/InstanceChannel.h"
#include "tasks/TaskServices.h"

namespace kv {

class AppRunServices : public TaskServices {
 public:
  AppRunServices(AppState& app, const InstanceChannel* own) : TaskServices(app), own_(own) {}
  int CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) override;

 private:
  const InstanceChannel* own_;
};

}  // namespace kv
