#pragma once
// The once-only work of the first show of the main window (FormShow2), the run
// switches, and the deferred start and close on Timer1.
//
// A run asked for on the command line never starts inside the first show: the first
// show arms Timer1 (100 ms), whose first tick - after the message loop has begun -
// calls the engine's start (AppState::StartRun).
#include <functional>
#include <string>

#include "jobs/state/AppState.h"

namespace kv {

enum class FirstShowOutcome {
  AlreadyDone,   // FirstTime was clear: nothing done
  Done,          // switches applied, run switches handled, job file saved
  CheckRefused,  // "/check": another copy holds the job file; nothing run or saved
};

// Steps of the first show that belong to the window (memos, pages, sizes, the page
// file); each may be empty.
struct FirstShowWindow {
  std::function<void()> beforeSwitches;  // usage memos, clocks, page menu, day list
  std::function<void()> afterSwitches;   // the program's page file, path rules
  std::function<void()> finish;          // window size, grid texts
};

FirstShowOutcome FormShow2(AppState& app, const FirstShowWindow& window = {});

// The run switches ("/run", "/nocheck", "/halt", "/check", "/time", "/down",
// "/mailing", "/start", "/stop"); false when "/check" refused the start.
bool HandleRunSwitches(AppState& app);

// The start steps of a run switch: silent mode, RunActive, save, A_Start armed.
void ArmSwitchRun(AppState& app, const std::string& reason);

// Timer1's tick: the deferred start (A_Start.Tag 1) and the deferred close (-1).
void Timer1Timer(AppState& app);

// The pause between the start steps of "/time /start" and the automatic mode (1000 ms);
// tests replace it.
void SetStartPauseForTesting(std::function<void(int ms)> pause);

}  // namespace kv
