// The network logins of a job: the program-wide ones and the job's own, in their order,
// each on the share of the folder it belongs to.
#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <string_view>

#include "engine/Engine.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/DriveMapping.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/options/JobVariables.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {

namespace {

struct LoginRow {
  const char* enable;
  const char* unlessJob;  // the job's own login of the same folder, which takes its place
  const char* user;
  const char* pass;
  const char* path;
};

// The X options are the program-wide logins, the J options the job's own; a folder with
// a job login uses only that.
constexpr LoginRow kLogins[] = {
    {"XAQ", "JAQ", "XAQU", "XAQP", "SuchPfad"},    {"XAZ", "JAZ", "XAZU", "XAZP", "ZielPfad"},
    {"XAV", "JAV", "XAVU", "XAVP", "VersionPfad"}, {"XAA", "JAA", "XAAU", "XAAP", "ArchivPfad"},
    {"XAP", nullptr, "XAPU", "XAPP", "LogPfad"},   {"JAQ", nullptr, "JAQU", "JAQP", "SuchPfad"},
    {"JAZ", nullptr, "JAZU", "JAZP", "ZielPfad"},  {"JAV", nullptr, "JAVU", "JAVP", "VersionPfad"},
    {"JAA", nullptr, "JAAU", "JAAP", "ArchivPfad"},
};

// One login made ready: the share, the user and the password in the clear, which goes
// to the mount and nowhere else.
struct ShareLogin {
  std::string remote;
  std::string user;
  std::string password;
  std::string Message() const { return " Anmeldung an " + remote + " als Benutzer " + user; }
};

// The login of a folder with its user and password, expanded at base; none when the
// password holds a colon (no login wanted) or the folder lies on no share (a local
// folder, or a drive whose share "xmap" has connected already).
std::optional<ShareLogin> PrepareLogin(RunContext& run, const std::string& user, const std::string& password,
                                       const std::string& path, TDateTime base) {
  const std::string u = run.ExpandAt(user, base);
  const std::string pw = getkarvenovar(password, base, run.Session(), {}, SecretForm::Clear).text;
  if (pw.find(':') != std::string::npos) return std::nullopt;
  ShareLogin login;
  login.password = pw;
  const std::size_t at = u.find('@');
  if (at != std::string::npos) {
    login.user = u.substr(0, at);
    login.remote = u.substr(at + 1);
  } else {
    login.remote = DrivePart(Trim(run.ExpandAt(path, base)));
    login.user = u;
  }
  if (!IsNetworkPath(Trim(login.remote))) return std::nullopt;
  return login;
}

bool Enabled(RunContext& run, const LoginRow& row) {
  return run.Checked(row.enable) && (row.unlessJob == nullptr || !run.Checked(row.unlessJob));
}

}  // namespace

void Engine::NetLogins() {
  LoginsOk = true;
  for (const LoginRow& l : kLogins) {
    if (!LoginsOk) break;
    LoginsOk = NetLogin(Enabled(*this, l), Text(l.user), Text(l.pass), Text(l.path));
  }
}

bool Engine::NetLogin(bool enabled, const std::string& user, const std::string& password,
                      const std::string& path) {
  bool result = true;
  try {
    if (!enabled) return true;
    const std::optional<ShareLogin> login = PrepareLogin(*this, user, password, path, Session().RunStartTime);
    if (!login) return true;
    const std::string msg = login->Message();
    if (SummeLog()) MemoAdd(Log().dxMemoAll, "| " + FileStampText(Now()) + msg);
    Session().SetProgressCaption(msg);
    ProcessMessages();
    // A halt or a termination signal ends a mount.cifs that still works, and no second
    // attempt follows.
    const auto halted = [this] { return app_.HaltRequested(); };
    int attempt = 1;
    Status st = NetAddConnection(login->remote, login->user, login->password, halted);
    if (!st.ok() && st.code != ECANCELED && !halted()) {
      ProcessMessages();
      attempt = 2;
      st = NetAddConnection(login->remote, login->user, login->password, halted);
    }
    if (st.code == ECANCELED) {
      // Not done, and no error of its own: the halt is the run's outcome.
      result = false;
      const std::string line = msg + " beim Anhalten abgebrochen";
      if (SummeLog()) MemoAdd(Log().dxMemoAll, "| " + FileStampText(Now()) + line);
      Session().SetProgressCaption(line);
      return false;
    }
    if (!st.ok()) {
      result = false;
      FehlerOK(app_, msg + " fehlgeschlagen: Systemfehler:" + std::to_string(st.code) + " " + st.text);
      // Why, at once, where mount.cifs's own lines would have gone.
      Notice(Trim(msg) + " fehlgeschlagen: " + st.text);
      app_.Count(ErrorKind::File);
      Session().SetProgressCaption(msg + " fehlgeschlagen: ");
      return false;
    }
    const std::string done = msg + " OK (" + std::to_string(attempt) + ")";
    if (SummeLog()) MemoAdd(Log().dxMemoAll, "| " + FileStampText(Now()) + done);
    Session().SetProgressCaption(done);
    return true;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("NetLogin", e.what());
    return result;
  }
}

Status Engine::SourceLogin() {
  const auto halted = [this] { return app_.HaltRequested(); };
  for (const LoginRow& l : kLogins) {
    if (std::string_view(l.path) != "SuchPfad" || !Enabled(*this, l)) continue;
    const std::optional<ShareLogin> login = PrepareLogin(*this, Text(l.user), Text(l.pass), Text(l.path), Now());
    if (!login) continue;
    const Status st = NetAddConnection(login->remote, login->user, login->password, halted);
    if (!st.ok()) return Status::Error(st.code, Trim(login->Message()) + " fehlgeschlagen: " + st.text);
  }
  return {};
}

}  // namespace kv
