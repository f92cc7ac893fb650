#include "jobs/jobfile/JobFileSync.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "foundation/ListStorage.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "jobs/jobfile/JobSections.h"
#include "jobs/jobfile/StorageSections.h"
#include "platform/FileIo.h"
#include "platform/FileLock.h"
#include "platform/Folders.h"
#include "platform/LeftoverTemps.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Another writer holds the lock only while it writes; a second is plenty, a minute is not
// waited for (a writer that hangs on a dead network share).
constexpr std::chrono::seconds kLockWait{20};
// In a run, the job file is written at most once a second.
constexpr std::chrono::seconds kRunWriteGap{1};

std::optional<std::string> ValueIn(const IniFile::Section& s, const std::string& key) {
  for (const IniFile::Entry& e : s.entries)
    if (AnsiSameText(e.key, key)) return e.value;
  return std::nullopt;
}

void SetValueIn(IniFile::Section& s, const std::string& key, const std::string& value) {
  for (IniFile::Entry& e : s.entries) {
    if (AnsiSameText(e.key, key)) {
      e.value = value;
      e.hasValue = true;
      return;
    }
  }
  s.entries.push_back(IniFile::Entry{key, value, true});
}

// A list as a save would write it: the section, or none for an empty list.
template <typename Save>
std::optional<IniFile::Section> Composed(const std::string& section, Save save) {
  IniFile scratch;
  save(scratch);
  return CopyOf(scratch, section);
}

std::optional<IniFile::Section> FolderList(const JobSession& s, const std::string& n) {
  return Composed(s.DirExcludeList.Name + n, [&](IniFile& ini) { IniSaveList(s.DirExcludeList, ini, n); });
}

std::optional<IniFile::Section> SqlText(const JobSession& s, const std::string& n) {
  return Composed("sqlStatement" + n, [&](IniFile& ini) { IniSaveSynEdit("sqlStatement", s.SqlStatement, ini, n); });
}

std::optional<IniFile::Section> JobListSection(const JobSession& s) {
  return Composed(s.JobList.Name, [&](IniFile& ini) { IniSaveList(s.JobList, ini, ""); });
}

LoadedList LoadList(const IniFile& ini, const std::string& section, std::optional<IniFile::Section> picture) {
  return LoadedList{true, section, std::move(picture), CopyOf(ini, section), ini.FileName()};
}

// A stored-property section as loaded; one the file did not hold (or skipped, with a
// negative FormVersion) is not known, so the next save writes it whole.
LoadedStorage LoadStorage(const OptionModel& m, Storage storage, const IniFile& ini, const std::string& section) {
  LoadedStorage l;
  l.section = section;
  l.from = ini.FileName();
  for (const StorageEntry& e : m.Catalog().Entries(storage))
    if (e.prop == OptionProp::Lines)
      l.lines.push_back(LoadList(ini, LinesSection(section, e), LinesOf(m, e, section)));
  const IniFile::Section* sec = ini.SectionNamed(section);
  long long version = 0;
  if (!sec || !TryParseInteger(ini.ReadString(section, "FormVersion", "0"), version) || version < 0) return l;
  l.known = true;
  l.file = *sec;
  l.picture = StoragePicture(m, storage);
  l.missing.assign(l.picture.size(), false);
  const IniFile::SectionIndex held = ini.IndexOf(section);
  // A secret the file holds in clear is a change the next save makes: it seals it.
  const std::vector<StorageEntry>& entries = m.Catalog().Entries(storage);
  for (std::size_t i = 1; i < l.picture.size(); ++i) {
    if (entries[i - 1].prop != OptionProp::Lines) l.missing[i] = !held.Find(entries[i - 1].key());
    if (!MayHoldSecret(m, entries[i - 1])) continue;
    const std::optional<std::string> stored = ValueIn(*sec, entries[i - 1].key());
    if (stored && StoredInClear(m, storage, i, *stored)) l.picture[i] = "\x02";
  }
  return l;
}

template <typename Loaded>
bool KnownFor(const Loaded& l, const std::string& section, const IniFile& view) {
  return l.known && AnsiSameText(l.section, section) && l.from == view.FileName();
}

