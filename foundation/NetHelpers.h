#pragma once
// Network helpers of the foundation.
#include <cstdint>

namespace kv {

// This computer's IPv4 address, first octet in the highest byte (127.0.0.1 when it
// has no other).
std::uint32_t MyIP4Int();

}  // namespace kv

