#pragma once
// Log off, restart and shut down (the end-of-run system command): through loginctl and
// systemctl. Ok when the request was accepted (the tool ended with status 0), else why not.
#include "platform/Status.h"

namespace kv {

enum class ExitMode { Logoff, Shutdown, Reboot };

[[nodiscard]] Status ExitWindowsMode(ExitMode mode);
[[nodiscard]] Status WinLogoff();
[[nodiscard]] Status WinShutdown();
[[nodiscard]] Status WinReboot();

}  // namespace kv
