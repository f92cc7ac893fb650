/*
 * Gathers the folders of a start, picks or makes the job file among them and judges whether an
 * existing file can serve as one. CurrentStartFolders fills a StartFolders value, and the other
 * functions take the folders from it instead of asking the system again. SettleJobFile carries the
 * main path: it splits the "/INI=" name, records it in AppState and its session, then accepts,
 * searches for or creates the file through CreateEmptyJobFile. Failures come back as a Status
 * whose text is the finished German report. CheckJobFileContent only reads, so it can be asked
 * about a path without changing anything there.
 */
#include "jobs/jobfile/JobFileLadder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgramFiles.h"
#include "foundation/SystemHelpers.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/state/AppState.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/JobFolders.h"
#include "platform/Status.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

// An empty folder stays empty instead of becoming "/", because empty is the mark for "no such
// folder" that the searches below skip.
std::string WithSlash(const std::string& dir) { return dir.empty() ? dir : IncludeTrailingPathDelimiter(dir); }

std::string CurrentDir() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) return buf;
  return "/";
}

// Case does not matter, and the prefixes are loose on purpose of numbered sections: "Job12" and
// "sqlStatement3" pass, and so does any other name that begins with "job".
bool IsJobSectionName(const std::string& name) {
  for (const char* exact : {"JobList", "common", "karveno"})
    if (AnsiSameText(name, exact)) return true;
  for (const char* prefix : {"job", "DirExcludeList", "sqlStatement", "common."})
    if (AnsiStartsText(prefix, name)) return true;
  return false;
}

template <class Folders>
std::string FolderLines(const Folders& folders) {
  std::string out;
  for (const std::string& f : folders) out += "  " + f + "\r\n";
  return out;
}

// A braced list cannot be deduced by the template, hence this overload. The empty angle brackets
// force the template; a plain call would pick this overload again and recurse without end.
std::string FolderLines(std::initializer_list<std::string> folders) { return FolderLines<>(folders); }

std::string JobFileReport(const std::string& base, const std::string& folderLines) {
  return "Die erforderliche INI Datei \r\n  " + base + "\r\nwurde in folgenden Ordnern nicht gefunden\r\n" +
         "oder konnte dort nicht angelegt werden.\r\n" + folderLines + "Das Programm wird beendet.";
}

// Empty folderLines mean the name came with its own folder: the sentence then ends after "nicht
// gefunden" and no searched folders are listed.
std::string MissingJobFileReport(const std::string& name, const std::string& folderLines) {
  return "Die Auftragsdatei \r\n  " + name + "\r\nwurde nicht gefunden" +
         (folderLines.empty() ? std::string(".\r\n") : " (gesucht in:)\r\n" + folderLines) +
         "Mit /run, /start, /stop, /time, /down, /mailing oder /halt wird keine Auftragsdatei angelegt.\r\n"
         "Das Programm wird beendet.";
}

}  // namespace

StartFolders CurrentStartFolders() {
  StartFolders f;
  f.current = WithSlash(CurrentDir());
  f.program = WithSlash(GetExeDir());
  std::string temp;
  // Without a private temp folder the field stays empty; NewTempJobFileName then gives no name and
  // SettleJobFile passes over that step.
  if (UserPrivateTempDir(temp)) f.temp = WithSlash(temp);
  f.appData = WithSlash(GetAppDataDir());
  if (const std::string earlier = LegacyPerUserDataDir(); !earlier.empty()) f.earlierAppData.push_back(WithSlash(earlier));
  f.programBaseName = GetExeBaseName();
  return f;
}

std::vector<std::string> DefaultJobFileCandidates(const StartFolders& f) {
  std::vector<std::string> out;
  auto add = [&](const std::string& dir) {
    // An unknown folder must not yield a bare "karveno.kvc", which would be looked up in the
    // current folder.
    if (dir.empty()) return;
    const std::string file = dir + f.programBaseName + ".kvc";
    // Two folder fields may name the same place; the exact path is kept once, at its earlier
    // position, so the report does not list it twice.
    for (const std::string& known : out)
      if (known == file) return;
    out.push_back(file);
  };
  add(f.appData);
  for (const std::string& dir : f.earlierAppData) add(dir);
  return out;
}

std::string FindDefaultJobFile(const StartFolders& f) {
  for (const std::string& file : DefaultJobFileCandidates(f))
    if (FileExists(file)) return file;
  return {};
}

