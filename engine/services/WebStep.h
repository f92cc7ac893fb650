#pragma once
// The HTML part of a job and the program's self-update.
namespace kv {

class RunContext;

class WebStep {
 public:
  virtual ~WebStep() = default;
  // JobHtmlRun: query, download and export of the current job (phase 0).
  virtual void RunHtmlPart(RunContext& run, int phase) { (void)run, (void)phase; }
  // CheckAutoUpdate: before a run, the self-update of the option AXX.
  virtual void CheckSelfUpdate(RunContext& run) { (void)run; }
};

}  // namespace kv
