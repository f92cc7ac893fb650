/*
 * Keeps a statistics list across program runs: timerInit fills it from the file and records its
 * length, and timerFinal compares against that length to decide whether to write. The histogram
 * counters are only read here and become tab-separated lines during that final save.
 */
#include "foundation/TimerStats.h"

#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/FoundationLists.h"
#include "foundation/NumberFormat.h"
#include "foundation/Trace.h"
#include "platform/FileIo.h"

namespace kv {

std::array<std::int64_t, 61> TimerSecondsHistogram{};
int TimerStatsInterval = 500;
int TimerInfoLoadCount = 0;

void timerInit(StringList& list, const std::string& fileName) {
  DebugTrace("timerInit " + fileName);
  CreateList(list);
  DebugTrace("timerInit timerInfo.LoadFromFile");
  if (FileExists(fileName)) {
    // Loading into a separate list leaves the caller's list as created when the load fails.
    StringList loaded;
    const Status st = loaded.LoadFromFile(fileName);
    if (st.ok())
      list = std::move(loaded);
    else
      DebugTrace(":exception: " + st.text);
  }
  TimerInfoLoadCount = list.Count();
  DebugTrace("timerInit finished");
}

namespace {
std::string HistogramLine(std::int64_t count, const char* mark, int seconds) {
  return DateTimeStampText(Now()) + "\t" + FormatInt64(9, 0) + "\t" + FormatInt64(3, 0) + "\t" +
         FormatInt64(9, count) + "\t" + mark + "\t" + FormatInt64(2, seconds) + "\t" + "Sek.";
}
}  // namespace

void timerFinal(StringList& list, const std::string& fileName) {
  // Tested before the histogram lines are added, so non-zero counters alone never cause a save.
  if (!ListExists(&list) || list.Count() <= TimerInfoLoadCount) return;
  // Counter 0 is written as "<" 1 and counter 59 as "<" 60; empty counters give no line.
  for (int i = 0; i < 60; ++i)
    if (TimerSecondsHistogram[static_cast<std::size_t>(i)] > 0)
      list.Add(HistogramLine(TimerSecondsHistogram[static_cast<std::size_t>(i)], "<", i + 1));
  if (TimerSecondsHistogram[60] > 0) list.Add(HistogramLine(TimerSecondsHistogram[60], ">", 60));
  if (!ForceFileDir(fileName)) return;
  const Status st = list.SaveToFile(fileName);
  if (!st.ok()) DebugTrace("timerFinal " + st.text);
}

}  // namespace kv
