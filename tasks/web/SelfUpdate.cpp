#include "tasks/web/SelfUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "engine/services/RunContext.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SilentMode.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "foundation/UiHost.h"
#include "foundation/net/HttpClient.h"
#include "jobs/state/RunLock.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"
#include "tasks/web/ProcessRun.h"
#include "tasks/web/UpdateSignature.h"

namespace kv {
namespace {

constexpr const char* kNl = "\r\n";
constexpr std::int64_t kMaxSignatureBytes = 64 * 1024;

bool IsHttps(const std::string& url) { return AnsiStartsText("https://", Trim(url)); }

// halted: the halt test of the run (the window's events run while the transfer waits).
net::HttpOptions UpdateOptions(const std::string& caFile, const std::function<bool()>& halted) {
  net::HttpOptions o;
  o.transport = net::Transport::HttpsOnly;  // every redirect too
  o.caFile = caFile;
  o.connectTimeoutMs = 30000;
  o.readTimeoutMs = 60000;
  o.userAgent = "karveno-update";
  if (halted) {
    o.halted = halted;
    o.pump = [] { ProcessMessages(); };
  }
  return o;
}

// A new file of this user only: "<private temp>/karvenoSetup-<stamp>.exe", created
// exclusively so that nobody can have put a file of theirs under that name.
Result<std::string> NewSetupFile() {
  std::string dir;
  if (Status st = UserPrivateTempDir(dir); !st.ok()) return st;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = JoinPath(dir, "karvenoSetup-" + FileStampText(Now()) +
                                               (attempt ? "-" + std::to_string(attempt) : "") + ".exe");
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd) return path;
    if (errno != EEXIST) return Status::FromErrno(errno, path);
  }
  return Status::Error(EEXIST, "Keine neue temporäre Datei im Ordner " + dir);
}

// A message as one protocol or console line: its line breaks become blanks.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += ch;
  }
  return Trim(out);
}

}  // namespace

Result<TDateTime> GetUrlLastModified(const std::string& url, const std::string& caFile,
                                     const std::function<bool()>& halted) {
  auto r = net::HttpClient(UpdateOptions(caFile, halted)).Head(Trim(url));
  if (!r.ok()) return r.status();
  if (!r->lastModified) return TDateTime{0};
  return UnixToDateTime(*r->lastModified);
}

// Inside a run the boxes are silent: the protocol and, without a window, standard error
// say why nothing was installed. A refusal and an error count as errors of the run.
void SelfUpdate::Tell(RunContext& run, Told kind, const std::string& text) {
  switch (kind) {
    case Told::Note:
      (void)(hooks_.info ? hooks_.info(text) : MsgInfo(text));  // an OK box: nothing to answer
      break;
    case Told::Refusal:
      (void)(hooks_.warning ? hooks_.warning(text) : MsgWarning(text));  // likewise
      break;
    case Told::Error:
      break;
  }
  const bool counted = (kind == Told::Error || (kind == Told::Refusal && runLog_)) && run.Session().RunActive;
  if (counted) run.Errors().Count(ErrorKind::File);
  if (runLog_) MemoAdd(*runLog_, "| " + FileStampText(Now()) + " : " + OneLine(text));
  // A refusal outside a run has had its box; an error always goes through the reporter.
  if (kind == Told::Error || (kind == Told::Refusal && runLog_))
    (void)run.ReportError(text);  // a run goes on after a failed update: the answer changes nothing
  if (!GetUiHost()) run.Notice(OneLine(text));
}

bool SelfUpdate::Ask(const std::string& t) { return hooks_.ask ? hooks_.ask(t) : AskYesNo(t); }
void SelfUpdate::TimedNote(const std::string& t) {
  if (hooks_.timedNote) hooks_.timedNote(t);
  else DebugTrace("Aktualisierung : " + t);
}
std::string SelfUpdate::ProgramFile() const {
  return hooks_.programFile.empty() ? GetExeFileName() : hooks_.programFile;
}

Status SelfUpdate::Restart(RunContext& run) {
  if (hooks_.restart) return hooks_.restart(run);
  if (Status st = RestartProgram(); !st.ok()) return st;
  run.SetHaltMark();  // nothing more of this run: the new instance takes over
  run.Host().CloseMainWindow();
  return Status::Ok();
}

