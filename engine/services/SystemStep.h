#pragma once
// What a run asks of the machine and the other running copies.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/StringList.h"

namespace kv {

class RunContext;

class SystemStep {
 public:
  virtual ~SystemStep() = default;
  // Fills the memo with the system-information listing.
  virtual void SystemInfo(RunContext& run, StringList& memo);
  // 1 log off, 2 restart, 3 shut down, carried out at the end of the run. Without a
  // system step the machine is not touched; a line in the summary says so.
  virtual void SystemCommand(RunContext& run, int command);
  // Asks every other running copy of the program to close; progress(count) is called
  // for each copy found. Answers how many were asked.
  virtual int CloseOtherCopies(RunContext& run, const std::function<void(int)>& progress) {
    (void)run, (void)progress;
    return 0;
  }
};

}  // namespace kv
