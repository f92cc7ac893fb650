#pragma once
// The data part of a job: its database work and the connections it holds.
#include <string>

namespace kv {

class RunContext;

enum class DisconnectMode { WhenIdle, EvenWhileQuerying };

class DataStep {
 public:
  virtual ~DataStep() = default;
  // JobDatenRun: phase 0 in an external-only job, 1 for a file import, 3 from a program
  // line "xDaten".
  virtual void RunDataPart(RunContext& run, int phase) { (void)run, (void)phase; }
  // The file import of a copied file: the import reads its file from its own options
  // (folder and name), which change with every file; a source without a name imports
  // nothing.
  void ImportFile(RunContext& run, const std::string& source);
  // DataBaseDisconnectAll.
  virtual void DisconnectAll(RunContext& run, DisconnectMode mode) { (void)run, (void)mode; }
};

}  // namespace kv