void NoteList(JobFileSync& y, IniFile& view, LoadedList& l, const std::string& section,
              std::optional<IniFile::Section> now) {
  const bool known = KnownFor(l, section, view);
  if (known && SameSection(l.picture, now)) return;
  std::optional<IniFile::Section> loaded = known ? l.file : CopyOf(view, section);
  y.waiting.SetSection(view, JobFileChanges::Whole{section, now, std::move(loaded)});
  l = LoadedList{true, section, now, std::move(now), view.FileName()};
}

// The entries of a storage section whose picture changed since the load (all of them
// when the section is not known), with their stored values; nothing noted on a failure.
Status NoteStorage(JobSession& s, IniFile& view, LoadedStorage& l, Storage storage, const std::string& section) {
  JobFileSync& y = SyncOf(s);
  const OptionModel& m = s.Model();
  const bool known = KnownFor(l, section, view);
  std::vector<std::string> now = StoragePicture(m, storage);
  const std::vector<StorageEntry>& entries = m.Catalog().Entries(storage);
  std::vector<JobFileChanges::Key> keys;
  std::vector<std::size_t> at;
  const IniFile::Section* before = known ? nullptr : view.SectionNamed(section);
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i > 0 && entries[i - 1].prop == OptionProp::Lines) continue;
    const bool missing = known && i < l.missing.size() && l.missing[i];
    const bool changed = !known || now[i] != l.picture[i];
    if (!changed && !missing) continue;
    JobFileChanges::Key k;
    k.section = section;
    if (Status st = StoredEntryAt(m, storage, i, k.key, k.value); !st) return st;
    if (known) k.loaded = missing ? std::nullopt : ValueIn(l.file, k.key);
    else if (before) k.loaded = ValueIn(*before, k.key);
    k.fill = !changed;
    keys.push_back(std::move(k));
    at.push_back(i);
  }
  if (!keys.empty()) {
    if (known) {
      std::vector<std::string> filled;
      for (std::size_t j = 0; j < keys.size(); ++j) {
        if (keys[j].fill) filled.push_back(keys[j].key);
        else if (l.missing[at[j]]) l.file.entries.push_back(IniFile::Entry{keys[j].key, keys[j].value, true});
        else SetValueIn(l.file, keys[j].key, keys[j].value);
        l.missing[at[j]] = false;
      }
      y.waiting.SetKeys(view, std::move(keys));
      // A key filled in holds what the file has now: ours, or another program's.
      const IniFile::SectionIndex held = view.IndexOf(section);
      for (const std::string& key : filled)
        if (const IniFile::Entry* e = held.Find(key)) l.file.entries.push_back(*e);
    } else {
      y.waiting.SetKeys(view, std::move(keys));
    }
  }
  std::vector<LoadedList> lines = std::move(l.lines);
  if (!known) {
    l = LoadedStorage{};
    l.known = true;
    l.section = section;
    l.missing.assign(now.size(), false);
    if (const IniFile::Section* sec = view.SectionNamed(section)) l.file = *sec;
  }
  l.picture = std::move(now);
  l.from = view.FileName();
  std::size_t j = 0;
  l.lines.clear();
  for (const StorageEntry& e : entries) {
    if (e.prop != OptionProp::Lines) continue;
    const std::string ls = LinesSection(section, e);
    LoadedList loaded = j < lines.size() ? std::move(lines[j]) : LoadedList{};
    if (!known) loaded.known = false;
    NoteList(y, view, loaded, ls, LinesOf(m, e, section));
    l.lines.push_back(std::move(loaded));
    ++j;
  }
  return Status::Ok();
}

// The temporary job file the closing removed is gone for good.
bool ClosedTemporary(const JobSession& s, const std::string& path) {
  if (s.ClosedTempJobFile.empty() || path != s.ClosedTempJobFile) return false;
  DebugTrace("Auftragsdatei " + path + " ist geschlossen: nicht gesichert");
  return true;
}

