#pragma once
// The counters of a run besides the error counters (those live in RunState): folders,
// files per class with their sizes, the target-space accounting and the display
// fields of the statistics page.
//
// Sizes are KB of 1000 bytes as currency values (four decimals), so that they add up
// exactly: one byte is 10 units.
#include <cstdint>
#include <string>

#include "engine/FileOutcomes.h"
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

  // Each file once, by what finally happened to it (the line a command-line run ends
  // with); the counts above are per pass.
  FileOutcomes Outcomes;

  // Files copied new, newer, older, overwritten with equal date, deleted.
  long long ProcessedSum() const { return CopyCount + UpdateCount + DownCount + OverCount + DelCount; }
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