UpdateOutcome SelfUpdate::A_UpgradeExecute(RunContext& run) {
  installed_ = false;
  try {
    Upgrade(run);
  } catch (const std::exception& e) {
    CursorDefault();
    Tell(run, Told::Refusal,
         std::string("Fehler #006") + kNl + "Es konnte keine neuere Version gefunden werden!" + kNl + e.what());
  }
  return installed_ ? UpdateOutcome::Installed : UpdateOutcome::NothingInstalled;
}

void SelfUpdate::Upgrade(RunContext& run) {
  const std::string url = Trim(run.UpdateUrl());
  if (url.empty()) {
    DebugTrace("Aktualisierung : keine Update-Adresse");
    return;
  }
  // A package that arrives unprotected could be anybody's: only HTTPS is asked.
  if (!IsHttps(url)) {
    Tell(run, Told::Refusal,
         std::string("Fehler #006") + kNl + "Es konnte keine neuere Version gefunden werden!" + kNl +
             "Die Aktualisierung ist nur über HTTPS erlaubt : " + net::MaskUrlCredentials(url));
    return;
  }
  // A halt that comes while the update talks to the server ends the transfer; one left
  // from an earlier run does not.
  const bool haltBefore = run.HaltRequested();
  const auto halted = [&run, haltBefore] { return !haltBefore && run.HaltRequested(); };
  Result<TDateTime> server = TDateTime{0};
  {
    HourglassScope hourglass;
    server = GetUrlLastModified(url, run.CaFile(), halted);
  }
  if (!server.ok() && net::ClassifyFailure(server.status()) == net::TransferFailure::Halted) {
    DebugTrace("Aktualisierung : " + server.status().text);  // a halt is no error
    return;
  }
  if (!server.ok()) {
    Tell(run, Told::Refusal,
         std::string("Fehler #006") + kNl + "Es konnte keine neuere Version gefunden werden!" + kNl +
             server.status().text);
    return;
  }
  RunLockScope lock(run.Commands());
  // Without the package's date nothing says whether it is newer: that is a refusal the
  // user is told about, not a quiet end.
  if (*server <= 0) {
    Tell(run, Told::Refusal,
         std::string("Meldung #005") + kNl + "Die neue Version konnte nicht heruntergeladen werden!" + kNl +
             "Der Update-Server nennt kein Datum der neuen Version (Last-Modified) : " + net::MaskUrlCredentials(url));
    return;
  }
  const TDateTime serverDay = DateOnly(*server);
  // A program file without a date counts as the oldest: any dated package is newer.
  const TDateTime programDay = DateOnly(FileDateTime(ProgramFile()).value_or(0));
  // Only a later day is newer: a package of the program's own day is the one installed.
  if (serverDay <= programDay) {
    Tell(run, Told::Note, std::string("Meldung #002") + kNl + "Es ist keine neuere Version verfügbar.");
    return;
  }
  if (!Ask(std::string("Meldung #001") + kNl + "Es ist eine neuere Version - " + DateToStr(serverDay) +
           " - verfügbar." + kNl + "Die installierte Version ist - " + DateToStr(programDay) + " -" + kNl +
           "Möchten Sie die neue Version jetzt herunterladen und installieren?"))
    return;
  Result<std::string> package = FetchVerifiedPackage(run, halted);
  if (!package.ok()) {
    DebugTrace("Aktualisierung : " + package.status().text);
    // Broken off by the halt: nothing was installed, and that is no error.
    if (net::ClassifyFailure(package.status()) == net::TransferFailure::Halted) return;
    Tell(run, Told::Refusal,
         std::string("Meldung #005") + kNl + "Die neue Version konnte nicht heruntergeladen werden!" + kNl +
             package.status().text);
    return;
  }
  Install(run, *package);
}

