#pragma once
// The Sync tab's file list: what a test run would do with each file.
#include <cstdint>
#include <string>

namespace kv {

class RunContext;

// One row of the list. The "source" fields always describe the source tree, the
// "target" fields the target tree. Sizes are KB of 1000 bytes as currency values.
struct SyncRow {
  enum Todo { CopyToTarget = 0, CopyToSource = 1, DeleteTarget = 2 };
  bool Marked = true;
  int Todo = CopyToTarget;
  std::string SourceFolder, TargetFolder, Name;
  std::string SourceDate, TargetDate;
  std::int64_t SourceSize = 0, TargetSize = 0;
};

class SyncListSink {
 public:
  virtual ~SyncListSink() = default;
  // Cleared at every run entry; rows are added by test runs.
  virtual void SyncListClear(RunContext& run) { (void)run; }
  virtual void SyncListAdd(RunContext& run, const SyncRow& row) { (void)run, (void)row; }
};

}  // namespace kv