// What the question names: the job by its name, the settings by their option.
std::string ConflictLabel(const JobSession& s, const std::string& met) {
  const std::size_t colon = met.find(": ");
  const std::string section = met.substr(0, colon);
  std::string option = colon == std::string::npos ? std::string() : met.substr(colon + 2);
  if (const std::size_t u = option.rfind('_'); u != std::string::npos) option.resize(u);
  auto job = [&](std::size_t digits) -> std::string {
    int n = -1;
    if (!TryParseInt32(section.substr(digits), n) || n < 0 || n >= s.JobList.Count()) return "Auftrag " + section.substr(digits);
    return "Auftrag \"" + s.JobList.Items[static_cast<std::size_t>(n)].text + "\"";
  };
  const std::string lower = AnsiLowerCase(section);
  if (lower == "joblist") return "Auftragsliste";
  if (lower == "common") return "Einstellungen: " + option;
  if (lower == "common.auftraginfo_lines") return "Auftragsbeschreibung";
  if (lower.rfind("direxcludelist", 0) == 0) return job(14) + ": Ordnerliste";
  if (lower.rfind("sqlstatement", 0) == 0) return job(12) + ": SQL-Text";
  if (lower.rfind("job", 0) == 0) return job(3) + ": " + option;
  return met;
}

// The jobs of this session whose number names another job in `disk`, or none: another
// program deleted, moved or inserted jobs since this session read the list.
std::vector<int> RenumberedJobs(JobSession& s, const IniFile& disk) {
  JobFileSync& y = SyncOf(s);
  const LoadedList& known = y.jobList->list;
  if (y.waiting.Empty() || !known.known || known.from != disk.FileName() ||
      SameSection(CopyOf(disk, s.JobList.Name), known.file))
    return {};
  CheckList there = s.JobList;
  (void)IniLoadList(there, disk, "");  // a broken state ends the list there: its jobs count as moved
  std::vector<int> moved;
  for (std::size_t n = 0; n < s.JobList.Items.size(); ++n)
    if (n >= there.Items.size() || there.Items[n].text != s.JobList.Items[n].text) moved.push_back(static_cast<int>(n));
  return moved;
}

bool OfJobs(const std::string& section, const std::vector<int>& jobs) {
  return std::any_of(jobs.begin(), jobs.end(), [&](int n) { return IsJobSection(section, n); });
}

// A change of job N goes only where job N is still the job this session means. The
// program's own saves drop the changes of a job that now has another number, or is gone,
// rather than put them on another job's sections; the user's save is refused instead
// (kJobListChangedElsewhere), so that the user learns of it.
Status KeepChangesToTheirJobs(JobSession& s, const IniFile& disk, ConflictQuestion question) {
  const std::vector<int> moved = RenumberedJobs(s, disk);
  if (moved.empty()) return Status::Ok();
  JobFileSync& y = SyncOf(s);
  if (question == ConflictQuestion::Ask) {
    if (!y.waiting.TouchesSections([&](const std::string& section) { return OfJobs(section, moved); }))
      return Status::Ok();
    return Status::Error(kJobListChangedElsewhere, "Die Auftragsliste in " + disk.FileName() +
                                                       " wurde von einem anderen Programm ge\xC3\xA4ndert (Auftr\xC3\xA4ge "
                                                       "neu nummeriert). Bitte laden Sie die Datei neu.");
  }
  DebugTrace("Auftragsdatei " + disk.FileName() + ": Auftr\xC3\xA4ge von einem anderen Programm neu nummeriert; "
             "die \xC3\x84nderungen verschobener Auftr\xC3\xA4ge werden nicht gesichert");
  y.waiting.DropSections([&](const std::string& section) { return OfJobs(section, moved); });
  return Status::Ok();
}

}  // namespace

Status CheckNotReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
    return Status::Error(EACCES, "Datei ist schreibgesch\xC3\xBCtzt : " + path);
  return Status::Ok();
}

std::vector<std::string> ConflictLabels(const JobSession& s, const std::vector<std::string>& met) {
  std::vector<std::string> labels;
  for (const std::string& x : met) labels.push_back(ConflictLabel(s, x));
  return labels;
}

JobFileSync& SyncOf(JobSession& s) {
  if (!s.FileSync) s.FileSync = std::make_shared<JobFileSync>();
  return *s.FileSync;
}

std::string JobFilePath(JobSession& s) {
  if (s.JobFileName().empty()) {
    std::string prog = s.ProgramPath.empty() ? ExecutablePath() : s.ProgramPath;
    s.SetJobFileName(ChangeFileExt(prog, ".kvc"));
  }
  return s.JobFileName();
}

