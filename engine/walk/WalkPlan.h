#pragma once
// How one walk reads ahead, copies ahead and makes its copies final: a plain value the
// engine plans once per pass (Engine::PlanWalk) and gives the scan before it walks
// (TFileScan::Plan). The scan only reads it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/walk/CopyAhead.h"
#include "engine/walk/ReadAhead.h"
#include "engine/walk/WalkEntry.h"

namespace kv {

enum class WalkReadAhead { Off, On };
// Which folders' files may be copied ahead: only those of the folder the walk is in (the
// job decides for each folder when the walk enters it), or also those of the folders read
// ahead after it (the job decides the same for every folder).
enum class CopyAheadReach { CurrentFolder, FoldersAhead };

// The sizes of the batches and the worker pools. No pass decides them: a plan keeps those
// of the plan before it (benches and tests change them).
struct WalkLimits {
  int CommitBatchFiles = 1000;                  // a batch is full at this many copies
  std::int64_t CommitBatchBytes = 256LL << 20;  // or at this many bytes
  int ReadAheadThreads = 0;                     // 0: min(4, usable processors, platform/Cpus.h)
  int CopyAheadThreads = 0;                     // 0: min(3, usable processors)
};

struct WalkPlan {
  // ---- copies made final in batches ---------------------------------------------
  // Copies may leave their finished files under their temporary names and rename them
  // over their targets in batches: CommitCopies flushes the file systems of a batch
  // once and then renames each file, so a crash still never leaves an incomplete file
  // under a target's name, at the cost of one flush per batch instead of one per file.
  // For passes in which nothing reads a written target again before CommitCopies.
  bool DeferCommit = false;

  // ---- folders read ahead (ReadAhead.h) -----------------------------------------
  // Folders read ahead by worker threads (only for a walk of subfolders). For walks of
  // trees that nothing but the walk's own events changes in folders not yet entered.
  WalkReadAhead ReadAhead = WalkReadAhead::Off;
  // Whether the records of the walk carry the stored attribute bits (WalkEntry.h).
  StoredAttributes SourceStored = StoredAttributes::Read;
  // With ReadAhead: the target folder of a walked folder (both with trailing "/"), whose
  // files the workers read as well (TFileScan::TargetRecords); empty for none. Runs on
  // the workers.
  std::function<std::string(const std::string& folder)> TargetFolderOf;
  StoredAttributes TargetStored = StoredAttributes::Read;
  // Records for the comparisons of a copy, names where a pass only asks what is there.
  TargetReads TargetReading = TargetReads::Records;

  // ---- copies made ahead (CopyAhead.h) ------------------------------------------
  // With target records read ahead and copies in batches: the small new files of the
  // folder the walk is in are copied ahead on worker threads with this attribute rule,
  // where MayCopyAhead (asked after the folder's ChDir event) allows it for the folder,
  // and with CopyAheadReach::FoldersAhead those of the folders read ahead after it too.
  // The planner allows it only where every file of such a folder that passes the walk's
  // filters and has no target is copied, with this rule.
  std::optional<CopyAheadLook> CopyAheadFor;
  std::function<bool()> MayCopyAhead;
  CopyAheadReach CopyAheadReaches = CopyAheadReach::CurrentFolder;

  WalkLimits Limits;
};

}  // namespace kv
