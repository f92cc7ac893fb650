#include "jobs/jobfile/JobFile.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DateUtils.h"
#include "foundation/FoundationLists.h"
#include "foundation/ListStorage.h"
#include "foundation/MessageLog.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFileSync.h"
#include "jobs/jobfile/StorageSections.h"
#include "jobs/options/OptionDefaults.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace kv {

namespace {

void ReportSaveFailure(JobSession& s, const Status& st) {
  DebugTrace(" SaveForm Fehler may be ReadOnly Job=" + std::to_string(s.JobIndex));
  const std::string text = SaveFailureText(s, st);
  LogListAddTo(&MeldeInfo, text, 1, kMsgIo);
  if (s.OnSaveFailed) s.OnSaveFailed(st);
}

bool JobIndexValid(const JobSession& s) { return s.JobIndex >= 0 && s.JobIndex < s.JobList.Count(); }

// A save or load at work: the run's timed write of what waits comes after it.
class BusyWithFile {
 public:
  explicit BusyWithFile(JobSession& s) : y_(SyncOf(s)) { ++y_.busy; }
  ~BusyWithFile() { --y_.busy; }
  BusyWithFile(const BusyWithFile&) = delete;
  BusyWithFile& operator=(const BusyWithFile&) = delete;

 private:
  JobFileSync& y_;
};

// What the loads found, as a save starts: a save that is not written (refused, failed,
// cancelled) puts it back, so that the next save finds the same changes again.
struct LoadedBefore {
  LoadedStorage job, common;
  LoadedList folders, sql;
  std::shared_ptr<const LoadedJobList> jobList;
};

LoadedBefore Remember(const JobFileSync& y) {
  return {y.job, y.common, y.folders, y.sql, y.jobList};
}

void PutBack(JobFileSync& y, LoadedBefore b) {
  y.job = std::move(b.job);
  y.common = std::move(b.common);
  y.jobList = std::move(b.jobList);
  y.folders = std::move(b.folders);
  y.sql = std::move(b.sql);
}

bool AnsweredByUser(const Status& st) { return st.code == kSaveReloadAsked || st.code == kSaveCancelled; }

// The changes a save noted, to the disk, or to the wait of a held or paced save. A file
// marked read-only fails at once, also when the save would wait.
Status FinishSave(JobSession& s) {
  Status st = CheckNotReadOnly(JobFilePath(s));
  if (!st || SaveWaits(s)) return st;
  return WriteWaitingChanges(s, s.AskingSaves > 0 ? ConflictQuestion::Ask : ConflictQuestion::Skip);
}

// A save that failed (or that the user answered with reload or cancel) outside a wait
// leaves the file as it was and finds its changes again next time; while saves wait,
// what they changed stays for the next write.
void UndoSave(JobSession& s, LoadedBefore& before) {
  if (s.HoldingSaves || s.PacingSaves > 0) return;
  DropWaitingChanges(s);
  PutBack(SyncOf(s), std::move(before));
}

// What waits of held or paced saves, written now; a failure is the failed save it is.
Status WriteWaitingSaves(JobSession& s) {
  JobFileSync& y = SyncOf(s);
  if (y.waiting.Empty()) return Status::Ok();
  Status st = CheckNotReadOnly(JobFilePath(s));
  if (st) st = WriteWaitingChanges(s, ConflictQuestion::Skip);
  if (!st) {
    s.HasChanged = true;
    ReportSaveFailure(s, st);
  }
  return st;
}

// The pump's look at a run's waiting saves: written once their second is over.
void WriteDueSaves(JobSession& s) {
  JobFileSync& y = SyncOf(s);
  if (y.busy > 0 || y.waiting.Empty() || SaveWaits(s)) return;
  try {
    if (!WriteWaitingSaves(s)) {
      // Tried again a second later, not at every pump.
      y.lastWrite = std::chrono::steady_clock::now();
      y.wrote = true;
    }
  } catch (const std::exception& e) {
    DebugTrace(std::string(" SaveForm ") + e.what());
  }
}

// The user chose to reload: the unsaved changes go, the job and the list come from the
// file as it is now.
void ReloadAfterConflict(JobSession& s) {
  s.HasChanged = false;
  s.SaveActionEnabled = false;
  const int tag = s.JobListTag;
  s.JobListTag = 0;
  s.JobSection = "job" + std::to_string(s.JobIndex);
  (void)RestoreForm(s);  // an unreadable file shows the defaults; the last error says why
  s.JobListTag = tag;
}

// SaveForm on the kept job file.
Status SaveFormWith(JobSession& s, IniFile& ini, std::string_view reason) {
  s.SetProgressCaption("Auftragsdatei Sichern");
  DebugTrace(std::string(reason));
  const std::string file = JobFilePath(s);
  if (!s.HasChanged && !s.RunActive) {
    s.SetProgressCaption("Auftragsdatei " + file + " sichern beendet");
    return Status::Ok();
  }
  const BusyWithFile busy(s);
  LoadedBefore before = Remember(SyncOf(s));
  Status st;
  try {
    s.SetProgressCaption("Auftragsliste " + file + " sichern");
    NoteJobListChanges(s, ini);
    if (JobIndexValid(s)) {
      s.JobSection = "job" + std::to_string(s.JobIndex);
      s.SetProgressCaption("Auftrag " + s.JobSection + " sichern");
      st = NoteJobChanges(s, ini);
    }
    if (st) {
      s.SetProgressCaption("Auftragseinstellungen " + file + " sichern");
      st = NoteCommonChanges(s, ini);
    }
    if (st) st = FinishSave(s);
  } catch (const std::exception& e) {
    st = Status::Error(EIO, e.what());
  }
  if (!st) {
    // The file is as it was: the job stays marked as changed.
    UndoSave(s, before);
    if (st.code == kSaveReloadAsked) {
      ReloadAfterConflict(s);
      return st;
    }
    if (!AnsweredByUser(st)) {
      s.SetProgressCaption("Auftragseinstellungen " + file + " nicht gesichert");
      ReportSaveFailure(s, st);
    }
    s.SetProgressCaption("Auftragsdatei " + file + " nicht gesichert");
    return st;
  }
  s.SetProgressCaption("Auftragsliste " + file + " gesichert");
  if (JobIndexValid(s)) s.SetProgressCaption("Auftrag " + s.JobSection + " gesichert");
  s.SetProgressCaption("Auftragseinstellungen " + file + " gesichert");
  s.HasChanged = false;
  s.SaveActionEnabled = false;
  s.SetProgressCaption("Auftragsdatei " + file + " sichern beendet");
  return Status::Ok();
}

// The first job of an empty list: "Neu " and the time stamp, checked and selected, with
// the job options cleared.
void DefaultNewJobEntry(JobSession& s) {
  s.EditJob = "Neu " + DateTimeStampText(Now());
  CheckListInsert(s.JobList, s.EditJob, true);
  s.JobIndex = s.JobList.ItemIndex;
  EditClear(s, false);
  OptionsClear(s, false);
}

void ProgrammStorageRestorePlacement(JobSession& s, const IniFile& ini) {
  RereadSpinEdits(s.Model(), Storage::Common, ini, "common");
  const std::string v = ini.ReadString("common", "SummeLog_state", "");
  for (CheckState st : {CheckState::Unchecked, CheckState::Grayed, CheckState::Checked})
    if (v == CheckStateName(st)) s.Opt("SummeLog").SetState(st);
}

void AuftragsStorageRestorePlacement(JobSession& s, IniFile& ini) {
  s.JobIndex = s.JobList.ItemIndex;
  // A broken state ends the list there; the jobs before it are loaded, as ever.
  if (s.JobListTag == 0) (void)IniLoadList(s.JobList, ini, "");
  bool createdFirst = false;
  if (s.JobList.Count() == 0) {
    s.HasChanged = true;
    if (s.NewJobEntry) s.NewJobEntry(s);
    else DefaultNewJobEntry(s);
    if (s.JobList.Count() == 0) CheckListInsert(s.JobList, "Neu " + DateTimeStampText(Now()), true);
    s.JobList.ItemIndex = 0;
    s.JobIndex = 0;
    // The first job gets the forced defaults; what the file still holds of a job goes on
    // top of them, so that converting an older single-job file keeps its settings.
    OptSetDefaultExecute(s, true);
    if (ini.SectionExists("karveno") && !ini.SectionExists("job0")) NoteRenamedSection(s, ini, "karveno", "job0");
    if (ini.SectionExists("DirExcludeList") && !ini.SectionExists("DirExcludeList0"))
      NoteRenamedSection(s, ini, "DirExcludeList", "DirExcludeList0");
    s.JobSection = "job0";
    ReadStorageSection(s.Model(), Storage::Job, ini, "job0");
    (void)IniLoadList(s.DirExcludeList, ini, "0");  // a broken state ends the list there
    IniLoadSynEdit("sqlStatement", s.SqlStatement, ini, "0");
    // Everything of the first job and the forced defaults goes into the file.
    ForgetLoaded(s);
    (void)SaveFormWith(s, ini, "On NewJobEntry 1 Save Form");  // a failed save is reported by the save itself
    createdFirst = true;
  } else {
    if (s.JobIndex >= 0 && s.JobIndex < s.JobList.Count()) s.JobList.ItemIndex = s.JobIndex;
    if (s.JobList.ItemIndex < 0 || s.JobList.ItemIndex >= s.JobList.Count()) s.JobList.ItemIndex = 0;
    s.JobIndex = s.JobList.ItemIndex;
    s.JobSection = "job" + std::to_string(s.JobIndex);
  }
  RereadSpinEdits(s.Model(), Storage::Job, ini, s.JobSection);
  if (s.Opt("OptHtmlTimeout1").Value() == 0) s.Opt("OptHtmlTimeout1").SetValue(10);
  if (s.Opt("OptHtmlTimeout2").Value() == 0) s.Opt("OptHtmlTimeout2").SetValue(3600);

  const std::string n = std::to_string(s.JobList.ItemIndex);
  const std::string file = s.JobFileName();
  auto guarded = [&](const char* what, auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      DebugTrace(std::string(what) + e.what());
    }
  };
  guarded("On Restore DirExclude Err.", [&] {
    if (!createdFirst) (void)IniLoadList(s.DirExcludeList, ini, n);  // a broken state ends the list there
  });
  guarded("On Restore SqlStatement Err.", [&] {
    if (!createdFirst) {
      s.SqlStatement.Clear();
      IniLoadSynEdit("sqlStatement", s.SqlStatement, ini, n);
    }
  });
  guarded("On Restore ", [&] {
    const int i = s.JobList.ItemIndex;
    if (i >= 0 && i < s.JobList.Count()) s.EditJob = s.JobList.Items[static_cast<std::size_t>(i)].text;
    std::string prog = s.ProgramPath.empty() ? ExecutablePath() : s.ProgramPath;
    std::string base = ExtractFileName(prog);
    base = base.substr(0, base.size() - ExtractFileExt(base).size());
    s.SetWindowCaption(base + " Auftrag = " + file);
  });
  guarded("On Restore ", [&] {
    if (ini.ValueExists("common", "LogPfad_TEXT")) s.Opt("LogPfad").SetText(Unquote(ini.ReadString("common", "LogPfad_TEXT", "")));
  });
  guarded("On Restore ", [&] {
    if (!createdFirst && ReadStorageSection(s.Model(), Storage::Common, ini, "common"))
      ProgrammStorageRestorePlacement(s, ini);
  });
  guarded("On Restore ", [&] {
    for (auto& hook : s.RefreshButtonEditHints) hook(s);
  });
}

}  // namespace

