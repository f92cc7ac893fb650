#pragma once
// The data family, made when it is first used: by a job's data part, or by the window,
// whose data page works on it. A run that has no data part never loads the module of
// the family and its client libraries.
#include <memory>

#include "platform/PartModule.h"
#include "platform/Result.h"
#include "tasks/data/DataFamily.h"

namespace kv {

// The module of the data family. The window loads it before itself (its data page calls
// the family's code), so the module shares its symbols.
PartModule& DataModule();

class DataFamilyLoader : public DataStep {
 public:
  DataFamilyLoader() = default;
  ~DataFamilyLoader() override;

  // The run the family serves (the engine the services are attached to); the family
  // keeps it, so Release ends the family before the run ends.
  void AttachTo(RunContext& run) { run_ = &run; }
  void Release();

  // The family, made now if it is not yet; the error line when its module cannot be
  // loaded. Misuse before AttachTo.
  [[nodiscard]] Result<DataFamily*> Family();
  // The family that must be there: the window's, whose module loaded the family's
  // before it. Misuse elsewhere.
  DataFamily& Loaded();

  // The data part of a job: the family is loaded for it; a missing module is an error of
  // the run, counted as a data error.
  void RunDataPart(RunContext& run, DataPhase phase) override;
  // Only a family that was made holds connections.
  void DisconnectAll(RunContext& run, DisconnectMode mode) override;

 private:
  RunContext* run_ = nullptr;
  std::unique_ptr<DataFamily> family_;
};

}  // namespace kv
