#pragma once
// Moved to jobs/state/WindowHost.h, below the folders that use it; this name stays for the
// tests that still include it.
#include "jobs/state/WindowHost.h"
