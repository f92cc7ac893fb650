#include "jobs/jobfile/JobFileCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>

#include "foundation/DateUtils.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "foundation/FileHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobFileSync.h"
#include "jobs/jobfile/JobListCommands.h"
#include "jobs/options/OptionDefaults.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

constexpr const char* kBreak = "\r\n";

std::string WithDefaultExt(const std::string& path, const char* ext) {
  if (!ExtractFileExt(ExtractFileName(path)).empty()) return path;
  return path + "." + ext;
}

FileDialogRequest JobFileDialog(const std::string& fileName) {
  FileDialogRequest req;
  req.initialDir = GetAppDataDir();
  req.filter = kJobFileFilter;
  req.fileName = fileName;
  return req;
}

void SetCaption(AppState& app) { app.Session.SetWindowCaption(JobWindowCaption(app.Session)); }

// Save and Save as with an empty job list: true to go on (a standard job was added).
bool EmptyListAnswered(AppState& app) {
  if (app.Session.JobList.Count() > 0) return true;
  if (!AskYesNo(kEmptyJobListQuestion)) return false;
  // The standard job is a job whatever page is shown.
  (void)AddJobCopy(app);  // a failed save is reported by the save itself
  return true;
}

// A file the job list and job sections could be loaded from without writing over
// something that is no job file: the first load of a file without a job list saves.
bool HasJobSections(const IniFile& ini) {
  return ini.SectionExists("JobList") || ini.SectionExists("job0") || ini.SectionExists("karveno");
}

// A copy of a job file may hold secrets too: no group or other bits, whatever the
// original had (an older file may be world-readable).
void OwnerOnlyMode(const std::string& path, mode_t extra = 0) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    (void)::chmod(path.c_str(), (info.st_mode & 0600) | extra);  // best effort: the copy is made either way
}

bool CopyToBackup(const std::string& file, const std::string& target) {
  if (!CopyFileForced(file, target).ok()) return false;  // the caller tries the next place, then tells
  OwnerOnlyMode(target);
  return true;
}

// The temporary job file made at start is deleted at exit. Once another file became the
// job file (open, save as), that file is the user's and must survive the exit; the
// abandoned temporary file goes at once. A new job file lies in the temporary folder
// too and stays temporary.
void LeaveTempJobFile(AppState& app, const std::string& previous, bool stillTemporary) {
  if (!app.TempJobFile) return;
  app.TempJobFile = stillTemporary;
  // A temporary file that cannot go is left to the folder's own cleaning: nothing to tell.
  if (previous != app.Session.JobFileName() && FileExists(previous)) (void)DeleteFileForced(previous);
}

}  // namespace

std::string BackupCopyFolder(const std::string& jobFile) { return JoinPath(ExtractFileDir(jobFile), "kvc.sik"); }

std::string BackupCopyName(const std::string& jobFile, TDateTime t) {
  const std::string name = ExtractFileName(jobFile);
  return name.substr(0, name.size() - ExtractFileExt(name).size()) + "_" + FileStampText(t) + ".KVC";
}

// A new job file lies in this user's private temporary folder (the shared one would let
// another user read or plant it). The name is reserved by creating the file exclusively,
// so two programs started in the same millisecond never share it.
std::string NewJobFileName() {
  std::string dir;
  if (!UserPrivateTempDir(dir)) dir = TempDir();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = JoinPath(dir, ExtractFileName(MakeTempFileName("kvc")));
    if (UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))) return path;
    if (errno != EEXIST) return path;
  }
  return JoinPath(dir, ExtractFileName(MakeTempFileName("kvc")));
}

std::string JobWindowCaption(const JobSession& s) {
  const std::string prog = s.ProgramPath.empty() ? ExecutablePath() : s.ProgramPath;
  std::string base = ExtractFileName(prog);
  base = base.substr(0, base.size() - ExtractFileExt(base).size());
  return base + " Auftrag = " + s.JobFileName();
}

std::string SysErrorText(const Status& st) {
  return "Systemfehler:" + std::to_string(st.code) + " " + (st.code > 0 ? SystemErrorText(st.code) : st.text);
}

bool ReportCommandError(AppState& app, const std::string& message) {
  if (app.Session.RunActive) app.Count(ErrorKind::File);
  return FehlerOK(app, message);
}

// ---- open ----

