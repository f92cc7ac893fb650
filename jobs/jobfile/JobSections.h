#pragma once
// The sections that belong to job N of a job file: "job" + N (with any "job" + N + "."
// sub-section), "DirExcludeList" + N and "sqlStatement" + N. The job-list commands
// renumber and reorder them in an INI object held in memory and write it once, so the
// file is never left half-renumbered.
#include <string>

#include "platform/IniFile.h"

namespace kv {

// True when the section name belongs to job n (names compare without regard to case).
bool IsJobSection(const std::string& section, int n);

// Removes every section of job n.
void EraseJobSections(IniFile& ini, int n);

// Gives every section of job `from` the number `to` (a missing section is skipped).
// The caller makes sure that job `to` has no sections left.
void RenumberJobSections(IniFile& ini, int from, int to);

// The sections of jobs a and b trade their numbers; a section that only one of the two
// jobs has takes the other number.
void SwapJobSections(IniFile& ini, int a, int b);

// After job n of `count` jobs was deleted: its sections erased, the sections of every
// following job one number lower, in rising order.
void DeleteJobSections(IniFile& ini, int n, int count);

}  // namespace kv
