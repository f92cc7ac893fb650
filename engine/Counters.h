#pragma once
// The counters of a run besides the error counters (those live in RunState): folders,
// files per class with their sizes, the target-space accounting and the display
// fields of the statistics page.
//
// Sizes are KB of 1000 bytes as currency values (four decimals), so that they add up
// exactly: one byte is 10 units.
#include <cstdint>
#include <string>

#include "engine/walk/FindRecord.h"
#include "foundation/NumberFormat.h"

namespace kv {

struct DirCounters {
  long long DirCount = 0;  // folders entered
  long long mdCount = 0;   // folders created
  long long rdCount = 0;   // folders removed
};

struct FileCounters {
  long long DoitCount = 0, CopyCount = 0, UpdateCount = 0, DownCount = 0, OverCount = 0;
  long long ArcCount = 0, VerCount = 0, DelCount = 0, SkipCount = 0, FiltCount = 0;
  Currency doitSize = 0, CopySize = 0, UpdateSize = 0, DownSize = 0, OverSize = 0;
  Currency ArcSize = 0, VerSize = 0, DelSize = 0, SkipSize = 0, FiltSize = 0;

  // Files of which a version copy was the whole work (their target was current): no
  // class line, but copied for the line a run ends with.
  long long VersionOnlyCount = 0;
  // The skips of a mirror's delete passes: the target's files whose source the copy
  // pass then meets. The statistics blocks count them; the line a run ends with counts
  // each file once, by what the copy pass does with it. In a two-way sync: the way
  // back's skips of files the source has, and the copy pass's skips of files the way
  // back has just copied into the source.
  long long SkipMetAgainCount = 0;
  // The copy pass's copies of files the way back of a two-way sync has just copied: the
  // line counts such a file once, as the way back's copy.
  long long CopyMetAgainCount = 0;
};
// What the rows of the counters count, their sums and their protocol lines: FileCounts.h.

// The file counts of a whole run for the line it ends with: the counters above summed
// over its jobs and repetitions (each of which starts them anew), each file once: the
// statistics blocks less the skips that a mirror's copy pass counts again.
struct RunFileTotals {
  long long copied = 0, skipped = 0, deleted = 0;
  // Jobs of the run that ran as a dry run ("OptTest") and as a real one.
  int dryJobs = 0, realJobs = 0;
  // The counters of a job or repetition, each by what its row counts for the line
  // (FileCounts.cpp).
  void Add(const FileCounters& f);
};

// The user's space limit of the target (KB) and what was saved against it.
struct BlockCounters {
  Currency BlockSoll = 0;
  Currency BlockIst = 0, BlockFehl = 0, BlockSum = 0;
  long long DateiIst = 0, DateiFehl = 0, DateiSum = 0;
};

// The size of a file in KB (FindDataSizeKB).
inline Currency SizeKB(std::int64_t bytes) { return bytes * 10; }
inline Currency FindDataSizeKB(const FindRecord& r) { return SizeKB(r.Size); }
// The size in whole blocks of `unit` bytes, counted as the old program did (a size of
// k units counts k + 1, an empty file one unit), in KB.
Currency FindDataSizeRoundKB(const FindRecord& r, std::int64_t unit);

}  // namespace kv
