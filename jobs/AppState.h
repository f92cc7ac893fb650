#pragma once
// The main window's state besides its option controls, shared by the job side, the
// engine, the scheduler and the tasks: the job session, the log book, the option
// string, the run actions' tags and the run's flags. One AppState per program.
#include <string>

#include "jobs/JobSession.h"
#include "jobs/LogBook.h"
#include "jobs/WindowHost.h"

namespace kv {

// An action of the main window: its Tag carries state between calls, Enabled greys it.
struct ActionState {
  int Tag = 0;
  bool Enabled = true;
};

struct AppState {
  JobSession Session;
  LogBook Log;

  // The normalised command line with the extra switches from the environment.
  std::string Optionen;

  // A_Start.Tag: 0 idle, 1 armed, -1 close after the run. A_Selected.Tag: 1 for a
  // single-job run. A_Halt.Tag: 1 while a halt is requested (the halt mark).
  ActionState A_Start;
  ActionState A_Selected;
  ActionState A_Halt;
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

  // The window; never null (a headless host until the window registers itself).
  WindowHost& Host() { return *host_; }
  void SetHost(WindowHost* host) { host_ = host ? host : &headless_; }

 private:
  HeadlessWindowHost headless_;
  WindowHost* host_ = &headless_;
};

}  // namespace kv
