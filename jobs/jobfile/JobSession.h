#pragma once
// Moved to jobs/options/JobSession.h, below the folders that use it; this name stays for the
// tests that still include it.
#include "jobs/options/JobSession.h"
