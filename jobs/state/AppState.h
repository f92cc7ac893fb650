#pragma once
// The main window's state besides its option controls: its actions besides the run
// actions, the run lock, the pages and the job list, and the start-up state; what its
// runs share with the engine and the tasks is the RunState it derives from. One AppState
// per program.
#include <functional>
#include <string>
#include <vector>

#include "jobs/state/PageDisplay.h"
#include "jobs/state/RunState.h"

namespace kv {

// What the run lock (jobs/state/RunLock.h) switches besides the options of the locked pages.
struct RunLockState {
  bool HideRun = true;        // toolbar group: file, job-list, folder-list, preset, variable-menu, start items
  bool ShowRun = true;        // toolbar group with the halt item
  bool Auftrag1 = true;       // the menu "&Auftrag"
  bool ChangeEinheit = true;  // toolbar button "Anzeigeeinheit"
  bool SelectStart = true;    // toolbar button "&Einzelstart"
  bool EditJob = true;        // the job name editor
  bool Locked = false;        // between DisableControls and EnableControls
  bool ToolbarsVisible = true;  // AllControlsEnabled
  bool InLockCall = false;      // a lock call runs (the window's host methods may call back)
  // The options the lock disabled (and only those are enabled again).
  std::vector<Option*> LockedOptions;
};

struct AppState;

// The window commands answered on the window's state (jobs/lifecycle/AppCommands.cpp,
// which sees every room of the job side).
class AppCommands final : public WindowCommands {
 public:
  explicit AppCommands(AppState& app) : app_(app) {}
  void LockControls() override;
  void UnlockControls() override;
  Status SaveJobFile() override;
  std::string BackupJobFileSilently() override;
  Status ReloadJobList() override;
  void OptionsChanged() override;
  void RunStatusChanged() override;

 private:
  AppState& app_;
};

// The window's state on top of what its runs share (RunState).
struct AppState : RunState {
  AppState() { SetCommands(&commands_); }

  ActionState A_Beenden;
  ActionState A_TIMER;

  // Start-up state (filled by FormNew, read by the first show and the close).
  std::string CmdLineText;      // the process command line, only searched for "/htmlurl="
  std::string HtmlUrlValue;     // value of "/htmlurl="
  std::string JobFileFolder;    // folder part of the "/INI=" value, with trailing "/"
  std::string JobFileBaseName;  // file-name part of the "/INI=" value
  bool TempJobFile = false;     // the job file was made at start and is deleted at exit
  // The default job file of the per-user program folder, which a start without a job
  // file opens: what the first save of a temporary job file proposes.
  std::string DefaultJobFile;
  // The job file could not be read as a job file: nothing is ever written to it (the
  // program works on a temporary job file instead).
  std::string RefusedJobFile;
  bool JobFileSizeCheck = false;  // the open command refuses files over 100 MB

  // Entries of the engine and the scheduler that the start-up calls (and StartRun and
  // HaltRun of RunState). The program entry wires them; without one the call does nothing.
  std::function<void()> CloseAll;       // A_CloseAllExecute ("/halt")
  std::function<void()> EnterAutomatic; // A_TIMERExecute ("/time")

  // Run lock state (jobs/state/RunLock.h).
  RunLockState Lock;
  // The engine's rate window back to empty (its index and 11 slots); called by the lock.
  std::function<void()> ResetRateWindow;

  // Page and job-list state of the main window without the window (jobs/window/PageRules.h,
  // jobs/jobfile/JobListCommands.h, jobs/jobfile/JobFileCommands.h).
  PageDisplay Pages;
  std::string EditExcludeDir;    // the folder editor above the folder list
  int Unter2Tag = 0;             // 1: the backup copy works silently
  int AuftragsauswahlTag = 0;    // 1 while the job selector itself selects a job
  bool PageRulesAttached = false;

 private:
  AppCommands commands_{*this};
};

}  // namespace kv
