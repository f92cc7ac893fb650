#pragma once
// The timer statistics file (TimerLogFile): loaded at start-up, written at shut-down
// when lines were added.
#include <array>
#include <cstdint>
#include <string>

#include "platform/StringList.h"

namespace kv {

// Counter i (0 to 59) stands for durations below i + 1 seconds, counter 60 for longer.
extern std::array<std::int64_t, 61> TimerSecondsHistogram;
// The statistics interval in milliseconds ("TIMER_MSEK" of kvndebug.ini).
extern int TimerStatsInterval;
// Lines of the list right after timerInit loaded it.
extern int TimerInfoLoadCount;

// Makes the list and loads the file when it exists (errors are traced).
void timerInit(StringList& list, const std::string& fileName);
// When the list exists and has grown since timerInit: appends the histogram lines
// and saves the list (errors are traced).
void timerFinal(StringList& list, const std::string& fileName);

}  // namespace kv
