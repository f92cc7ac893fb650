#pragma once
// The error limits read from the options, and what reaching them breaks off.
#include "jobs/options/JobSession.h"
#include "jobs/state/ErrorCounters.h"

namespace kv {

struct RunState;

// MaxErrorsStop with MaxErrors (the job) and MaxErrorsStopAll with MaxErrorsStopAllCount
// (the run), as the options stand now.
[[nodiscard]] ErrorLimits ErrorLimitsOf(const JobSession& session);

// The limits a check takes: the running job's, read once when it started
// (ReadJobLimits), or outside a job the options as they stand.
[[nodiscard]] ErrorLimits CurrentErrorLimits(const RunState& app);
// A job's start reads its limits once; its end (or the run's) forgets them.
void ReadJobLimits(RunState& app);
void ForgetJobLimits(RunState& app);

// The limits of a reported error: the job's sets kvnBreak ("kvnBreak-1"), the run's sets
// BreakAll and kvnBreak ("kvnBreak-2").
void BreakOnErrorLimits(RunState& app);

// The limits of a data error: both set only kvnBreak ("kvnBreak-3", "kvnBreak-4").
// A data error ends the job's data steps, never the later jobs of the run.
void BreakJobOnlyOnDataErrorLimits(RunState& app);

}  // namespace kv
