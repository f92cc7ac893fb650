#pragma once
// The run services of the program: what the engine asks of the parts above it. Until
// those parts exist only closing the other running copies is more than the engine's
// default.
#include "engine/RunServices.h"
#include "jobs/InstanceChannel.h"

namespace kv {

class AppRunServices : public RunServices {
 public:
  explicit AppRunServices(const InstanceChannel* own) : own_(own) {}
  int CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) override;

 private:
  const InstanceChannel* own_;
};

}  // namespace kv
