#pragma once
// The run lock: while a run or a job-list command works, the option pages and the run
// actions are off and only the halt action is on. The engine (start and end of a run),
// the halt action, the automatic mode and the job-list commands call these (the web,
// mail and data tasks through the window's commands) rather than the window host's methods: they switch the model's
// options and the AppState's actions, then let the window follow through
// WindowHost::DisableControls / EnableControls (which should only paint; a call back
// into these functions from there is ignored).
#include <string>

#include "jobs/state/WindowCommands.h"

namespace kv {

struct AppState;
struct RunState;

// The pages whose options the lock disables, by their caption (the part of a
// catalogue page before " / ").
bool IsLockedPage(const std::string& page);

// Resets the rate window and stopwatch slots 4 and 5; disables the locked pages'
// options, the job list, EditJob, SelectStart, HideRun, A_Start, A_Beenden, A_TIMER;
// enables Auftrag1, A_Halt, ShowRun, ChangeEinheit; processes pending messages.
void DisableControls(AppState& app);
// Enables what DisableControls disabled (an option that was already disabled before
// the lock stays so), keeps Auftrag1 and ChangeEinheit on, disables A_Halt, refreshes
// the run display and processes pending messages. ShowRun stays as it is.
void EnableControls(AppState& app);
// Shows or hides the three toolbars and processes pending messages.
void AllControlsEnabled(AppState& app, bool visible);

// Locks for its lifetime (the job-list commands: unlocked also on an early return),
// through the window's commands (DisableControls and EnableControls of the window's
// state).
class RunLockScope {
 public:
  explicit RunLockScope(RunState& state);
  explicit RunLockScope(WindowCommands& commands) : commands_(commands) { commands_.LockControls(); }
  ~RunLockScope() { commands_.UnlockControls(); }
  RunLockScope(const RunLockScope&) = delete;
  RunLockScope& operator=(const RunLockScope&) = delete;

 private:
  WindowCommands& commands_;
};

}  // namespace kv