Result<std::string> SelfUpdate::FetchVerifiedPackage(RunContext& run, const std::function<bool()>& halted) {
  const std::string url = Trim(run.UpdateUrl());
  if (Trim(run.UpdatePublicKey()).empty())
    return Status::Error(-1, "Kein öffentlicher Schlüssel für Aktualisierungen eingetragen (UpdatePublicKey)");
  Result<std::string> file = NewSetupFile();
  if (!file.ok()) return file.status();
  const std::string path = *file;
  auto refuse = [&](Status why) -> Result<std::string> {
    ::unlink(path.c_str());
    return why;
  };
  const net::HttpOptions o = UpdateOptions(run.CaFile(), halted);
  if (auto got = net::HttpClient(o).Download(url, path); !got.ok()) return refuse(got.status());
  net::HttpOptions so = o;
  so.maxBodyBytes = kMaxSignatureBytes;
  auto sig = net::HttpClient(so).Get(url + ".sig");
  if (!sig.ok()) return refuse(Status::Error(sig.status().code, "Die Signatur der neuen Version fehlt : " +
                                                                  sig.status().text));
  if (Status st = VerifyDetachedSignature(path, sig->body, run.UpdatePublicKey()); !st.ok()) return refuse(st);
  if (::chmod(path.c_str(), 0700) != 0) return refuse(Status::FromErrno(errno, path));
  return path;
}

void SelfUpdate::Install(RunContext& run, const std::string& package) {
  TimedNote(std::string(kNl) + "Meldung #003" + kNl + "Die neue Version wurde heruntergeladen." + kNl +
            "Die Aktualisierung wird in 5 Sek. gestartet." + kNl);
  const int timeout = hooks_.setupTimeoutSeconds;
  const ProcessWaitResult setup =
      RunProcessWait({package, "/S", "/D=" + ExtractFileDir(ProgramFile())}, timeout);
  switch (setup.result) {
    case 0:
      // A setup that failed has not installed anything: no success note, no restart.
      if (setup.exitStatus != 0) {
        Tell(run, Told::Error,
             std::string("Fehler #001") + kNl + "Aktualisierung" + kNl +
                 "Das Installationsprogramm endete mit Status " + std::to_string(setup.exitStatus));
        return;
      }
      installed_ = true;
      TimedNote(std::string(kNl) + "Meldung #004" + kNl + "Die Aktualisierung wurde efolgreich beendet." + kNl + kNl +
                "Das Programm wird in 5 Sek. neu gestartet." + kNl);
      if (Status st = Restart(run); !st.ok())
        Tell(run, Told::Error,
             std::string("Fehler #006") + kNl + "Der Programm-Neustart ist fehlgeschlagen" + kNl + kNl + st.text);
      return;
    case 3:
      Tell(run, Told::Error,
           std::string("Fehler #003") + kNl + "Die Aktualisierung wurde nach " + std::to_string(timeout) +
               " Sekunden beendet");
      return;
    case 4:
      Tell(run, Told::Error,
           std::string("Fehler #004") + kNl + "Die Aktualisierung konnte nach " + std::to_string(timeout) +
               " Sekunden nicht beendet werden");
      return;
    default: {
      std::string text = "  " + SystemErrorText(setup.error);
      if (text.size() > 254) text.resize(254);
      Tell(run, Told::Error, std::string("Fehler #001") + kNl + "Aktualisierung" + kNl + Trim(text));
      return;
    }
  }
}

void SelfUpdate::CheckAutoUpdate(RunContext& run) {
  const CheckState axx = run.O("AXX").State();
  if (axx == CheckState::Checked) {
    (void)run.Commands().BackupJobFileSilently();  // the backup is a courtesy: the update goes on without it
    MemoAdd(run.Log().dxMemoAll, "| " + FileStampText(Now()) + " : " + " Aktualisierung karvenoSetup");
    run.Services().Protocol->SaveProtocol(run);
    const bool silent = SilentMode;
    SilentMode = true;
    runLog_ = &run.Log().dxMemoAll;
    const UpdateOutcome outcome = A_UpgradeExecute(run);
    runLog_ = nullptr;
    if (outcome == UpdateOutcome::NothingInstalled)
      MemoAdd(run.Log().dxMemoAll, "| " + FileStampText(Now()) + " : " + " Keine Aktualisierung durchgeführt");
    SilentMode = silent;
  } else if (axx == CheckState::Grayed) {
    if (Status st = Restart(run); !st.ok())
      Tell(run, Told::Error,
           std::string("Fehler #006") + kNl + "Der Programm-Neustart ist fehlgeschlagen" + kNl + kNl + st.text);
  }
}

}  // namespace kv
