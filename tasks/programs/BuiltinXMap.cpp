// "xmap": a drive letter for a local folder (substitute drive) or a share; "/d" removes it.
#include <cerrno>

#include "engine/services/RunContext.h"
#include "foundation/DriveMapping.h"
#include "foundation/LastError.h"
#include "foundation/MountRefusal.h"
#include "foundation/ShareReachability.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/Text.h"
#include "tasks/programs/BuiltinCommands.h"
#include "tasks/programs/BuiltinFields.h"
#include "tasks/programs/ExternLog.h"

namespace kv {

// 0 or the failure code; the last-error pair says why.
int xMapAdd(const std::string& drive, const std::string& share, const std::string& user, const std::string& password) {
  if (!IsNetworkPath(share)) {
    if (SubstCreate(drive, share)) {
      ClearLastError();
      return 0;
    }
    SetLastError(-3, "Fehler beim Verbinden von Subst-Laufwerk " + drive + " " + share);
    return -3;
  }
  int rc = MapNetworkDrive(drive, share, user, password, false);
  // The tries without the password stand in for the system's own login of the user. They
  // help only where the server refused the login; the reason told is the first try's,
  // the one with the user and password the line names.
  if (rc != 0 && IsLoginRefusal(rc)) {
    const int code = LastErrorCode;
    const std::string reason = LastErrorText;
    rc = MapNetworkDrive(drive, share, "", "", false);
    if (rc != 0 && IsLoginRefusal(rc)) rc = MapNetworkDrive(drive, share, GetWinUserName(), "", false);
    if (rc != 0) SetLastError(code, reason);
  }
  if (rc == 0) ClearLastError();
  return rc;
}

int xMapDel(const std::string& drive) {
  int rc = 0;
  if (!SubstQuery(drive).empty())
    rc = SubstDelete(drive) ? 0 : -3;
  else if (IsDriveMapped(drive))
    rc = UnmapNetworkDrive(drive) ? 0 : -2;
  else
    rc = -1;
  switch (rc) {
    case -3: SetLastError(rc, "Fehler beim Trennen von Subst-Laufwerk " + drive); break;
    case -2: SetLastError(rc, "Fehler beim Trennen von Netz-Laufwerk " + drive); break;
    case -1: SetLastError(rc, "Kein verbundenes Laufwerk " + drive + " gefunden"); break;
    default: ClearLastError(); break;
  }
  return rc;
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
    if (const int rc = xMapDel(drive); rc != 0) {
      ExternLogFehlerOK(e, prog, shown, LastErrorText);
      return {false, rc};
    }
    ExternLogInfo(e, prog, drive, "Verbindung getrennt");
    return {true, 0};
  }
  const std::string& share = words[1];
  const std::string password = words.size() > 2 ? words[2] : std::string();
  std::string user = words.size() > 3 ? words[3] : std::string();
  const int at = PosCase("/user:", user, false);
  if (at > 0) user.erase(static_cast<std::size_t>(at - 1), 6);
  if (const int rc = xMapAdd(drive, share, user, password); rc != 0) {
    ExternLogFehlerOK(e, prog, shown, LastErrorText);
    return {false, rc};
  }
  ExternLogInfo(e, prog, drive, "Verbindung hergestellt");
  return {true, 0};
}

}  // namespace kv