Status KeptJobFile(JobSession& s, std::shared_ptr<IniFile>& out) {
  JobFileSync& y = SyncOf(s);
  const std::string path = JobFilePath(s);
  if (y.kept && y.kept->FileName() != path) {
    // Another job file now: what waits for the one before is written first (a failure
    // is reported with the save that made it, and the new file goes on).
    if (!y.waiting.Empty() && !(WriteWaitingChanges(s, ConflictQuestion::Skip)))
      DebugTrace("Auftragsdatei " + y.kept->FileName() + " nicht gesichert");
    y.kept.reset();
    y.waiting.Clear();
  }
  if (y.kept && y.kept->StillOnDisk()) {
    out = y.kept;
    return Status::Ok();
  }
  // A start, or another program's write: what ended writers of this file left goes.
  if (!y.kept) RemoveLeftoverTempFiles(path);
  auto fresh = std::make_shared<IniFile>(path);
  if (Status st = fresh->LoadStatus(); !st) return st;
  // (The user's save finds out at its write, which reads the file again.)
  if (s.AskingSaves == 0 || !s.OnSaveConflict) (void)KeepChangesToTheirJobs(s, *fresh, ConflictQuestion::Skip);
  y.waiting.ApplyTo(*fresh);
  y.kept = std::move(fresh);
  out = y.kept;
  return Status::Ok();
}

void TakeLoaded(JobSession& s, const IniFile& ini, bool jobListRead) {
  JobFileSync& y = SyncOf(s);
  const OptionModel& m = s.Model();
  const std::string n = std::to_string(s.JobIndex);
  y.job = LoadStorage(m, Storage::Job, ini, "job" + n);
  y.folders = LoadList(ini, s.DirExcludeList.Name + n, FolderList(s, n));
  y.sql = LoadList(ini, "sqlStatement" + n, SqlText(s, n));
  y.common = LoadStorage(m, Storage::Common, ini, "common");
  if (jobListRead) {
    y.jobList = std::make_shared<const LoadedJobList>(
        LoadedJobList{LoadList(ini, s.JobList.Name, JobListSection(s)), s.JobList.Items});
  }
}

void ForgetLoaded(JobSession& s) {
  JobFileSync& y = SyncOf(s);
  y.job.known = y.common.known = y.folders.known = y.sql.known = false;
  y.jobList = std::make_shared<const LoadedJobList>();
  for (LoadedList& l : y.common.lines) l.known = false;
  for (LoadedList& l : y.job.lines) l.known = false;
}

Status NoteJobChanges(JobSession& s, IniFile& view) {
  JobFileSync& y = SyncOf(s);
  const std::string n = std::to_string(s.JobIndex);
  if (Status st = NoteStorage(s, view, y.job, Storage::Job, "job" + n); !st) return st;
  NoteList(y, view, y.folders, s.DirExcludeList.Name + n, FolderList(s, n));
  NoteList(y, view, y.sql, "sqlStatement" + n, SqlText(s, n));
  return Status::Ok();
}

Status NoteCommonChanges(JobSession& s, IniFile& view) {
  JobFileSync& y = SyncOf(s);
  if (Status st = NoteStorage(s, view, y.common, Storage::Common, "common"); !st) return st;
  return Status::Ok();
}

void NoteJobListChanges(JobSession& s, IniFile& view) {
  JobFileSync& y = SyncOf(s);
  // Every save of a run of many jobs comes here: the items are compared before the list
  // is composed.
  if (KnownFor(y.jobList->list, s.JobList.Name, view) && y.jobList->items == s.JobList.Items) return;
  LoadedJobList next{y.jobList->list, s.JobList.Items};
  NoteList(y, view, next.list, s.JobList.Name, JobListSection(s));
  y.jobList = std::make_shared<const LoadedJobList>(std::move(next));
}

void NoteRenamedSection(JobSession& s, IniFile& view, const std::string& from, const std::string& to) {
  JobFileSync& y = SyncOf(s);
  std::optional<IniFile::Section> old = CopyOf(view, from);
  if (!old) return;
  y.waiting.SetSection(view, JobFileChanges::Whole{from, std::nullopt, old});
  old->name = to;
  y.waiting.SetSection(view, JobFileChanges::Whole{to, std::move(old), CopyOf(view, to)});
}

bool SaveWaits(const JobSession& s) {
  if (s.HoldingSaves) return true;
  if (s.PacingSaves == 0 || !s.FileSync || !s.FileSync->wrote) return false;
  return std::chrono::steady_clock::now() - s.FileSync->lastWrite < kRunWriteGap;
}

