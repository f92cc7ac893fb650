#pragma once
// The data part of a job: its database work and the connections it holds.
namespace kv {

class Engine;

enum class DisconnectMode { WhenIdle, EvenWhileQuerying };

class DataStep {
 public:
  virtual ~DataStep() = default;
  // JobDatenRun: phase 0 in an external-only job, 1 for a file import, 3 from a program
  // line "xDaten".
  virtual void RunDataPart(Engine& engine, int phase) { (void)engine, (void)phase; }
  // DataBaseDisconnectAll.
  virtual void DisconnectAll(Engine& engine, DisconnectMode mode) { (void)engine, (void)mode; }
};

}  // namespace kv
