#pragma once
// The main window's state besides its option controls, shared by the job side, the
// engine, the scheduler and the tasks: the job session, the log book, the option
// string, the run actions' tags and the run's flags. One AppState per program.
#include <functional>
#include <string>
#include <vector>

#include "jobs/window/DialogHooks.h"
#include "jobs/jobfile/JobSession.h"
#include "jobs/state/LogBook.h"
#include "jobs/window/PageDisplay.h"
#include "jobs/window/WindowHost.h"

namespace kv {

// An action of the main window: its Tag carries state between calls, Enabled greys it.
struct ActionState {
  int Tag = 0;
  bool Enabled = true;
};

// What the run lock (jobs/RunLock.h) switches besides the options of the locked pages.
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

struct AppState {
  JobSession Session;
  LogBook Log;

  // The normalised command line with the extra switches from the environment. The "/"
  // of values and paths are kept as kValueSlash (jobs/OptionString.h): test switches
  // with SwitchOccurs, read values with OptionValue, trace or show OptionsForDisplay.
  std::string Optionen;

  // A_Start.Tag: 0 idle, 1 armed, -1 close after the run. A_Selected.Tag: 1 for a
  // single-job run. A_Halt.Tag: 1 while a halt is requested (the halt mark).
  ActionState A_Start;
  ActionState A_Selected;
  ActionState A_Halt;
  ActionState A_Beenden;
  ActionState A_TIMER;
  // Tag of the toolbar button SelectStart: 1 while a single start chosen by the user runs.
  int SelectStartTag = 0;

  // Break flags of a run.
  bool kvnBreak = false;      // skip the rest of the current job repetition
  bool BreakAll = false;      // every later job of the run returns at once
  bool AllJobsHalted = false; // no protocol mail

  // The next run is a mass mailing.
  bool MailingMode = false;
  // The automatic mode runs.
  bool AutomatikActive = false;

  bool HaltRequested() const { return A_Halt.Tag == 1; }

  // Error counters of a run (the error reporters show ErrorCountAll; the callers count).
  long long ErrorCount = 0;     // errors of the current job
  long long ErrorCountAll = 0;  // errors of the whole run
  long long ErrorExtern = 0;
  long long ErrorHtml = 0;
  long long ErrorSql = 0;
  // Size of the failed files in KB of 1000 bytes, as a currency value (four decimals:
  // one byte is 10), like the engine's size counters.
  long long ErrorSize = 0;

  // Start-up state (filled by FormNew, read by the first show and the close).
  std::string CmdLineText;      // the process command line, only searched for "/htmlurl="
  std::string HtmlUrlValue;     // value of "/htmlurl="
  std::string JobFileFolder;    // folder part of the "/INI=" value, with trailing "/"
  std::string JobFileBaseName;  // file-name part of the "/INI=" value
  bool TempJobFile = false;     // the job file was made at start and is deleted at exit
  // The job file could not be read as a job file: nothing is ever written to it (the
  // program works on a temporary job file instead).
  std::string RefusedJobFile;
  bool JobFileSizeCheck = false;  // the open command refuses files over 100 MB
  std::string UpdateUrl;        // self-update address (program ".CFG")
  // Public key that signs the update packages ("UpdatePublicKey" of the ".CFG": base64
  // of the DER key, or PEM); without one no update is installed.
  std::string UpdatePublicKey;
  // A further CA bundle (PEM) that HTTPS requests trust ("CaFile" of the ".CFG"); empty:
  // the system's store only.
  std::string CaFile;

  // The process should end with this status once the window has closed (not 0 after
  // a start-up that could not settle its job file).
  int ExitCode = 0;

  // Entries of the engine and the scheduler that the start-up calls. The program entry
  // wires them; without one the call does nothing.
  std::function<void()> StartRun;       // A_StartExecute (Timer1's tick)
  std::function<void()> HaltRun;        // A_HaltExecute
  std::function<void()> CloseAll;       // A_CloseAllExecute ("/halt")
  std::function<void()> EnterAutomatic; // A_TIMERExecute ("/time")

  // Run lock state (jobs/RunLock.h).
  RunLockState Lock;
  // The engine's rate window back to empty (its index and 11 slots); called by the lock.
  std::function<void()> ResetRateWindow;

  // Page and job-list state of the main window without the window (jobs/PageRules.h,
  // jobs/JobListCommands.h, jobs/JobFileCommands.h).
  PageDisplay Pages;
  std::string EditExcludeDir;    // the folder editor above the folder list
  int Unter2Tag = 0;             // 1: the backup copy works silently
  int AuftragsauswahlTag = 0;    // 1 while the job selector itself selects a job
  std::string RunStatusSuffix;   // set by the run-status display; EditJobChange shows it
  bool PageRulesAttached = false;

  // The dialogs; never null (every dialog cancelled until the window registers its own).
  DialogHooks& Dialogs() { return *dialogs_; }
  void SetDialogs(DialogHooks* dialogs) { dialogs_ = dialogs ? dialogs : &noDialogs_; }

  // The window; never null (a headless host until the window registers itself).
  WindowHost& Host() { return *host_; }
  void SetHost(WindowHost* host) { host_ = host ? host : &headless_; }

 private:
  HeadlessWindowHost headless_;
  WindowHost* host_ = &headless_;
  DialogHooks noDialogs_;
  DialogHooks* dialogs_ = &noDialogs_;
};

}  // namespace kv
