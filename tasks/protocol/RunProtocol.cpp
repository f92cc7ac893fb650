#include "tasks/protocol/RunProtocol.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/Placeholders.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "platform/FileBatch.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"
#include "tasks/protocol/ProtocolFile.h"
#include "tasks/protocol/ProtocolHtml.h"
#include "tasks/protocol/ProtocolSecrets.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

const std::string kTildeLine(78, '~');
const std::string kExternLine(78, 'x');

bool Checked(RunContext& run, const char* name) {
  const Option* o = run.Find(name);
  return o && o->IsCheckBox() && o->Checked();
}

std::string OptText(RunContext& run, const char* name) {
  const Option* o = run.Find(name);
  return o ? o->Text() : std::string();
}

// A file-name part that names no file of its own.
bool UnusableFileName(const std::string& name) {
  const std::string t = Trim(name);
  return t.empty() || t == "." || t == "..";
}

// Loads an existing protocol file; a missing file is an empty old content.
bool LoadOldContent(const std::string& path, StringList& into) {
  into.Clear();
  if (!PathExists(path)) return true;
  if (!FileExists(path)) return false;  // no regular file: never read, never replaced
  if (!into.LoadFromFile(path)) {
    into.Clear();
    return false;
  }
  return true;
}

// A protocol that lands in the shared temp folder is readable by its owner only: the
// file is made empty with mode 0600 before the first save (a rewrite keeps the mode).
void MakePrivateFile(const std::string& path) {
  // Only the mode matters; the descriptor closes at once.
  (void)UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

}  // namespace

std::string FullProtocolName(const std::string& jobDescriptionName) {
  return ChangeFileExt(jobDescriptionName, "_V.LOG");
}

std::string RunProtocol::Expand(RunContext& run, const std::string& text, TDateTime time) const {
  return getkarvenovar(text, time, run.Session(), Env, SecretForm::Masked).text;
}

void RunProtocol::DebugNames(RunContext& run, const char* step) {
  run.DebugLine(std::string("LogSave ") + step + ") LastLogFileName : " + LastLogFileName);
  run.DebugLine(std::string("LogSave ") + step + ") LastLogFileName2: " + LastLogFileName2);
}

const StringList& RunProtocol::VersionListing() {
  if (VersionInfo.Empty()) {
    StringList raw;
    ProgramVersionInfo(&raw, true);
    for (std::string l : raw) {
      for (char& c : l)
        if (c == '=') c = '\t';
      VersionInfo.Add(std::move(l));
    }
  }
  return VersionInfo;
}

void RunProtocol::LogCreate(RunContext& run, StringList& list, StringList& second, ProtocolKind kind) {
  list.Clear();
  second.Clear();
  run.DebugLine(" LogCreate LogTyp:" + std::to_string(static_cast<int>(kind)));
  std::string step;
  try {
    const JobSession& s = run.Session();
    if (kind == ProtocolKind::JobDescription) {
      std::string text = Expand(run, OptText(run, "AuftragInfo"), s.RunStartTime);
      if (Trim(text).empty()) text = Expand(run, "%Computername%\r\n" + VersionListing().Text(), s.RunStartTime);
      list.SetText(text);
    } else {
      step = "0";
      const LogBook& b = run.Log();
      step = "1";
      if (!b.dxMemoAll.Empty()) {
        run.DebugLine(" LogCreate dxMemoAll.lines " + std::to_string(b.dxMemoAll.Count()));
        list.AddStrings(b.dxMemoAll);
        list.Add("");
      }
      struct Block {
        const char* step;
        const StringList& memo;
        const char* title;
        const std::string& frame;
      };
      const Block blocks[] = {
          {"2", b.dxMemoErr, " Fehlerliste", kTildeLine},     {"3", b.dxMemoDir, " Ordnerliste", kTildeLine},
          {"4", b.dxMemoFile, " Dateiliste", kTildeLine},     {"5", b.dxMemoHtml, " Html-Protokoll", kTildeLine},
          {"6", b.dxMemoSql, " Sql-Protokoll", kTildeLine},   {"7", b.dxMemoExt, " Externe Protokolle", kExternLine},
      };
      for (const Block& k : blocks) {
        step = k.step;
        if (k.memo.Empty()) continue;
        list.Add("");
        list.Add(k.frame);
        list.Add(k.title);
        list.Add("");
        list.AddStrings(k.memo);
        list.Add("");
        list.Add(k.frame);
        list.Add("");
      }
    }
    MaskSecrets(list, RunSecrets(run));
  } catch (const std::exception&) {
    ErrLine(run, DateTimeStampText(Now()) + " LogCreate: Fehler beim Erstellen der Protokolldatei (" + step + ")");
  }
}