Status A_OeffnenExecute(AppState& app) {
  FileDialogRequest req = JobFileDialog("*.KVC");
  req.title = "Konfiguration \xC3\xB6" "ffnen";
  // The next job file is most often beside the current one; the per-user data folder
  // is only where nothing else is known (and may not even exist yet).
  if (const std::string current = ExtractFileDir(app.Session.JobFileName());
      !current.empty() && DirectoryExists(current) && !app.TempJobFile)
    req.initialDir = current;
  std::vector<std::string> files;
  if (!app.Dialogs().ChooseOpenFiles(req, files) || files.empty()) return Status::Ok();
  return OpenJobFile(app, WithDefaultExt(files.front(), "INI"));
}

Status OpenJobFile(AppState& app, const std::string& name) {
  JobSession& s = app.Session;
  s.RunStartTime = Now();
  if (!FileExists(name)) {
    ReportCommandError(app, "#001 Datei " + name + " wurde nicht gefunden");
    return Status::Error(ENOENT, "#001");
  }
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    ReportCommandError(app, "#002 Datei " + name + " konnte nicht gepr\xC3\xBC" "ft werden");
    return Status::FromErrno(errno, name);
  }
  if (app.JobFileSizeCheck && static_cast<std::int64_t>(st.st_size) > kJobFileSizeLimit) {
    ReportCommandError(app, "#003 Datei " + name + " ist \xC3\xBC" "ber 100MB gro\xC3\x9F oder keine g\xC3\xBCltige KARVENO Datei");
    ReportCommandError(app, "#003 Datei " + name + " benutzen Sie /NoCheck um gr\xC3\xB6\xC3\x9F" "ere KVC zu laden.");
    return Status::Error(EFBIG, "#003");
  }
  IniFile ini(name);
  if (!ini.LoadStatus()) {
    ReportCommandError(app, "#005 Datei " + name + " ist keine g\xC3\xBCltige KARVENO Datei");
    return ini.LoadStatus();
  }
  if (ini.ReadString("common", "ProgZeitsteuerung_Checked", "x") == "x") {
    const bool goOn = ReportCommandError(app, "#004 Datei " + name + " ist keine g\xC3\xBCltige KARVENO Datei");
    // Loading a file without any job would save a new job into it at once: a file that
    // is no job file at all is never opened, so it cannot be overwritten.
    if (!goOn || !HasJobSections(ini)) return Status::Error(EINVAL, "#004");
  }

  OptionsClear(s, true);
  EditClear(s, true);
  const std::string previous = s.JobFileName();
  s.SetJobFileName(name);
  LeaveTempJobFile(app, previous, false);
  s.JobList.ItemIndex = -1;
  s.JobSection = "job0";
  Status load = RestoreForm(s);
  if (!load) {
    ReportCommandError(app, "#006 Datei " + name + " konnte nicht ge\xC3\xB6" "ffnet werden");
    return load;
  }
  SetCaption(app);
  s.Opt("SuchPfad").SetHint(s.Opt("SuchPfad").Text());
  s.Opt("ZielPfad").SetHint(s.Opt("ZielPfad").Text());
  return Status::Ok();
}

// ---- save ----

Status A_SichernExecute(AppState& app, SaveOrigin origin) {
  JobSession& s = app.Session;
  if (origin == SaveOrigin::User && app.TempJobFile && !s.RunActive) return A_UnterExecute(app);
  if (!EmptyListAnswered(app)) return Status::Error(ECANCELED, "Auftragsliste ist leer");
  s.HasChanged = true;
  // The user's own save asks where another program changed the same settings meanwhile.
  std::optional<AskingSaves> asking;
  if (origin == SaveOrigin::User) asking.emplace(s);
  Status st = SaveForm(s, "A_SichernExecute");
  asking.reset();
  if (st.code == kSaveReloadAsked || st.code == kSaveCancelled) return st;  // the user's answer
  if (!st && !s.RunActive) {
    ReportCommandError(app, "Datei " + s.JobFileName() + " konnte nicht gespeichert werden." + kBreak + SysErrorText(st));
    return A_UnterExecute(app);
  }
  if (st) s.SaveActionEnabled = false;
  return st;
}

