#pragma once
// The file counters of a run, one row each: the class of file it counts, its protocol
// line and its labels in the statistics block. The counting of a done file, the taking
// back of a deferred copy that failed and the statistics block all read these rows, so
// a new counter is one row here.
#include <optional>
#include <span>

#include "engine/Counters.h"
#include "engine/FileStepSettings.h"
#include "engine/walk/FileClass.h"

namespace kv {

// How a file's action changes the space the job has taken in the target (BlockCounters).
enum class TargetSpace { Untouched, Takes, Frees };

struct FileCountRow {
  std::optional<FileClass> counts;   // the class this row counts; none: counted by the walk
  long long FileCounters::*count;    // the number of files
  Currency FileCounters::*size;      // their size (nullptr: none kept)
  const char* countLabel;            // the statistics block's lines (nullptr: not shown)
  const char* sizeLabel;
  const char* tag;                   // the protocol line's tag (nullptr: no line)
  bool afterOpLetter;                // the tag follows the job's operation letter
  bool FileStepSettings::*logs;      // the option that asks for the line
  bool withTarget;                   // the line shows the target's date and size too
  TargetSpace space;
};

// Every counter, in the order of the statistics block.
std::span<const FileCountRow> FileCountRows();
// The row that counts the class (nullptr for a class nothing counts: a failure).
const FileCountRow* FileCountRowOf(FileClass c);

}  // namespace kv
