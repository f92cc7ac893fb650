/*
 * Rounds file sizes to blocks and restarts the counters, the file counts being added to the run's
 * totals first.
 */
#include "engine/Counters.h"

#include "engine/Engine.h"

namespace kv {

Currency FindDataSizeRoundKB(const FindRecord& r, std::int64_t unit) {
  if (unit <= 0) return FindDataSizeKB(r);
  // With unit 4096, 4096 bytes give 1.5 and so 2 units.
  const double units = (static_cast<double>(r.Size) + static_cast<double>(unit) / 2.0) / static_cast<double>(unit);
  return SizeKB(unit * RoundHalfUp(units));
}

void Engine::ClearFileCounters() {
  RunFiles.Add(Files);
  Files = FileCounters{};
}

void Engine::ClearDirCounters() { Dirs = DirCounters{}; }

}  // namespace kv