Status A_UnterExecute(AppState& app) {
  JobSession& s = app.Session;
  if (!EmptyListAnswered(app)) return Status::Error(ECANCELED, "Auftragsliste ist leer");
  FileDialogRequest req = JobFileDialog(s.JobFileName());
  if (app.TempJobFile && !app.DefaultJobFile.empty()) {
    // The temporary name means nothing to the user; the default job file is found again.
    const std::string folder = ExtractFileDir(app.DefaultJobFile);
    if (DirectoryExists(folder) || ForceDirsW(folder)) {
      req.initialDir = folder;
      req.fileName = app.DefaultJobFile;
    }
  }
  req.title = "Konfiguration speichern unter";
  std::string chosen;
  Status result = Status::Error(ECANCELED, "abgebrochen");
  if (app.Dialogs().ChooseSaveFile(req, chosen) && !chosen.empty()) {
    const std::string name = WithDefaultExt(chosen, "KVC");
    if (!FileExists(name) || AskYesNo("Datei " + name + " \xC3\xBC" "berschreiben?")) {
      try {
        // The copy carries the other jobs' sections, which the save does not rewrite.
        // A job file that was never written has none: the save alone makes the file.
        const bool copied = !FileExists(s.JobFileName()) || CopyFileForced(s.JobFileName(), name).ok();
        if (copied) {
          // The copy has the old file's permissions; a read-only job file (the usual
          // reason why Save failed) would make the new one refuse the save as well, and
          // a world-readable one would show its secrets.
          OwnerOnlyMode(name, S_IWUSR);
          const std::string previous = s.JobFileName();
          s.SetJobFileName(name);
          s.HasChanged = true;
          result = SaveForm(s, "A_unterexecute");
          if (!result)
            ReportCommandError(app, "Datei " + name + " konnte nicht gesichert werden," + kBreak + SysErrorText(result));
          // Without the save the temporary file may hold what the new one lacks.
          if (result) LeaveTempJobFile(app, previous, false);
          else app.TempJobFile = false;
        } else {
          result = Status::Error(EIO, "Datei " + name + " konnte nicht gesichert werden");
          ReportCommandError(app, result.text);
        }
      } catch (const std::exception& e) {
        result = Status::Error(EIO, e.what());
        ReportCommandError(app, "Datei " + name + " konnte nicht gesichert werden," + kBreak + e.what());
      }
    }
  }
  SetCaption(app);
  return result;
}

bool ChangesOnlyInTempJobFile(const AppState& app) { return app.TempJobFile && app.Session.ChangedByUser; }

// ---- new ----

Status A_NeuExecute(AppState& app) {
  JobSession& s = app.Session;
  Status st;
  try {
    const std::string previous = s.JobFileName();
    s.SetJobFileName(NewJobFileName());
    LeaveTempJobFile(app, previous, true);
    EditClear(s, true);
    s.Opt("AuftragInfo").SetLines(StringList());
    OptionsClear(s, true);
    s.JobList.Clear();
    s.EditJob.clear();
    s.JobIndex = 0;
    s.JobSection = "job0";
    OptSetUpdateClick(s);
    FormChange(s);
    // The new file must be written even when the save action was already enabled.
    s.HasChanged = true;
    st = SaveForm(s, "A_NeuExecute");
    s.ChangedByUser = false;  // the preset is no change of the user's
  } catch (const std::exception& e) {
    st = Status::Error(EIO, e.what());
  }
  SetCaption(app);
  return st;
}

// ---- backup copy ----

std::string Unter2Click(AppState& app) {
  JobSession& s = app.Session;
  const std::string file = s.JobFileName();
  const std::string folder = BackupCopyFolder(file);
  const std::string name = BackupCopyName(file, Now());
  const std::string target = JoinPath(folder, name);
  const std::string besideTarget = JoinPath(ExtractFileDir(file), name);
  try {
    if (app.Unter2Tag == 1) {
      ForceDirsW(folder);
      if (CopyToBackup(file, target)) return target;
      if (CopyToBackup(file, besideTarget)) return besideTarget;
      DebugTrace("Sicherheitskopie " + file + " nicht m\xC3\xB6glich");
      return {};
    }
    std::string where = target;
    if (!DirectoryExists(folder) && !ForceDirsW(folder)) {
      ReportCommandError(app, std::string("Der Ordner ") + kBreak + folder + kBreak + "konte nicht angelegt werden");
      where = besideTarget;
    }
    if (CopyToBackup(file, where)) {
      MsgInfo(std::string("Die Konfiguration wurde in die Datei") + kBreak + where + kBreak + "gesichert");
      return where;
    }
    ReportCommandError(app, std::string("Die Konfiguration konnte nicht in Datei") + kBreak + where + kBreak +
                                "gesichert werden");
  } catch (const std::exception& e) {
    ReportCommandError(app, std::string("Die Konfiguration konnte nicht in Datei") + kBreak + target + kBreak +
                                "gesichert werden," + kBreak + e.what());
  }
  return {};
}

}  // namespace kv