std::string MissingDefaultJobFileReport(const StartFolders& f) {
  std::vector<std::string> folders;
  // The folders are derived from the candidates themselves, so the report names exactly the places
  // FindDefaultJobFile looks in.
  for (const std::string& file : DefaultJobFileCandidates(f)) folders.push_back(ExtractPathW(file));
  return "Die Auftragsdatei \r\n  " + f.programBaseName + ".kvc\r\nwurde nicht gefunden (gesucht in:)\r\n" +
         FolderLines(folders) +
         "Ohne Auftragsdatei und ohne Quelle (/Q=) gibt es keinen Auftrag, der laufen kann: eine Auftragsdatei "
         "angeben (karveno DATEI.kvc /run) oder Quelle und Ziel (karveno QUELLE ZIEL /run).\r\n"
         "Das Programm wird beendet.";
}

std::string NewTempJobFileName(const StartFolders& f) {
  if (f.temp.empty()) return {};
  TDateTime t = Now();
  // A TDateTime counts days, so 1/86400000 is one millisecond, the finest step of the stamp. A
  // thousand tries therefore cover about one second from now. The name is only chosen here; the
  // file is made later by CreateEmptyJobFile.
  for (int i = 0; i < 1000; ++i) {
    const std::string name = f.temp + FileStampText(t) + ".TMP";
    if (!PathExists(name)) return name;
    t += 1.0 / 86400000.0;  // one millisecond on
  }
  return f.temp + FileStampText(t) + ".TMP";
}

Durability JobFileDurability(const std::string& jobFile) {
  return IsTempJobFile(jobFile) ? Durability::Scratch : Durability::Flushed;
}

Status CreateEmptyJobFile(const std::string& path) {
  if (FileExists(path)) return Status::Ok();
  if (Status made = ForceFileDir(path); !made) return made;
  // A job file may hold secrets: its owner's alone.
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) {
    // errno is kept at once, since the FileExists call below may overwrite it.
    const int err = errno;
    // Another process may make the file between the first check and the open. O_EXCL reports that
    // as EEXIST, and the other's file is accepted untouched, just as if it had been there from the
    // start.
    if (err == EEXIST && FileExists(path)) return Status::Ok();
    return Status::FromErrno(err);
  }
  return Status::Ok();
}

