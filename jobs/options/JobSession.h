#pragma once
// The job side of the main window without the window: the option model, the job list,
// the current job's folder list and SQL text, the job file and the flags that the
// load, save and change tracking share.
//
// The window, the engine, the scheduler and the commands all work on one JobSession.
// Job file procedures: jobs/jobfile/JobFile.h (SaveForm, SaveJob, RestoreForm,
// FormChange), where this class's own code is too (jobs/jobfile/JobSession.cpp: its
// change tracking is the job file's). Defaults and presets: jobs/options/OptionDefaults.h.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/options/OptionModel.h"
#include "platform/CheckList.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/Status.h"
#include "platform/StringList.h"

namespace kv {

struct JobFileSync;

// What to do with a save whose changes meet another program's (OnSaveConflict).
enum class ConflictAnswer { Reload, Overwrite, Cancel };

class JobSession {
 public:
  JobSession();
  JobSession(const JobSession&) = delete;
  JobSession& operator=(const JobSession&) = delete;

  // The option model and short ways into it.
  OptionModel& Model() { return model_; }
  const OptionModel& Model() const { return model_; }
  Option& Opt(std::string_view name) { return model_.Opt(name); }
  const Option& Opt(std::string_view name) const { return model_.Opt(name); }
  Option* Find(std::string_view name) { return model_.Find(name); }

  // The job list: one item per job, its text the job's name, checked when the job takes
  // part in a run of all jobs. Its Name is "JobList" (the section it is stored in).
  CheckList JobList;
  // JobList's Tag: 1 while a job-list click loads a job (the load then does not read
  // the list again from the file).
  int JobListTag = 0;
  // The current job's folder list ("DirExcludeList" + N): unchecked inactive, checked
  // with sub-folders, grayed the folder alone.
  CheckList DirExcludeList;
  // The current job's SQL text ("sqlStatement" + N).
  StringList SqlStatement;
  // The job name editor above the job list (not stored by a storage).
  std::string EditJob;
  int EditJobTag = 0;

  // Position of the current job in the job list; "job" + JobIndex is its section.
  int JobIndex = 0;
  // The section the job storage reads and writes ("job" + N).
  std::string JobSection = "job0";

  // Full path of the job file (the storages' file name); empty before one is chosen.
  const std::string& JobFileName() const { return jobFileName_; }
  void SetJobFileName(std::string path) { jobFileName_ = std::move(path); }

  // Change tracking (see FormChange).
  bool HasChanged = false;
  bool RestoreActive = false;
  bool FirstTime = true;
  // The save action A_Sichern is enabled (the job is marked as changed on screen).
  bool SaveActionEnabled = false;
  // The user changed the job since the start (or since a new job file): the program's
  // own saves keep such changes in a temporary job file, which goes at exit.
  bool ChangedByUser = false;
  // A run is in progress: SaveForm writes even without changes.
  bool RunActive = false;
  // Time base of the placeholders of a run.
  TDateTime RunStartTime = 0.0;

  // What the window shows of a save or load; the window sets these to paint them.
  std::function<void(const std::string&)> OnProgressCaption;  // the toolbar item "Kopieren"
  std::function<void(const std::string&)> OnWindowCaption;
  std::function<void()> OnJobSelectorSync;  // FormChange: refill the toolbar job selector
  // While a job loads (RestoreForm), the refill waits for the load's end: every option
  // the load sets calls FormChange, and the refill goes through the whole job list.
  int SelectorSyncHeld = 0;
  bool SelectorSyncMissed = false;
  // Rules that run after a job was loaded (grouping rule of OptGrpPfad, caption of AXX)
  // and after "common" was loaded (hints of the button edits).
  std::vector<std::function<void(JobSession&)>> AfterJobLoaded;
  std::vector<std::function<void(JobSession&)>> RefreshButtonEditHints;
  // Creates a new job entry when a load finds the job list empty; the job-list
  // commands may replace it. It adds and selects the item and clears the job options;
  // it must not load or save (the load saves right after it). The default adds
  // "Neu " + DateTimeStampText of now, checked, with EditClear and OptionsClear unforced.
  std::function<void(JobSession&)> NewJobEntry;
  // A save that failed: the failure, already traced.
  std::function<void(const Status&)> OnSaveFailed;

  // The last progress caption (also when no handler is set).
  const std::string& ProgressCaption() const { return progressCaption_; }
  void SetProgressCaption(const std::string& text);
  const std::string& WindowCaption() const { return windowCaption_; }
  void SetWindowCaption(const std::string& text);

  // Makes FormChange the change handler of every option whose Tag is not negative
  // (the first show does this once). Calling it again does nothing.
  void AttachChangeTracking();

  // The program file's path (for the default job file name and the window caption).
  std::string ProgramPath;

  // What the session knows of the job file (jobs/jobfile/JobFileSync.h): the file as it
  // last read or wrote it, the changes of its saves that wait for their write, and what
  // its last load found in the sections the saves write.
  std::shared_ptr<JobFileSync> FileSync;
  // Saves held in memory (HoldJobFileSaves): while HoldingSaves is set, no save writes;
  // WriteHeldJobFile writes what waits.
  bool HoldingSaves = false;
  // Saves paced (PacedJobFileSaves, nested scopes count): the job file is written at most
  // once a second.
  int PacingSaves = 0;
  // A save the user asked for (AskingSaves) whose changes meet another program's change
  // of the same keys since the load asks this first; without it the save writes its own.
  // The file and what both changed, named for the user.
  std::function<ConflictAnswer(const std::string& file, const std::vector<std::string>& what)> OnSaveConflict;
  int AskingSaves = 0;
  // The temporary job file the closing removed: saves to it are dropped from then on, as a
  // run halted by the close still saves its job and the protocol on its way out.
  std::string ClosedTempJobFile;

 private:
  OptionModel model_;
  std::string jobFileName_;
  std::string progressCaption_;
  std::string windowCaption_;
  bool trackingAttached_ = false;
};

}  // namespace kv