Status SaveForm(JobSession& s, std::string_view reason) {
  std::shared_ptr<IniFile> ini;
  if (Status st = KeptJobFile(s, ini); !st) {
    // A file that could not be read is never rewritten: its other sections would be lost.
    s.SetProgressCaption("Auftragsdatei " + s.JobFileName() + " nicht gesichert");
    if (s.HasChanged || s.RunActive) ReportSaveFailure(s, st);
    return st;
  }
  return SaveFormWith(s, *ini, reason);
}

Status SaveJob(JobSession& s) {
  std::shared_ptr<IniFile> ini;
  Status st = KeptJobFile(s, ini);
  const BusyWithFile busy(s);
  LoadedBefore before = Remember(SyncOf(s));
  s.JobSection = "job" + std::to_string(s.JobIndex);
  s.SetProgressCaption("Auftrag " + s.JobSection + " sichern");
  try {
    if (st) st = NoteJobChanges(s, *ini);
    if (st) st = FinishSave(s);
  } catch (const std::exception& e) {
    st = Status::Error(EIO, e.what());
  }
  if (!st) {
    UndoSave(s, before);
    if (st.code == kSaveReloadAsked) {
      ReloadAfterConflict(s);
      return st;
    }
    s.SetProgressCaption("Auftrag " + s.JobSection + " nicht gesichert");
    if (!AnsweredByUser(st)) ReportSaveFailure(s, st);
    return st;
  }
  s.SetProgressCaption("Auftrag " + s.JobSection + " gesichert");
  return Status::Ok();
}

