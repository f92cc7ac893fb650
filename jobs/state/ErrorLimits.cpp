/*
 * Reads two switch-and-maximum option pairs into error limits and sets the break flags when the
 * error counts reach them. Between ReadJobLimits and ForgetJobLimits a copy stands in
 * app.JobLimits, and both break functions ask CurrentErrorLimits, which prefers that copy, so an
 * option changed in mid-job does not move the running job's limits.
 */
#include "jobs/state/ErrorLimits.h"

#include "foundation/Trace.h"
#include "jobs/state/RunState.h"

namespace kv {

namespace {

// A limit whose switch is missing (a bare option model) is off.
void ReadLimit(const OptionModel& m, const char* stop, const char* max, bool& on, long long& limit) {
  const Option* o = m.Find(stop);
  on = o && o->Checked();
  // The maximum is read only when its switch is on; otherwise limit keeps what the caller passed
  // in.
  if (on) limit = m.Opt(max).Value();
}

}  // namespace

ErrorLimits ErrorLimitsOf(const JobSession& session) {
  ErrorLimits l;
  ReadLimit(session.Model(), "MaxErrorsStop", "MaxErrors", l.jobStop, l.jobMax);
  ReadLimit(session.Model(), "MaxErrorsStopAll", "MaxErrorsStopAllCount", l.runStop, l.runMax);
  return l;
}

ErrorLimits CurrentErrorLimits(const RunState& app) {
  return app.JobLimits ? *app.JobLimits : ErrorLimitsOf(app.Session);
}

void ReadJobLimits(RunState& app) { app.JobLimits = ErrorLimitsOf(app.Session); }

void ForgetJobLimits(RunState& app) { app.JobLimits.reset(); }

void BreakOnErrorLimits(RunState& app) {
  const LimitsReached r = app.Reached(CurrentErrorLimits(app));
  if (r.job) {
    DebugTrace("kvnBreak-1");
    app.kvnBreak = true;
  }
  if (r.run) {
    DebugTrace("kvnBreak-2");
    app.BreakAll = true;
    app.kvnBreak = true;
  }
}

void BreakJobOnlyOnDataErrorLimits(RunState& app) {
  const LimitsReached r = app.Reached(CurrentErrorLimits(app));
  if (r.job) {
    DebugTrace("kvnBreak-3");
    app.kvnBreak = true;
  }
  if (r.run) {
    DebugTrace("kvnBreak-4");
    app.kvnBreak = true;
  }
}

}  // namespace kv
