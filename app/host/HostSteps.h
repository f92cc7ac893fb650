#pragma once
// What the main window and the window-less host of a command-line run do alike: the
// run entries the start-up calls, the automatic mode's hooks into the engine, the clock
// and the minute save, the report of a start that "/check" refused, and the run side
// of the closing sequence.
#include <functional>

#include "engine/Engine.h"
#include "jobs/auto/AutoMode.h"
#include "jobs/state/AppState.h"

class QTimer;

class QObject;

namespace kv {

// A host's timer (Timer1, Timer2, Timer3) on or off with its interval.
void SwitchTimer(QTimer& timer, bool enabled, int intervalMs);

// The automatic mode's new log book and run status go through the engine.
AutoModeHooks EngineAutoModeHooks(Engine& engine);
// The engine's monitor and plan hooks and the start-up's entries (StartRun, HaltRun,
// CloseAll, EnterAutomatic) point to the engine and the automatic mode.
void WireRunEntries(AppState& app, Engine& engine, AutoMode& autoMode);
// The start-up's entries cleared again.
void UnwireRunEntries(AppState& app);
// Nothing may reach the folder monitors once the automatic mode is gone.
void UnwireMonitors(Engine& engine);

// The second clock: the automatic mode's second and minute changes. lastMinute starts
// at -1 (no minute change on the first tick).
void ClockTick(AutoMode& autoMode, int& lastMinute);
// The minute save of the logs; it pauses in the silent mode.
void ListSaveTick();

// FormShow: the first show with SelectStartTag cleared before and after it. What the
// show throws goes to the error memo as "FormShow : <what>", and showLog brings the
// protocol page to the front, so the program goes on without its start.
void GuardedFirstShow(AppState& app, const std::function<void()>& firstShow, const std::function<void()>& showLog);

// "/check" found the job file held by another copy and nobody can see a window: the
// line on standard error and exit status 3 (the caller closes).
void ReportCheckRefused(AppState& app);

// The run side of the closing sequence after the restart launcher: the status report,
// the run marks, the timers (stopTimers), the connections and the job file (left alone
// when "/check" refused the start).
void CloseRunSide(AppState& app, Engine& engine, bool checkRefused, const std::function<void()>& stopTimers);

// Calls call (with context alive) on the next turn of the message loop once that loop
// runs. A close asked for during the start (a termination signal taken in one of the
// start's ProcessMessages) must neither run in the middle of the start nor be lost:
// QCoreApplication::exit ends only a running loop, and the program would wait for ever.
void WhenTheLoopRuns(QObject* context, std::function<void()> call);

}  // namespace kv
