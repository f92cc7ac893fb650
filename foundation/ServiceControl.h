#pragma once
// Services through systemctl: state, start and stop, on this computer or, with a
// computer name, on another one (systemctl -H, over ssh). Every call has a time limit:
// a service that neither reaches its state nor fails ends the wait with an error.
#include <string>

#include "platform/Status.h"

namespace kv {

// The state numbers of the old service manager: 1 stopped, 2 start pending, 3 stop
// pending, 4 running; -1 when the service or the manager cannot be asked.
int ServiceState(const std::string& computer, const std::string& service);
// Ok when the service runs (is stopped) afterwards; else the reason.
[[nodiscard]] Status ServiceStart(const std::string& computer, const std::string& service);
[[nodiscard]] Status ServiceStop(const std::string& computer, const std::string& service);

// The longest wait for a service to reach its state (default 60 s).
void SetServiceWaitLimitMs(long long ms);

}  // namespace kv
