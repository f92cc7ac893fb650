/*
 * Measures time in sixteen records that share one millisecond clock, and turns the readings into
 * day texts, rates and a remaining-time estimate. StartUhr, HaltUhr and StopUhr change a slot's
 * state, while the other timing functions refresh it through Read and leave it running. Elapsed
 * time is now minus start minus paused, so a resumption has to add the halted period to paused.
 */
#include "foundation/Stopwatch.h"

#include <array>
#include <chrono>
#include <utility>

#include "foundation/NumberFormat.h"

namespace kv {

namespace {

std::array<StopwatchSlot, 16> g_slots{};
StopwatchClock g_clock;

std::int64_t NowMs() {
  if (g_clock) return g_clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The mask keeps the index within 0 to 15 whatever number comes in: 17 gives 1 and -1 gives 15.
StopwatchSlot& Slot(int slot) { return g_slots[static_cast<std::size_t>(slot & 15)]; }

// Refreshes stop and elapsed of a running slot that is not halted.
void Read(StopwatchSlot& s, bool accumulate) {
  // A halted slot keeps the elapsed time that HaltUhr stored, so readings stand still during a
  // halt.
  if (!s.running || s.halted) return;
  const std::int64_t now = NowMs();
  s.stop = now;
  s.elapsed = now - s.start - s.paused;
  if (accumulate) s.accumulated += s.elapsed;
}

std::string Rate(int slot, std::int64_t count, std::int64_t factor) {
  const std::int64_t s = StopUhrSek(slot);
  if (s <= 0) return "0";
  // Multiplied before dividing, so that the integer division loses less: 500 items in 20 seconds
  // give 500 * 60 / 20 = 1500 per minute.
  return FormatThousands(count * factor / s);
}

}  // namespace

std::string DayTimeText(std::int64_t ms, bool withMillis) {
  // A negative time counts as 0. 90061001 ms gives 001:01:01:01, followed by :001 when
  // milliseconds are asked for.
  if (ms < 0) ms = 0;
  const std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  const int h = static_cast<int>(rest / 3600000);
  rest %= 3600000;
  const int n = static_cast<int>(rest / 60000);
  rest %= 60000;
  const int sec = static_cast<int>(rest / 1000);
  const int z = static_cast<int>(rest % 1000);
  // Built by hand: the run display asks for it at every file.
  std::string out = ZeroPad(3, days);
  out += ':' + ZeroPad(2, h) + ':' + ZeroPad(2, n) + ':' + ZeroPad(2, sec);
  if (withMillis) out += ':' + ZeroPad(3, z);
  return out;
}

void StartUhr(int slot) {
  StopwatchSlot& s = Slot(slot);
  const std::int64_t now = NowMs();
  if (s.halted) {
    // Started at 0, halted at 1000 and resumed at 4000, the slot has 3000 in paused, and a reading
    // at 5000 gives 2000.
    s.paused += now - s.halt;
    s.halted = false;
  } else {
    s.start = now;
    s.elapsed = 0;
    s.paused = 0;
    s.running = true;
  }
  ++s.starts;
}

void HaltUhr(int slot) {
  StopwatchSlot& s = Slot(slot);
  // A second halt must not move the halt time, or the first part of the pause would later count as
  // run time.
  if (s.halted) return;
  const std::int64_t now = NowMs();
  s.halt = now;
  s.elapsed = now - s.start - s.paused;
  s.halted = true;
}

std::int64_t StopUhr(int slot) {
  StopwatchSlot& s = Slot(slot);
  std::int64_t result = 0;
  if (s.running) {
    // Computed here and not through Read, because Read passes over a halted slot.
    const std::int64_t now = NowMs();
    s.stop = now;
    s.elapsed = now - s.start - s.paused;
    s.accumulated += s.elapsed;
    result = s.elapsed;
  }
  s.elapsed = 0;
  s.paused = 0;
  s.starts = 0;
  s.halted = false;
  s.running = false;
  return result;
}

std::int64_t StopUhrSek(int slot) {
  StopwatchSlot& s = Slot(slot);
  Read(s, true);
  if (!s.running) return 0;
  return s.elapsed / 1000;
}

std::string StopUhrDHMS(int slot) {
  StopwatchSlot& s = Slot(slot);
  Read(s, false);
  return DayTimeText(s.running ? s.elapsed : 0, false);
}

const std::string& StopUhrDHMST(int slot) {
  StopwatchSlot& s = Slot(slot);
  Read(s, false);
  // Asked at every file of a run, many times within one millisecond: the text of the
  // last reading of each slot is kept.
  static std::array<std::pair<std::int64_t, std::string>, 16> last{};
  auto& [ms, text] = last[static_cast<std::size_t>(slot & 15)];
  const std::int64_t elapsed = s.running ? s.elapsed : 0;
  // An empty text marks a slot that was not asked before; without this test the initial ms of 0
  // would match an elapsed time of 0.
  if (text.empty() || ms != elapsed) {
    ms = elapsed;
    text = DayTimeText(elapsed, true);
  }
  return text;
}

std::string StopUhrRestzeit(int slot, std::int64_t done, std::int64_t total) {
  StopwatchSlot& s = Slot(slot);
  Read(s, true);
  const std::int64_t elapsed = s.running ? s.elapsed : 0;
  const std::int64_t d = done < 0 ? -done : done;
  const std::int64_t t = total < 0 ? -total : total;
  std::int64_t projected = elapsed;
  // The + 1 avoids a division by zero before the first item is done. After 10000 ms with 9 of 19
  // done, 10000 / 10 * 20 = 20000 leaves 10 seconds; with more done than the total, the rest is 0.
  if (t >= d)
    projected = RoundHalfUp(static_cast<double>(elapsed) / static_cast<double>(d + 1) *
                            static_cast<double>(t + 1));
  return DayTimeText(projected - elapsed, false);
}

std::string StopUhrProSek(int slot, std::int64_t count) { return Rate(slot, count, 1); }
std::string StopUhrProMin(int slot, std::int64_t count) { return Rate(slot, count, 60); }
std::string StopUhrProStd(int slot, std::int64_t count) { return Rate(slot, count, 3600); }

StopwatchSlot StopwatchState(int slot) { return Slot(slot); }

void ResetStopwatches() { g_slots.fill(StopwatchSlot{}); }

void SetStopwatchClockForTesting(StopwatchClock clock) { g_clock = std::move(clock); }

}  // namespace kv