std::vector<std::string> ChangesMetElsewhere(JobSession& s) {
  if (!s.HasChanged && !s.SaveActionEnabled) return {};
  std::shared_ptr<IniFile> ini;
  if (!KeptJobFile(s, ini)) return {};
  JobFileSync& y = SyncOf(s);
  const BusyWithFile busy(s);
  // The save's own steps on a copy; what they note is taken back afterwards.
  LoadedBefore before = Remember(y);
  const JobFileChanges waiting = y.waiting;
  IniFile view = *ini;
  std::vector<std::string> met;
  try {
    NoteJobListChanges(s, view);
    Status st = JobIndexValid(s) ? NoteJobChanges(s, view) : Status::Ok();
    if (st) st = NoteCommonChanges(s, view);
    const IniFile disk(JobFilePath(s));
    if (st && disk.LoadStatus()) met = ConflictLabels(s, y.waiting.MetOnDisk(disk));
  } catch (const std::exception& e) {
    DebugTrace(std::string(" ChangesMetElsewhere ") + e.what());
  }
  y.waiting = waiting;
  PutBack(y, std::move(before));
  return met;
}

void HoldJobFileSaves(JobSession& s) { s.HoldingSaves = true; }

Status WriteHeldJobFile(JobSession& s) {
  s.HoldingSaves = false;
  return WriteWaitingSaves(s);
}

