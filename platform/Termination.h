#pragma once
// The process is ending (a termination signal arrived): a mark that every wait of a run
// looks at, and a sleep that it ends at once. The signal handler calls
// NotifyTermination, which does only what is safe there (an atomic store and a write
// into a pipe).
#include <cstdint>

namespace kv {

// Makes the wake-up pipe; call once before a handler may call NotifyTermination.
void PrepareTerminationWake();
// Async-signal-safe.
void NotifyTermination() noexcept;
bool TerminationRequested() noexcept;
// The read end of the wake-up pipe (-1 before PrepareTerminationWake): readable from the
// first notification on, so a poll that watches it ends at once. Never read from it.
int TerminationWakeFd() noexcept;
// Sleeps up to ms milliseconds; returns at once when termination was notified before or
// while it sleeps. True when it was.
bool SleepUnlessTerminated(std::int64_t ms);
// Tests: the mark cleared again.
void ClearTerminationForTesting();

}  // namespace kv
