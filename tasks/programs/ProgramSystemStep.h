#pragma once
// The system command at the end of a run (log off, restart, shut down) and the system
// listing; the window adds closing the other copies.
#include "engine/services/SystemStep.h"

namespace kv {

class ProgramSystemStep : public SystemStep {
 public:
  // 1 log off, 2 restart, 3 shut down; a refused request is a line in the summary.
  void SystemCommand(RunContext& run, int command) override;
};

}  // namespace kv
