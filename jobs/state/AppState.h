#pragma once
// The main window's state besides its option controls, shared by the job side, the
// engine, the scheduler and the tasks: the job session, the log book, the option
// string, the run actions' tags and the run's flags. One AppState per program.
#include <functional>
#include <string>
#include <vector>

#include "jobs/state/DialogHooks.h"
#include "jobs/options/JobSession.h"
#include "jobs/state/ErrorCounters.h"
#include "jobs/state/LogBook.h"
#include "jobs/state/RunFlags.h"
#include "jobs/state/PageDisplay.h"
#include "jobs/state/WindowHost.h"
#include "platform/Termination.h"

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

// The run flags and the error counters are parts of their own, so that code which only
// steers a run or counts its errors can take just that part.
struct AppState : RunFlags, ErrorCounters {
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

  // The halt action, or a termination signal (which ends every wait of a run at once).
  bool HaltRequested() const { return A_Halt.Tag == 1 || TerminationRequested(); }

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
  // What the runs of this process came to; with ExitCode they make the exit status
  // (jobs/state/ExitStatus.h).
  bool AnyRunHalted = false;
  bool AnyRunWithErrors = false;

  // What a run did, for the one line a command-line run ends with.
  struct RunSummary {
    long long copied = 0, skipped = 0, deleted = 0, errors = 0;
    bool halted = false;
    std::string protocolFile;  // the full protocol; empty when none was saved
    // A mass mailing: letters sent and addresses refused instead of the file figures.
    bool mailing = false;
    long long sent = 0, refused = 0;
  };
  // Called at the end of every run; the program entry wires it. Without one nothing happens.
  std::function<void(const RunSummary&)> RunEnded;
  // A line for standard error at once (start-up and parameter errors, unknown
  // switches); the program entry wires it. Without one nothing happens.
  std::function<void(const std::string&)> Notice;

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
