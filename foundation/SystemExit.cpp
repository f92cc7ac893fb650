/*
 * Ends the session or the computer by running a system tool and reports the outcome as a Status;
 * the three named functions only pick the mode for ExitWindowsMode.
 */
#include "foundation/SystemExit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/ProcessRun.h"
#include "foundation/Trace.h"

namespace kv {

Status ExitWindowsMode(ExitMode mode) {
  ProcessLine line;
  switch (mode) {
    case ExitMode::Logoff: {
      // The session this program runs in, else every session of this user.
      const char* session = std::getenv("XDG_SESSION_ID");
      // A variable that is set but empty counts as missing, and the numeric user ID is used
      // instead.
      if (session && *session)
        line = {"loginctl", {"terminate-session", session}};
      else
        line = {"loginctl", {"terminate-user", std::to_string(::getuid())}};
      break;
    }
    case ExitMode::Shutdown:
      line = {"systemctl", {"poweroff"}};
      break;
    case ExitMode::Reboot:
      line = {"systemctl", {"reboot"}};
      break;
  }
  ExitInfo exit;
  Result<std::string> out = RunCapture(line, 60, &exit);
  if (!out.ok()) return out.status();
  // A failure of RunCapture itself is passed on above; a tool that ran but ended badly becomes
  // EPERM here. args[0] exists because each mode sets an argument.
  if (!exit.Success()) {
    DebugTrace(line.program + " " + line.args[0] + " endete mit " + ExitText(exit));
    return Status::Error(EPERM, line.program + " " + line.args[0] + " endete mit " + ExitText(exit));
  }
  return Status::Ok();
}

Status WinLogoff() { return ExitWindowsMode(ExitMode::Logoff); }
Status WinShutdown() { return ExitWindowsMode(ExitMode::Shutdown); }
Status WinReboot() { return ExitWindowsMode(ExitMode::Reboot); }

}  // namespace kv
