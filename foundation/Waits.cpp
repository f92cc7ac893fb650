/*
 * Waits by looping over message processing and short sleeps, measured on the steady clock.
 * WaitTicks heeds termination signals only, while WaitMSecUnless also asks the registered query
 * and the caller's stop function. Handlers run inside these waits, so state may have changed on
 * return.
 */
#include "foundation/Waits.h"

#include <chrono>
#include <thread>

#include "platform/EventPump.h"
#include "platform/Termination.h"

namespace kv {

std::int64_t WaitTicks(std::int64_t ms) {
  // The steady clock never runs backwards, so no restart of the measurement is needed.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    ProcessMessages();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (elapsed > ms || TerminationRequested()) return elapsed;
    // Sleeps get short near the end: of 100 ms, 10 at a time up to 90, then 1.
    SleepUnlessTerminated(elapsed + 10 > ms ? 1 : 10);
  }
}

namespace {
std::function<bool()> g_terminating;
}

void SetTerminatingQuery(std::function<bool()> query) { g_terminating = std::move(query); }

void WaitMSec(std::int64_t ms) { WaitMSecUnless(ms, {}); }

void WaitMSecUnless(std::int64_t ms, const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (elapsed >= ms) return;
    if (TerminationRequested() || (g_terminating && g_terminating())) return;
    ProcessMessages();
    // Asked right after the messages, so a halt one of them caused ends the wait without another
    // sleep.
    if (stop && stop()) return;
    const std::int64_t left = ms - elapsed;
    // Never sleeps past the end: with 95 of 100 ms gone it asks for 5.
    SleepUnlessTerminated(left < 10 ? left : 10);
  }
}

}  // namespace kv
