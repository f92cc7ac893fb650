#include "platform/EventPump.h"

namespace kv {
namespace {
std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}
// A pump that calls back into code which pumps again must not recurse without end.
thread_local int g_depth = 0;
}  // namespace

void ProcessMessages() {
  auto& p = Pump();
  if (!p || g_depth > 8) return;
  ++g_depth;
  p();
  --g_depth;
}

void SetMessagePump(std::function<void()> pump) { Pump() = std::move(pump); }

}  // namespace kv