bool RunProtocol::LogAsHtml(RunContext& run, StringList& list, const std::string& fileName) {
  FileBatch batch;
  if (!LogAsHtml(run, list, fileName, batch)) return false;
  const std::vector<Status> done = batch.Commit();
  return std::all_of(done.begin(), done.end(), [](const Status& s) { return s.ok(); });
}

bool RunProtocol::LogAsHtml(RunContext& run, StringList& list, const std::string& fileName, FileBatch& batch) {
  try {
    const bool html = Checked(run, "SaveLogHtml");
    // The plain file never holds the frame, also when the list was framed before.
    if (html || IsHtmlFramed(list)) StripHtmlFrame(list);
    MaskSecrets(list, RunSecrets(run));
    if (Status st = StageProtocolFile(batch, list, fileName); !st) {
      DebugTrace("LogAsHtml " + st.text);
      return false;
    }
    if (html) {
      AddHtmlFrame(list);
      if (Status st = StageProtocolFile(batch, list, fileName + ".html"); !st) {
        DebugTrace("LogAsHtml " + st.text);
        return false;
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void RunProtocol::SaveFailed(RunContext& run, const std::string& name, std::vector<std::string>& reported) {
  // One line for a protocol file, also when its HTML copy failed with it.
  if (std::find(reported.begin(), reported.end(), name) != reported.end()) return;
  reported.push_back(name);
  ErrLine(run, DateTimeStampText(Now()) + " LogSave: Fehler beim Erstellen der Protokolldatei " + name);
}

void RunProtocol::CommitSave(RunContext& run, FileBatch& batch, const std::vector<std::string>& owners,
                             std::vector<std::string>& reported) {
  const std::vector<Status> done = batch.Commit();
  for (std::size_t i = 0; i < done.size() && i < owners.size(); ++i) {
    if (done[i]) continue;
    DebugTrace("LogAsHtml " + done[i].text);
    SaveFailed(run, owners[i], reported);
  }
}

std::pair<std::string, std::string> RunProtocol::ProtocolFileNames(RunContext& run, const ProtocolRun& when) {
  const JobSession& s = run.Session();
  const std::string job = s.JobFileName();
  // A temporary job file's folder is emptied at logout: its protocols go elsewhere.
  const std::string jobDir = ProtocolBaseFolder(job);
  const std::string defaultName =
      ChangeFileExt(job.empty() ? std::string("karveno") : job, "") + "_V" + FileStampText(when.RunStartStamp) +
      ".LOG";
  std::string name = defaultName;
  if (const std::string logDatei = OptText(run, "LogDatei"); !Trim(logDatei).empty())
    name = Expand(run, logDatei, when.RunStartStamp);
  std::string file = ExtractFileName(name);
  if (UnusableFileName(file)) {
    name = defaultName;
    file = ExtractFileName(name);
  }
  // A relative folder is taken beside the job file: the current folder of a scheduled
  // or headless start is no place anyone would look for a protocol. A share or drive
  // lies at its mount or folder; one that is not there stays as written, and the save
  // refuses it.
  auto anchored = [&](const std::string& folder) { return ResolveUserFolder(folder, jobDir).path(); };
  const std::string folder =
      Trim(when.LogFolder ? *when.LogFolder : Expand(run, OptText(run, "LogPfad"), s.RunStartTime));
  std::string path;
  if (!folder.empty()) {
    // A folder on a share lies in the share's mount (its login made it); one whose
    // share is not mounted stays as named, and is never made (LogSaveBtnClick).
    path = IncludeTrailingPathDelimiter(anchored(folder)) + file;
  } else {
    std::string base = ExtractFileDir(name);
    if (base.empty()) base = jobDir;
    path = IncludeTrailingPathDelimiter(anchored(base)) + "log/" + YearText(when.RunStartStamp) + "/" +
           MonthText(when.RunStartStamp) + "/" + file;
  }
  return {path, FullProtocolName(path)};
}

void RunProtocol::ErrLine(RunContext& run, const std::string& text) { run.Log().dxMemoErr.Add(text); }

void RunProtocol::MoveToTemp() {
  const std::string tmp = GetTempDir();
  LastLogFileName = tmp + ExtractFileName(LastLogFileName);
  LastLogFileName2 = FullProtocolName(LastLogFileName);
}

void RunProtocol::LogSaveBtnClick(RunContext& run, const ProtocolRun& when) {
  LogCreate(run, ProtoInfoList, ProtoInfoList2, ProtocolKind::JobDescription);
  LogCreate(run, ProtoList, ProtoList2, ProtocolKind::Full);
  DebugNames(run, "a");
  if (ProtoInfoList.Empty()) return;

  try {
    std::tie(LastLogFileName, LastLogFileName2) = ProtocolFileNames(run, when);
  } catch (const std::exception&) {
    ErrLine(run, DateTimeStampText(Now()) + " LogSave: Fehler beim Erstellen der Protokolldatei " + LastLogFileName);
    return;
  }
  DebugNames(run, "b");
  ProtoInfoList2.Clear();
  ProtoList2.Clear();
  DebugTrace("Log Save into " + LastLogFileName);

  // The old content is read under the folder's lock and only from files that the save
  // can replace; a file that exists but cannot be read is never overwritten (its runs
  // would be lost), the save then goes to the temp folder.
  const bool made = !NamesShareOrDrive(LastLogFileName) && ForceDirsOnDrive(ExtractFileDir(LastLogFileName));
  auto lock = std::make_unique<FolderLock>(ExtractFileDir(LastLogFileName));
  bool usable = made && ProbeProtocolFile(LastLogFileName) && ProbeProtocolFile(LastLogFileName2);
  if (usable && !(LoadOldContent(LastLogFileName, ProtoInfoList2) && LoadOldContent(LastLogFileName2, ProtoList2))) {
    DebugTrace("Log Save into new " + LastLogFileName);
    usable = false;
  }
  bool skipInfo = false;
  bool skipFull = false;
  if (!usable) {
    lock.reset();
    ErrLine(run, DateTimeStampText(Now()) +
                     (made ? " LogSave: Fehler beim Erstellen der Protokolldatei "
                           : " LogSave: Fehler beim Erstellen der Ordner für die Protokolldatei ") +
                     (CheckPathLength(LastLogFileName) ? LastLogFileName : CheckPathLength(LastLogFileName).text));
    ErrLine(run, DateTimeStampText(Now()) + " LogSave: Speichern im Temp Ordner " + GetTempDir());
    MoveToTemp();
    lock = std::make_unique<FolderLock>(ExtractFileDir(LastLogFileName));
    skipInfo = !LoadOldContent(LastLogFileName, ProtoInfoList2);
    skipFull = !LoadOldContent(LastLogFileName2, ProtoList2);
    for (const std::string& n : {LastLogFileName, LastLogFileName2}) {
      MakePrivateFile(n);
      if (Checked(run, "SaveLogHtml")) MakePrivateFile(n + ".html");
    }
  }
  DebugNames(run, "c");

  // Both files (and their HTML copies) are staged first and flushed together at the end.
  FileBatch batch;
  std::vector<std::string> owners;    // the protocol file of each staged file
  std::vector<std::string> reported;  // the protocol files with an error line
  auto append = [&](StringList& fresh, StringList& old, const std::string& name, bool skip) {
    bool ok = !skip;
    if (ok) {
      if (old.Empty()) {
        ok = LogAsHtml(run, fresh, name, batch);
      } else {
        old.AddStrings(fresh);
        ok = LogAsHtml(run, old, name, batch);
      }
    }
    owners.resize(batch.Size(), name);
    if (!ok) SaveFailed(run, name, reported);
  };
  append(ProtoInfoList, ProtoInfoList2, LastLogFileName, skipInfo);
  fullOldContent_ = ProtoList2;
  fullSavedThisRun_ = !skipFull;
  append(ProtoList, ProtoList2, LastLogFileName2, skipFull);
  CommitSave(run, batch, owners, reported);
  lock.reset();
  DebugNames(run, "d");
}

void RunProtocol::BuildTexts(RunContext& run) {
  LogCreate(run, ProtoInfoList, ProtoInfoList2, ProtocolKind::JobDescription);
  LogCreate(run, ProtoList, ProtoList2, ProtocolKind::Full);
}

void RunProtocol::ClearJobDescription() {
  ProtoInfoList.Clear();
  ProtoInfoList2.Clear();
  fullSavedThisRun_ = false;
  fullOldContent_.Clear();
}

void RunProtocol::RewriteFullProtocol(RunContext& run) {
  LogCreate(run, ProtoList, ProtoList2, ProtocolKind::Full);
  if (!fullSavedThisRun_ || LastLogFileName2.empty()) return;
  FolderLock lock(ExtractFileDir(LastLogFileName2));
  StringList all = fullOldContent_;
  all.AddStrings(ProtoList);
  FileBatch batch;
  std::vector<std::string> reported;
  if (!LogAsHtml(run, all, LastLogFileName2, batch)) SaveFailed(run, LastLogFileName2, reported);
  CommitSave(run, batch, std::vector<std::string>(batch.Size(), LastLogFileName2), reported);
}

void AttachProtocolOptionRules(JobSession& session) {
  // The two boxes exclude each other; the rules hold the options they tie.
  Option& single = session.Opt("SaveLogSingle");
  Option& exclude = session.Opt("SaveLogSingleExclude");
  exclude.Subscribe([&single](Option& o) {
    if (o.Checked()) single.SetChecked(false);
  });
  auto keepSingle = [&single, &exclude](Option&) {
    if (single.Checked()) exclude.SetChecked(false);
  };
  single.Subscribe(keepSingle);
  session.Opt("SaveLogHtml").Subscribe(keepSingle);
}

}  // namespace kv
