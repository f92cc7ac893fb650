// "xmap": a drive letter for a local folder (substitute drive) or a share; "/d" removes it.
#include <cerrno>

#include "engine/services/RunContext.h"
#include "foundation/DriveMapping.h"
#include "foundation/MountRefusal.h"
#include "foundation/ShareReachability.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"
#include "tasks/programs/BuiltinCommands.h"
#include "tasks/programs/BuiltinFields.h"
#include "tasks/programs/ExternLog.h"

namespace kv {

// Ok, or the failure: its code and why.
Status xMapAdd(const std::string& drive, const std::string& share, const std::string& user, const std::string& password) {
  if (!IsNetworkPath(share)) {
    // The line's own text says what failed, as it always has; the reason goes unsaid.
    if (SubstCreate(drive, share).ok()) return Status::Ok();
    return Status::Error(-3, "Fehler beim Verbinden von Subst-Laufwerk " + drive + " " + share);
  }
  const Status first = MapNetworkDrive(drive, share, user, password, false);
  // The tries without the password stand in for the system's own login of the user. They
  // help only where the server refused the login; the reason told is the first try's,
  // the one with the user and password the line names.
  if (first || !IsLoginRefusal(first.code)) return first;
  Status again = MapNetworkDrive(drive, share, "", "", false);
  if (!again && IsLoginRefusal(again.code)) again = MapNetworkDrive(drive, share, GetWinUserName(), "", false);
  // The code is the last try's, as the line's status tells it.
  return again ? again : Status::Error(again.code, first.text);
}

Status xMapDel(const std::string& drive) {
  if (!SubstQuery(drive).empty())
    return SubstDelete(drive).ok() ? Status::Ok() : Status::Error(-3, "Fehler beim Trennen von Subst-Laufwerk " + drive);
  if (IsDriveMapped(drive))
    return UnmapNetworkDrive(drive).ok() ? Status::Ok() : Status::Error(-2, "Fehler beim Trennen von Netz-Laufwerk " + drive);
  return Status::Error(-1, "Kein verbundenes Laufwerk " + drive + " gefunden");
}

BuiltinResult ExternXMap(BuiltinCall& c) {
  RunContext& e = c.run;
  const std::string prog = Trim(c.program);
  // The password never reaches a line: every line shows the parameters masked.
  const std::string shown = MaskedParams(c.program, c.params);
  // The words of the text as written, each expanded: a value is one word.
  const std::vector<std::string> words = ExpandedArgWords(e, c.rawParams);
  // Every failure is an error in either form of the line: the job's folders on the
  // drive are not there.
  if (words.size() < 2) {
    ExternLogFehlerOK(e, prog, shown, "Zu wenige Parameter angegeben");
    return {false, EINVAL};
  }
  const std::string drive = Trim(words[0]).substr(0, 1);
  if (ContainsText("/d", words[1], false)) {
    if (const Status removed = xMapDel(drive); !removed) {
      ExternLogFehlerOK(e, prog, shown, removed.text);
      return {false, removed.code};
    }
    ExternLogInfo(e, prog, drive, "Verbindung getrennt");
    return {true, 0};
  }
  const std::string& share = words[1];
  const std::string password = words.size() > 2 ? words[2] : std::string();
  std::string user = words.size() > 3 ? words[3] : std::string();
  const int at = PosCase("/user:", user, false);
  if (at > 0) user.erase(static_cast<std::size_t>(at - 1), 6);
  if (const Status mapped = xMapAdd(drive, share, user, password); !mapped) {
    ExternLogFehlerOK(e, prog, shown, mapped.text);
    return {false, mapped.code};
  }
  ExternLogInfo(e, prog, drive, "Verbindung hergestellt");
  return {true, 0};
}

}  // namespace kv