PacedJobFileSaves::PacedJobFileSaves(JobSession& s) : s_(s) {
  // What waits is written once its second is over, also while one job runs for hours.
  if (s_.PacingSaves++ == 0) SyncOf(s_).pacingTask = AddPumpTask([&session = s_] { WriteDueSaves(session); });
}

PacedJobFileSaves::~PacedJobFileSaves() {
  if (--s_.PacingSaves > 0) return;
  RemovePumpTask(std::exchange(SyncOf(s_).pacingTask, 0));
  if (s_.HoldingSaves) return;
  try {
    (void)WriteWaitingSaves(s_);  // a failed write is reported as the failed save it is
  } catch (const std::exception& e) {
    DebugTrace(std::string(" SaveForm ") + e.what());
  }
}

Status RestoreForm(JobSession& s) {
  // The job selector is refilled once, when the load is done (also when it throws).
  struct HeldSelectorSync {
    JobSession& s;
    explicit HeldSelectorSync(JobSession& session) : s(session) { ++s.SelectorSyncHeld; }
    ~HeldSelectorSync() {
      if (--s.SelectorSyncHeld > 0 || !s.SelectorSyncMissed) return;
      s.SelectorSyncMissed = false;
      if (s.OnJobSelectorSync) s.OnJobSelectorSync();
    }
  } heldSync(s);
  s.RestoreActive = true;
  OptionsClear(s, true);
  EditClear(s, true);
  const BusyWithFile busy(s);
  std::shared_ptr<IniFile> ini;
  Status st = KeptJobFile(s, ini);
  bool listRead = false;
  if (!st) {
    DebugTrace(" RestoreForm " + st.text);
  } else {
    try {
      if (ReadStorageSection(s.Model(), Storage::Job, *ini, s.JobSection)) {
        listRead = s.JobListTag == 0 || s.JobList.Count() == 0;
        AuftragsStorageRestorePlacement(s, *ini);
      }
    } catch (const std::exception& e) {
      DebugTrace(std::string(" RestoreForm ") + e.what());
    }
  }
  for (auto& hook : s.AfterJobLoaded) hook(s);
  if (s.Opt("ZielBlock").Value() < 1) s.Opt("ZielBlock").SetValue(1);
  // What the load found, as the options now show it: the next save writes what changes.
  // (A first job made by the load has written the file since.)
  if (st) {
    const std::shared_ptr<IniFile> now = SyncOf(s).kept ? SyncOf(s).kept : ini;
    TakeLoaded(s, *now, listRead);
  }
  s.RestoreActive = false;
  return st;
}

