#pragma once
// What a session knows of its job file besides the options: the file as the session
// last read or wrote it ("kept", with the session's unwritten changes on it), the changes
// its saves made that wait for their write, and what its last load found in the sections
// the saves write, with the picture of the options it loaded from them.
//
// A save compares the options with that picture and notes only what differs as changes
// (jobs/jobfile/JobFileChanges.h): keys of "job" + N and "common", and the lists as a
// whole. A write takes the job file's lock (platform/FileLock.h), reads the file again
// when another program changed it, puts the changes on what it holds and renames the new
// file into place: what other programs changed and this one did not stays. Where both
// changed the same key, the later writer's value stays; a save the user asks for in the
// window asks first (JobSession::OnSaveConflict).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/jobfile/JobFileChanges.h"
#include "jobs/options/JobSession.h"
#include "platform/IniFile.h"
#include "platform/Status.h"

namespace kv {

// A list section (the job list, a job's folder list and SQL text, the description's lines)
// as the last load found it; not known: a save writes what the options hold.
struct LoadedList {
  bool known = false;
  std::string section;
  std::optional<IniFile::Section> picture;  // as the options loaded from it would write it
  std::optional<IniFile::Section> file;     // as the file held it
  std::string from;                         // the job file: a save to another one writes it all
};

// A stored-property section as the last load found it: the picture of the options loaded
// from it (StoragePicture) and the file's entries; not known: a save writes every entry.
struct LoadedStorage {
  bool known = false;
  std::string section;
  std::vector<std::string> picture;
  // Per picture entry: the file held no such key (the next save fills it in).
  std::vector<bool> missing;
  IniFile::Section file;
  std::vector<LoadedList> lines;  // one per Lines entry of the storage, in its order
  std::string from;
};

// The job list as the last load or write found it, with its items as the options had them.
struct LoadedJobList {
  LoadedList list;
  std::vector<CheckListItem> items;
};

struct JobFileSync {
  std::shared_ptr<IniFile> kept;
  JobFileChanges waiting;
  LoadedStorage job, common;
  LoadedList folders, sql;
  // Shared, not copied: a save keeps what the loads found until it is written, and the
  // job list of a run of many jobs is long.
  std::shared_ptr<const LoadedJobList> jobList = std::make_shared<const LoadedJobList>();
  // The last write of the job file: the saves of a run wait for a second after it.
  std::chrono::steady_clock::time_point lastWrite{};
  bool wrote = false;
  // A save or load is at work: the run's timed write waits for its end.
  int busy = 0;
  int pacingTask = 0;
};

JobFileSync& SyncOf(JobSession& s);

// The answer of JobSession::OnSaveConflict that ended a write: the save stopped there.
inline constexpr int kSaveReloadAsked = 0x4b5601;
inline constexpr int kSaveCancelled = 0x4b5602;
// A job-list command found the job list changed by another program since the load.
inline constexpr int kJobListChangedElsewhere = 0x4b5603;

// The job file as the session reads it: read anew when none is kept for this path or the
// file on disk is no longer the one kept (another program changed it); the waiting
// changes go on top of what the other program left. The first read of a job file removes
// the temporary files that ended writers of it left.
Status KeptJobFile(JobSession& s, std::shared_ptr<IniFile>& out);

// After a load from `ini`: what it found in the current job's sections ("job" +
// JobIndex, its folder list and SQL text), in "common" with the description, and, when
// the load read the job list, in "JobList".
void TakeLoaded(JobSession& s, const IniFile& ini, bool jobListRead);
// What the next save writes in full (a first job made by the load).
void ForgetLoaded(JobSession& s);

// The changes of a save: the current job's sections, "common", the job list; each
// compared with what the load found, noted as waiting changes and put on `view`. Fails
// only when a password cannot be protected; nothing is noted then.
Status NoteJobChanges(JobSession& s, IniFile& view);
Status NoteCommonChanges(JobSession& s, IniFile& view);
void NoteJobListChanges(JobSession& s, IniFile& view);
// Sections renamed by the load of an older file ("karveno" -> "job0"): what the file held
// under the old name goes under the new one.
void NoteRenamedSection(JobSession& s, IniFile& view, const std::string& from, const std::string& to);

// Whether a save's write waits: while saves are held, and in a run a second after the last
// write (the pump writes what waits once that second is over; jobs/jobfile/JobFile.h).
bool SaveWaits(const JobSession& s);

// The saves of the user in the window, while it lives: they ask (OnSaveConflict).
class AskingSaves {
 public:
  explicit AskingSaves(JobSession& s) : s_(s) { ++s_.AskingSaves; }
  ~AskingSaves() { --s_.AskingSaves; }
  AskingSaves(const AskingSaves&) = delete;
  AskingSaves& operator=(const AskingSaves&) = delete;

 private:
  JobSession& s_;
};

enum class ConflictQuestion { Skip, Ask };
// Writes what waits, under the lock, onto the file as it is. With Ask and a question
// handler, changes that meet another program's are asked about first; a reload or cancel
// ends with kSaveReloadAsked or kSaveCancelled and writes nothing. A failure leaves the
// file as it was and the changes waiting.
Status WriteWaitingChanges(JobSession& s, ConflictQuestion question);
// What JobFileChanges::MetOnDisk names, as the user knows it: the job by its name, the
// setting by its option ("Auftrag \"Sicherung\": SuchPfad", "Auftragsliste").
std::vector<std::string> ConflictLabels(const JobSession& s, const std::vector<std::string>& met);
// Drops what waits (nothing of it will be written): the kept file is read again.
void DropWaitingChanges(JobSession& s);

// A change of the job file's structure (the job-list commands renumber the job sections):
// under the lock, on the file as it is, with the waiting changes on it first; `change`
// then writes the new job list too. Refused with kJobListChangedElsewhere when another
// program changed the job list since this session loaded or wrote it.
Status RewriteJobFile(JobSession& s, const std::function<void(IniFile&)>& change);

// A job file marked read-only (no write bit for its owner) is not replaced: the atomic
// write would otherwise go round the mark by renaming a new file over it.
Status CheckNotReadOnly(const std::string& path);

// The job file path, the program's path with ".kvc" when none is set yet.
std::string JobFilePath(JobSession& s);

}  // namespace kv
