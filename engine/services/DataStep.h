#pragma once
// The data part of a job: its database work and the connections it holds.
#include <string>

namespace kv {

class RunContext;

enum class DisconnectMode { WhenIdle, EvenWhileQuerying };

// When the data part is asked to run: at job level (a job of program lines only), for a
// file import, or from a program line "xDaten". The numbers are those of its memo line.
enum class DataPhase { JobLevel = 0, PerFile = 1, OnDemand = 3 };

class DataStep {
 public:
  virtual ~DataStep() = default;
  // JobDatenRun in the phase.
  virtual void RunDataPart(RunContext& run, DataPhase phase) { (void)run, (void)phase; }
  // The file import of a copied file: the import reads its file from its own options
  // (folder and name), which change with every file; a source without a name imports
  // nothing.
  void ImportFile(RunContext& run, const std::string& source);
  // DataBaseDisconnectAll.
  virtual void DisconnectAll(RunContext& run, DisconnectMode mode) { (void)run, (void)mode; }
};

}  // namespace kv
