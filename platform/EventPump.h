#pragma once
// Long operations run on the GUI thread and let pending events run now and then.
// The window registers its event pump here; without a window the call does nothing.
#include <functional>

namespace kv {

void ProcessMessages();
void SetMessagePump(std::function<void()> pump);

}  // namespace kv
