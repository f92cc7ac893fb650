#pragma once
// Waits on the GUI thread that keep the window responsive.
#include <cstdint>

namespace kv {

// Lets pending messages run until more than the given milliseconds have passed;
// returns the milliseconds measured.
std::int64_t WaitTicks(std::int64_t ms);

}  // namespace kv