Status SettleJobFile(AppState& app, const StartFolders& f) {
  JobSession& s = app.Session;
  // The name keeps its case: on a case-sensitive file system an upper-cased name would
  // be another, empty file.
  std::string name = Trim(OptionValue("/INI=", app.Optionen));
  // A name with a folder part lies where that folder lies here: a share at its mount, a
  // drive letter at its folder, a relative folder below the current one.
  if (name.find('/') != std::string::npos || NamesShareOrDrive(name)) {
    const UserFolder where = ResolveUserFolder(name, f.current);
    if (!where.ok())
      return Status::Error(ENOENT, "Die Auftragsdatei " + name +
                                       " liegt auf einer Freigabe oder einem Laufwerk, das nicht verbunden ist; "
                                       "das Programm wird beendet.");
    name = where.path();
  }
  // The split runs after the folder is resolved: "/data/a.kvc" gives the folder "/data/" with its
  // slash and the base name "a.kvc".
  const std::size_t slash = name.rfind('/');
  const bool hasFolder = slash != std::string::npos;
  if (hasFolder) {
    app.JobFileBaseName = name.substr(slash + 1);
    app.JobFileFolder = name.substr(0, slash + 1);
  } else {
    // A bare name starts out in the current folder. If the search below settles on another folder,
    // only the session's job file name follows; JobFileFolder keeps the current one.
    app.JobFileBaseName = name;
    app.JobFileFolder = f.current;
    name = f.current + name;
  }
  // Set before any check, so the session carries this name even when an error is returned.
  s.SetJobFileName(name);

  // A temporary job file is made even with a run switch, because this branch returns before that
  // rule is applied.
  if (app.TempJobFile) {
    Status st = name.empty() || app.JobFileBaseName.empty()
                    ? Status::Error(ENOENT, "Kein privater temporärer Ordner")
                    : CreateEmptyJobFile(name);
    if (!st)
      return Status::Error(st.code, "Die erforderliche Temp-Datei \r\n  " + app.JobFileBaseName +
                                        "\r\nkonnte dort nicht angelegt werden.\r\n" + st.text +
                                        "\r\nDas Programm wird beendet.");
    return Status::Ok();
  }
  // Without a base name the path is just a folder, which the PathExists test below would accept as
  // the job file.
  if (app.JobFileBaseName.empty())
    return Status::Error(EINVAL, JobFileReport(app.JobFileBaseName, FolderLines({app.JobFileFolder})));
  // Anything of that name ends the search, even a folder or a pipe; whether it is usable is for
  // CheckJobFileContent to tell.
  if (PathExists(name)) return Status::Ok();

  // A start that runs and ends never makes a job file: a mistyped name would "run" a
  // new, empty job and report success.
  const bool runs = RunSwitchGiven(app.Optionen);
  if (hasFolder) {
    // A job file named with its folder is used there and nowhere else.
    if (runs) return Status::Error(ENOENT, MissingJobFileReport(name, {}));
    if (CreateEmptyJobFile(name)) return Status::Ok();
    return Status::Error(EACCES, JobFileReport(app.JobFileBaseName, FolderLines({app.JobFileFolder})));
  }
  const std::string folders[] = {f.current, f.program, f.temp};
  // Looking and making are two separate passes. In a single one, a missing file in the current
  // folder would be created there and hide an existing one in the program folder.
  for (const std::string& dir : folders) {
    if (dir.empty()) continue;
    if (PathExists(dir + app.JobFileBaseName)) {
      s.SetJobFileName(dir + app.JobFileBaseName);
      return Status::Ok();
    }
  }
  if (runs)
    return Status::Error(ENOENT,
                         MissingJobFileReport(app.JobFileBaseName, FolderLines({f.current, f.program, f.temp})));
  for (const std::string& dir : folders) {
    if (dir.empty()) continue;
    if (CreateEmptyJobFile(dir + app.JobFileBaseName)) {
      s.SetJobFileName(dir + app.JobFileBaseName);
      return Status::Ok();
    }
  }
  return Status::Error(EACCES, JobFileReport(app.JobFileBaseName,
                                             FolderLines({app.JobFileFolder, f.current, f.program, f.temp})));
}

// The order matters: the kind of file is settled by name before anything is opened, then the raw
// bytes are tested, and only then is the text parsed for sections.
Status CheckJobFileContent(const std::string& path) {
  if (!PathExists(path)) return Status::Ok();
  if (DirectoryExists(path)) return Status::Error(EISDIR, "ist ein Ordner");
  // A link whose target is not there (a job file on a share that is not mounted), a
  // pipe or a device: nothing a run could read its jobs from, and nothing to be opened
  // (a pipe would wait for a writer).
  if (struct stat st {}; ::stat(path.c_str(), &st) != 0) return Status::Error(ENOENT, "ist eine Verknüpfung ins Leere");
  if (!FileExists(path)) return Status::Error(ENODEV, "ist keine gewöhnliche Datei");
  // The text completes "Die Auftragsdatei X ...": why the file cannot be read, in a few
  // words, not the system's whole notice.
  auto unreadable = [](const Status& st) {
    // A status without a positive system code is described as an input/output error, so the
    // parentheses hold a cause.
    std::string cause = SystemErrorCause(st.code > 0 ? st.code : EIO);
    if (!cause.empty() && cause.back() == '.') cause.pop_back();
    return Status::Error(st.code, "kann nicht gelesen werden (" + cause + ")");
  };
  std::string bytes;
  if (Status st = ReadFileBytes(path, bytes); !st) return unreadable(st);
  // One zero byte anywhere is enough, so text stored as UTF-16 is refused as well.
  if (bytes.find('\0') != std::string::npos) return Status::Error(EINVAL, "ist keine Textdatei");
  // A file fresh from CreateEmptyJobFile has no section yet and must pass, as must one with only
  // blanks or line ends.
  if (Trim(bytes).empty()) return Status::Ok();
  IniFile ini(path);
  if (!ini.LoadStatus()) return unreadable(ini.LoadStatus());
  // One known section suffices: a file with "[Other]" and "[job0]" is accepted, one with "[Other]"
  // alone is not.
  for (const IniFile::Section& sec : ini.Sections())
    if (IsJobSectionName(sec.name)) return Status::Ok();
  return Status::Error(EINVAL, "ist keine KARVENO Auftragsdatei");
}

}  // namespace kv
