#pragma once
// What the runs of the program share with the job side, the engine and the task
// families: the job session, the log book, the option string, the run actions' tags, the
// run's flags and error counters, what the runs came to, the program's update and
// certificate settings, the dialogs, the window host and the window's commands. The window's own state (its
// other actions, the run lock, the pages, the start-up) is AppState, which derives from
// it; code below the window takes a RunState.
#include <functional>
#include <string>

#include "jobs/options/JobSession.h"
#include "jobs/state/DialogHooks.h"
#include "jobs/state/ErrorCounters.h"
#include "jobs/state/OptionList.h"
#include "jobs/state/LogBook.h"
#include "jobs/state/RunFlags.h"
#include "jobs/state/RunSummary.h"
#include "jobs/state/WindowCommands.h"
#include "jobs/state/WindowHost.h"
#include "platform/Termination.h"

namespace kv {

// An action of the main window: its Tag carries state between calls, Enabled greys it.
struct ActionState {
  int Tag = 0;
  bool Enabled = true;
};

// The run flags and the error counters are parts of their own, so that code which only
// steers a run or counts its errors can take just that part.
struct RunState : RunFlags, ErrorCounters {
  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  JobSession Session;
  LogBook Log;

  // The switches of the environment variable and of the command line, each with its
  // whole value (jobs/state/OptionList.h): test switches with SwitchOccurs, read values
  // with OptionValue, trace or show OptionsForDisplay.
  OptionList Optionen;

  // A_Start.Tag: 0 idle, 1 armed, -1 close after the run. A_Selected.Tag: 1 for a
  // single-job run. A_Halt.Tag: 1 while a halt is requested (the halt mark).
  ActionState A_Start;
  ActionState A_Selected;
  ActionState A_Halt;
  // Tag of the toolbar button SelectStart: 1 while a single start chosen by the user runs.
  int SelectStartTag = 0;

  // The halt action, or a termination signal (which ends every wait of a run at once).
  bool HaltRequested() const { return A_Halt.Tag == 1 || TerminationRequested(); }

  std::string RunStatusSuffix;  // set by the run-status display; EditJobChange shows it

  std::string UpdateUrl;  // self-update address (program ".CFG")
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

  using RunSummary = kv::RunSummary;
  // Called at the end of every run; the program entry wires it. Without one nothing happens.
  std::function<void(const RunSummary&)> RunEnded;
  // A line for standard error at once (start-up and parameter errors, unknown
  // switches); the program entry wires it. Without one nothing happens.
  std::function<void(const std::string&)> Notice;
  // Entries of the engine that the scheduler and the start-up call; the program entry
  // wires them. Without one nothing happens.
  std::function<void()> StartRun;  // A_StartExecute (Timer1's tick)
  std::function<void()> HaltRun;   // A_HaltExecute

  // The dialogs; never null (every dialog cancelled until the window registers its own).
  DialogHooks& Dialogs() { return *dialogs_; }
  void SetDialogs(DialogHooks* dialogs) { dialogs_ = dialogs ? dialogs : &noDialogs_; }

  // The window; never null (a headless host until the window registers itself).
  WindowHost& Host() { return *host_; }
  void SetHost(WindowHost* host) { host_ = host ? host : &headless_; }

  // The window's commands; never null (none of them answered until AppState registers
  // its own).
  WindowCommands& Commands() { return *commands_; }
  void SetCommands(WindowCommands* commands) { commands_ = commands ? commands : &noCommands_; }

 private:
  HeadlessWindowHost headless_;
  WindowHost* host_ = &headless_;
  DialogHooks noDialogs_;
  DialogHooks* dialogs_ = &noDialogs_;
  WindowCommands noCommands_;
  WindowCommands* commands_ = &noCommands_;
};

}  // namespace kv
