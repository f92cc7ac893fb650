#pragma once
// Moved to jobs/state/RunLock.h, below the folders that use it; this name stays for the
// tests that still include it.
#include "jobs/state/AppState.h"
#include "jobs/state/RunLock.h"
