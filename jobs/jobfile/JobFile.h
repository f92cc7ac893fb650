#pragma once
// The job file: the job list, one section per job with its folder list and SQL text,
// and the program-wide section "common".
//
// Several programs may have one job file open at once (two windows, a window and a run,
// two runs, an editor). A save therefore writes only what this session changed since it
// loaded the job (jobs/jobfile/JobFileSync.h): the keys of "job" + N and "common" whose
// values differ, the job list, folder list, SQL text and description lines as a whole
// when they differ. It puts them, under the file's lock, on the file as it is on disk and
// writes that once (temporary file, rename), so a failed save leaves the file as it was
// and what other programs changed and this one did not stays as they left it. Every
// section keeps its place; a new one goes at the end. A key the file did not hold is
// filled in as the options have it, so that a saved section carries every entry.
//
// The session keeps the file it read: the saves put their changes on it, the loads read
// from it, and it is read again only when the one on disk is no longer the one the
// session read or wrote; what the session's saves changed and had not written yet then
// goes on top of that.
//
// Stored-property sections begin with FormVersion=0; then one entry per storage entry,
// key = control + "_" + property. Value forms: Checked "True"/"False", State
// "cbsUnchecked"/"cbsChecked"/"cbsGrayed", Text as it is, Value/ItemIndex/Height/Tag in
// decimal, Date/Time as a decimal number with "." (days since 30.12.1899), EditValue the
// bit mask in decimal (empty when the list holds no value). Password texts are written
// in the protected form of jobs/jobfile/PasswordEnvelope.h.
#include <string>
#include <string_view>
#include <vector>

#include "jobs/options/JobSession.h"
#include "jobs/options/OptionKinds.h"
#include "platform/IniFile.h"
#include "platform/Status.h"

namespace kv {

// Saves the job list, the current job and "common" when HasChanged or RunActive is set;
// the reason goes to the debug trace only. On success HasChanged is cleared and the save
// action disabled; on failure both stay, the failure is traced and handed to
// OnSaveFailed, and the file is unchanged. Without a job file name the program path
// with ".kvc" is used.
Status SaveForm(JobSession& s, std::string_view reason);
// "Auftragsdatei <file> konnte nicht gespeichert werden: <why>".
std::string SaveFailureText(const JobSession& s, const Status& st);

// Saves the current job's section ("job" + JobIndex) with its folder list and SQL text.
Status SaveJob(JobSession& s);

// The start of a run without a window saves the job file at several of its steps
// (the first job of a new file, the switches, the first show) before anything else can
// read it. While held, SaveForm and SaveJob compose the file as always but keep it in
// the session instead of writing it, and every load of the job file reads that; the
// write of the hold's end then puts the last of them on disk once. A failed write is
// reported as a failed save and leaves the job marked as changed. Without a held file
// the end of the hold writes nothing.
void HoldJobFileSaves(JobSession& s);
Status WriteHeldJobFile(JobSession& s);

// A run of many jobs saves the job file twice per job, and the file grows with the jobs:
// while a pacing lives, the job file is written at most once a second. A save within the
// second after a write waits in the session; the event pump writes what waits once the
// second is over (also while one job runs for hours), and the end of the pacing writes the
// rest. A kill of the run loses at most the saves of its last second. The loads read what
// waits. A failed write is reported as a failed save and leaves the job marked as changed.
class PacedJobFileSaves {
 public:
  explicit PacedJobFileSaves(JobSession& s);
  ~PacedJobFileSaves();
  PacedJobFileSaves(const PacedJobFileSaves&) = delete;
  PacedJobFileSaves& operator=(const PacedJobFileSaves&) = delete;

 private:
  JobSession& s_;
};

// The settings whose unsaved changes meet another program's change of the same settings
// in the job file since the load, named for the user (as JobSession::OnSaveConflict gets
// them); none without changes, or when the file cannot be read. Changes nothing.
std::vector<std::string> ChangesMetElsewhere(JobSession& s);

// Loads the job whose section s.JobSection names (the caller selects item N of JobList
// and sets JobSection to "job" + N first), then "common". Creates the first job when
// the job list is empty. Unreadable values leave their option unchanged.
Status RestoreForm(JobSession& s);

// Selects job n of the job list and loads it: the way to work on job n outside a run.
Status LoadJob(JobSession& s, int n);

// The change handler of the option controls: marks the job as changed outside a load
// and the start-up pass. sender may be null (commands call it directly).
void FormChange(JobSession& s, const Option* sender = nullptr);

// Saves at once (the save command without its questions): HasChanged := true, SaveForm,
// save action disabled. During a run a failure is not reported to the caller's user.
Status A_SichernExecute(JobSession& s);

// One storage section moved between the model and an INI object already in memory.
// Writing erases nothing: the caller erases the section first. The common storage also
// writes (or removes) the section "common.AuftragInfo_Lines" in the INI object.
// Fails only when a password cannot be protected; the INI object is then incomplete.
Status WriteStorageSection(const OptionModel& m, Storage storage, IniFile& ini,
                           const std::string& section);
// Reads the section when its FormVersion (0 when missing) is 0 or more; returns whether
// it did. Keys compare without regard to case; unreadable values change nothing.
bool ReadStorageSection(OptionModel& m, Storage storage, const IniFile& ini,
                        const std::string& section);

// The mail-settings file ("*.KVCM"): its section "mail" with the 21 mail entries.
Status SaveMailSettings(const OptionModel& m, const std::string& path);
Status LoadMailSettings(OptionModel& m, const std::string& path);

// A date or time as the job file writes it: general format, up to 15 significant
// digits, "." as decimal separator ("0.5", "37621").
std::string FormatStoredFloat(double v);
// Reads "." or the locale's decimal separator; false for anything else.
bool ParseStoredFloat(std::string_view text, double& out);

}  // namespace kv
