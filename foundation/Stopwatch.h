#pragma once
// Sixteen stopwatch slots that time runs, passes, jobs, files and data tasks with
// pauses, and their texts and rates for the run statistics.
//
// Slots in use: 0 the whole run, 1 the copy pass (halted between files), 2 the delete
// pass (halted between files), 3 the current file, 4 reading and 5 copying the current
// file, 6 the current job, 7 a data task, 12 the status reporter. Only the lowest four
// bits of a slot number count (slot 17 is slot 1).
//
// Time comes from a monotonic millisecond clock, so a change of the system clock
// during a run does not bend the measurements. GUI thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

struct StopwatchSlot {
  std::int64_t start = 0;        // ms of the last fresh start
  std::int64_t stop = 0;         // ms of the last stop or reading
  std::int64_t halt = 0;         // ms of the last halt
  std::int64_t elapsed = 0;      // measured at the last halt, stop or reading, pauses left out
  std::int64_t paused = 0;       // sum of the halted periods since the last fresh start
  std::int64_t accumulated = 0;  // sum of the elapsed times added by stops and readings
  std::int64_t starts = 0;       // starts and resumptions since the last stop
  bool halted = false;
  bool running = false;
};

// Starts the slot afresh, or resumes it when it is halted.
void StartUhr(int slot);
// Pauses a running slot (a halted slot stays as it is).
void HaltUhr(int slot);
// Stops the slot: its elapsed milliseconds (0 when it was not running). The time since
// a halt counts as well.
std::int64_t StopUhr(int slot);
// Elapsed whole seconds so far; the slot keeps running.
std::int64_t StopUhrSek(int slot);
// Elapsed time as days (at least three digits) + ":" + "hh:nn:ss", and with ":zzz".
std::string StopUhrDHMS(int slot);
// The text stays valid until the slot's next reading.
const std::string& StopUhrDHMST(int slot);
// Estimated remaining time, elapsed × (total + 1) / (done + 1) − elapsed, as a day text.
std::string StopUhrRestzeit(int slot, std::int64_t done, std::int64_t total);
// count per second, minute or hour of the slot's elapsed whole seconds, with thousands
// separators; "0" while no whole second has passed.
std::string StopUhrProSek(int slot, std::int64_t count);
std::string StopUhrProMin(int slot, std::int64_t count);
std::string StopUhrProStd(int slot, std::int64_t count);

// A copy of the slot's record (tests, diagnostics).
StopwatchSlot StopwatchState(int slot);
// Every slot back to its state at start-up.
void ResetStopwatches();

// Milliseconds of a monotonic clock; tests put their own in (empty: the real one).
using StopwatchClock = std::function<std::int64_t()>;
void SetStopwatchClockForTesting(StopwatchClock clock);

// The day text of a time in milliseconds ("ddd:hh:nn:ss", with ":zzz" when asked).
std::string DayTimeText(std::int64_t ms, bool withMillis);

}  // namespace kv