Status WriteWaitingChanges(JobSession& s, ConflictQuestion question) {
  JobFileSync& y = SyncOf(s);
  if (!y.kept || y.waiting.Empty()) return Status::Ok();
  const std::string path = y.kept->FileName();
  if (ClosedTemporary(s, path)) {
    y.waiting.Clear();
    return Status::Ok();
  }
  if (Status st = CheckNotReadOnly(path); !st) return st;
  const bool usersSave = question == ConflictQuestion::Ask && s.OnSaveConflict;
  bool ask = usersSave;
  for (;;) {
    Result<FileLock> lock = LockFile(path, kLockWait);
    if (!lock) return lock.status();
    RemoveLeftoverTempFiles(path);
    std::shared_ptr<IniFile> target;
    // Nobody else wrote since: the kept file is the one on disk with the changes on it.
    // A question looks at the disk itself: what the load found may have changed before.
    // (Unless another program renumbered the jobs, read since: the changes of a job that
    // moved are on the kept file already, and only the file itself tells them apart.)
    if (!ask && y.kept->StillOnDisk() && RenumberedJobs(s, *y.kept).empty()) {
      target = y.kept;
    } else {
      auto fresh = std::make_shared<IniFile>(path);
      if (Status st = fresh->LoadStatus(); !st) return st;
      if (Status st = KeepChangesToTheirJobs(s, *fresh, usersSave ? ConflictQuestion::Ask : ConflictQuestion::Skip); !st)
        return st;
      if (y.waiting.Empty()) {
        y.kept = std::move(fresh);
        return Status::Ok();
      }
      if (ask) {
        const std::vector<std::string> met = y.waiting.MetOnDisk(*fresh);
        if (!met.empty()) {
          lock->Release();  // nobody waits for the user's answer
          switch (s.OnSaveConflict(path, ConflictLabels(s, met))) {
            case ConflictAnswer::Overwrite:
              ask = false;
              continue;
            case ConflictAnswer::Reload:
              return Status::Error(kSaveReloadAsked, "Auftragsdatei " + path + " neu geladen, nicht gesichert");
            case ConflictAnswer::Cancel:
              return Status::Error(kSaveCancelled, "Sichern der Auftragsdatei " + path + " abgebrochen");
          }
        }
      }
      y.waiting.ApplyTo(*fresh);
      target = std::move(fresh);
    }
    Status st = target->Store(JobFileDurability(path), FileAccess::OwnerOnly);
    if (!st) return st;
    y.kept = std::move(target);
    y.waiting.Clear();
    y.lastWrite = std::chrono::steady_clock::now();
    y.wrote = true;
    return Status::Ok();
  }
}

void DropWaitingChanges(JobSession& s) {
  JobFileSync& y = SyncOf(s);
  y.waiting.Clear();
  y.kept.reset();
}

Status RewriteJobFile(JobSession& s, const std::function<void(IniFile&)>& change) {
  JobFileSync& y = SyncOf(s);
  const std::string path = JobFilePath(s);
  if (Status st = CheckNotReadOnly(path); !st) return st;
  Result<FileLock> lock = LockFile(path, kLockWait);
  if (!lock) return lock.status();
  RemoveLeftoverTempFiles(path);
  auto fresh = std::make_shared<IniFile>(path);
  if (Status st = fresh->LoadStatus(); !st) return st;
  const LoadedList& known = y.jobList->list;
  if (known.known && known.from == path && !SameSection(CopyOf(*fresh, s.JobList.Name), known.file))
    return Status::Error(kJobListChangedElsewhere,
                         "Die Auftragsliste in " + path + " wurde von einem anderen Programm ge\xC3\xA4ndert.");
  if (y.kept && y.kept->FileName() == path) y.waiting.ApplyTo(*fresh);
  change(*fresh);
  if (Status st = fresh->Store(JobFileDurability(path), FileAccess::OwnerOnly); !st) return st;
  y.waiting.Clear();
  y.kept = std::move(fresh);
  y.lastWrite = std::chrono::steady_clock::now();
  y.wrote = true;
  // The job list as written is the one this session knows from now on.
  std::optional<IniFile::Section> list = CopyOf(*y.kept, s.JobList.Name);
  // (Its items stay unknown: the caller's list takes the written one's place after this.)
  y.jobList = std::make_shared<const LoadedJobList>(LoadedJobList{LoadedList{true, s.JobList.Name, list, list, path}, {}});
  return Status::Ok();
}

}  // namespace kv