Status LoadJob(JobSession& s, int n) {
  if (n < 0 || n >= s.JobList.Count()) return Status::Error(EINVAL, "Kein Auftrag " + std::to_string(n));
  s.JobList.ItemIndex = n;
  s.EditJob = s.JobList.Items[static_cast<std::size_t>(n)].text;
  s.JobIndex = n;
  s.JobSection = "job" + std::to_string(n);
  const int tag = s.JobListTag;
  s.JobListTag = 1;
  Status st = RestoreForm(s);
  s.JobListTag = tag;
  return st;
}

void FormChange(JobSession& s, const Option* /*sender*/) {
  if (s.SelectorSyncHeld > 0) s.SelectorSyncMissed = true;
  else if (s.OnJobSelectorSync) s.OnJobSelectorSync();
  if (!s.RestoreActive && !s.FirstTime) s.ChangedByUser = true;
  if (!s.RestoreActive && !s.FirstTime && !s.SaveActionEnabled) {
    s.SaveActionEnabled = true;
    s.HasChanged = true;
  }
}

std::string SaveFailureText(const JobSession& s, const Status& st) {
  return "Auftragsdatei " + s.JobFileName() + " konnte nicht gespeichert werden: " + st.text;
}

Status A_SichernExecute(JobSession& s) {
  s.HasChanged = true;
  Status st = SaveForm(s, "A_SichernExecute");
  // A failed save leaves the action enabled, so the job stays visibly unsaved.
  if (st) s.SaveActionEnabled = false;
  return st;
}

Status SaveMailSettings(const OptionModel& m, const std::string& path) {
  IniFile ini(path);
  if (!ini.LoadStatus()) return ini.LoadStatus();
  ini.EraseSection("mail");
  if (Status st = WriteStorageSection(m, Storage::Mail, ini, "mail"); !st) return st;
  if (Status st = CheckNotReadOnly(path); !st) return st;
  return ini.UpdateFile(Durability::Flushed, FileAccess::OwnerOnly);
}

Status LoadMailSettings(OptionModel& m, const std::string& path) {
  if (!FileExists(path)) return Status::Error(ENOENT, "Datei " + path + " wurde nicht gefunden");
  IniFile ini(path);
  if (!ini.LoadStatus()) return ini.LoadStatus();
  ReadStorageSection(m, Storage::Mail, ini, "mail");
  return Status::Ok();
}

}  // namespace kv
