#pragma once
// Moved to jobs/state/PageDisplay.h, below the folders that use it; this name stays for the
// tests that still include it.
#include "jobs/state/PageDisplay.h"
