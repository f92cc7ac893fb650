#include "foundation/SystemExit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/LastError.h"
#include "foundation/ProcessRun.h"
#include "foundation/Trace.h"

namespace kv {

bool ExitWindowsMode(int mode) {
  ProcessLine line;
  if (mode == 0) {
    // The session this program runs in, else every session of this user.
    const char* session = std::getenv("XDG_SESSION_ID");
    if (session && *session)
      line = {"loginctl", {"terminate-session", session}};
    else
      line = {"loginctl", {"terminate-user", std::to_string(::getuid())}};
  } else if (mode == 1) {
    line = {"systemctl", {"poweroff"}};
  } else if (mode == 2) {
    line = {"systemctl", {"reboot"}};
  } else {
    return false;
  }
  ExitInfo exit;
  Result<std::string> out = RunCapture(line, 60, &exit);
  if (!out.ok()) return FailWith(out.status());
  if (!exit.Success()) {
    DebugTrace(line.program + " " + line.args[0] + " endete mit " + ExitText(exit));
    return FailWith(Status::Error(EPERM, line.program + " " + line.args[0] + " endete mit " + ExitText(exit)));
  }
  ClearLastError();
  return true;
}

bool WinLogoff() { return ExitWindowsMode(0); }
bool WinShutdown() { return ExitWindowsMode(1); }
bool WinReboot() { return ExitWindowsMode(2); }

}  // namespace kv
