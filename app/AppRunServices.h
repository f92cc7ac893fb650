#pragma once
// The run services of the program: the tasks' services (the run protocol and what
// joins it there), the data part, and closing the other running copies through the
// instance channel.
#include "jobs/lifecycle/InstanceChannel.h"
#include "tasks/TaskServices.h"
#include "tasks/data/DataService.h"

namespace kv {

// The system step of the window: closing the other copies through the instance channel.
class AppSystemStep : public SystemStep {
 public:
  explicit AppSystemStep(const InstanceChannel* own) : own_(own) {}
  int CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) override;

 private:
  const InstanceChannel* own_;
};

class AppRunServices : public TaskServices {
 public:
  AppRunServices(AppState& app, const InstanceChannel* own)
      : TaskServices(app), system_(own), data_(app), dataStep_(data_) {
    Services().System = &system_;
    Services().Data = &dataStep_;
  }

  // The data part: connections, SQL log, queries and the result grid of the data page.
  DataTasks& Data() { return data_; }

 private:
  AppSystemStep system_;
  DataTasks data_;
  DataService dataStep_;
};

}  // namespace kv
