#pragma once
// Moved to jobs/state/DialogHooks.h, below the folders that use it; this name stays for the
// tests that still include it.
#include "jobs/state/DialogHooks.h"
