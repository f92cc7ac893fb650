#pragma once
// Waits on the GUI thread that keep the window responsive.
#include <cstdint>
#include <functional>

namespace kv {

// Lets pending messages run until more than the given milliseconds have passed, or a
// termination signal arrived (platform/Termination.h); returns the milliseconds measured.
std::int64_t WaitTicks(std::int64_t ms);

// Waits the given milliseconds while letting pending messages run; ends early when the
// application is terminating (a termination signal, or SetTerminatingQuery). Nothing for
// 0 or less.
void WaitMSec(std::int64_t ms);

// The same, ending early as well when stop answers true (asked about every 10 ms): the
// waits of a run end on its halt.
void WaitMSecUnless(std::int64_t ms, const std::function<bool()>& stop);

// Tells the waits that the application is ending (the window registers it); empty:
// never.
void SetTerminatingQuery(std::function<bool()> query);

}  // namespace kv
