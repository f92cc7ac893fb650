#pragma once
// The job side of closing the main window: the run flag cleared, the job file saved
// when the save-at-exit option SaveKonfig is checked, and an empty or temporary job
// file deleted. The window runs it from its close handler after halting and stopping
// its timers.
#include "jobs/state/AppState.h"

namespace kv {

void CloseJobFile(AppState& app);

}  // namespace kv
