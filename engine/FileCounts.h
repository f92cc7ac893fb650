#pragma once
// The file counters of a run, one row each: the class of file it counts (or the walk's
// event), its protocol line and its labels in the statistics block, and what the line a
// run ends with makes of it. The counting of a file (the per-file steps, the walk's
// events, a family's download), the taking back of a deferred copy that failed, the
// statistics block, the rates and the sums of a run all read these rows, so a new
// counter is one row here.
#include <optional>
#include <span>

#include "engine/Counters.h"
#include "engine/FileStepSettings.h"
#include "engine/PassMode.h"
#include "engine/walk/FileClass.h"

namespace kv {

// How a file's action changes the space the job has taken in the target (BlockCounters).
enum class TargetSpace { Untouched, Takes, Frees };

// The walk's own events that are counted: a file handed to the per-file step, and one a
// filter passed over.
enum class WalkEvent { Reported, Filtered };

// What the line a run ends with counts a file of the row as.
enum class RunLine { None, Copied, Skipped, Deleted };

struct FileCountRow {
  std::optional<FileClass> counts = std::nullopt;  // the class this row counts
  std::optional<WalkEvent> event = std::nullopt;   // or the walk's event it counts
  long long FileCounters::*count;       // the number of files
  Currency FileCounters::*size = nullptr;  // their size (nullptr: none kept)
  const char* countLabel = nullptr;     // the statistics block's lines (nullptr: not shown)
  const char* sizeLabel = nullptr;
  const char* tag = nullptr;            // the protocol line's tag (nullptr: no line)
  bool afterOpLetter = false;           // the tag follows the job's operation letter
  bool FileStepSettings::*logs = nullptr;  // the option that asks for the line
  bool withTarget = false;              // the line shows the target's date and size too
  TargetSpace space = TargetSpace::Untouched;
  RunLine runLine = RunLine::None;
  // The tags of the deleting passes, whose lines name the tree they walk: the target
  // (or source) tree, and the version folder (pass 7); nullptr: the row's tag.
  const char* walkedTreeTag = nullptr;
  const char* versionTreeTag = nullptr;
};

// Every counter, in the order of the statistics block.
std::span<const FileCountRow> FileCountRows();
// The row that counts the class (nullptr for a class nothing counts: a failure).
const FileCountRow* FileCountRowOf(FileClass c);
// The row of the walk's event.
const FileCountRow& FileCountRowOf(WalkEvent e);
// The tag of the row's line in the pass.
const char* FileCountTag(const FileCountRow& row, PassMode mode);

// One more file of the row, with its size.
void Tally(FileCounters& f, const FileCountRow& row, Currency size);
// One file of the row taken back (a deferred copy that failed).
void Untally(FileCounters& f, const FileCountRow& row, Currency size);
// The row started anew.
void ResetTally(FileCounters& f, const FileCountRow& row);
// The space the job has taken in the target, after a done file of the row: block is the
// file's size in blocks, targetBlock its target's before.
void TakeSpace(BlockCounters& b, const FileCountRow& row, Currency block, Currency targetBlock);

// The files whose action changed the target (copied, replaced, deleted), and the size of
// those copied.
long long ProcessedFiles(const FileCounters& f);
Currency CopiedSize(const FileCounters& f);

}  // namespace kv
