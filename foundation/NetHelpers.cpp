#include "foundation/NetHelpers.h"

#include "platform/ProcessIdentity.h"

namespace kv {

std::uint32_t MyIP4Int() { return LocalIPv4(); }

}  // namespace kv

