/*
 * Checks how errors are counted and when their number stops a job or a whole run. An error's kind
 * decides which counters rise; the job count is then held against the job limit and the run total
 * against the run limit. A limit that is reached sets the break flags, and a trace mark tells
 * which one it was. One table of limit cases serves both the plain comparison and the two break
 * functions. The last tests cover where the limits come from: the options, or the values read when
 * the job started.
 */
#include "jobs/state/ErrorLimits.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Trace.h"
#include "jobs/state/RunState.h"

namespace kv {
namespace {

// The counters expected after a single error of the kind on fresh counters: count is the job's
// number, all the run total.
struct KindCase {
  const char* name;
  ErrorKind kind;
  long long count, all, sql, html, ext;
};

TEST(ErrorCountersTest, EachKindRaisesItsCounters) {
  // The job count and the run total don't move together: Extern and RunOnly raise the total but
  // not the job count, and ExternMark raises neither, just the extern counter.
  const KindCase cases[] = {
      {"file", ErrorKind::File, 1, 1, 0, 0, 0},
      {"data", ErrorKind::Data, 1, 1, 1, 0, 0},
      {"html", ErrorKind::Html, 1, 1, 0, 1, 0},
      {"extern call, not a job error", ErrorKind::Extern, 0, 1, 0, 0, 1},
      {"per-file built-in", ErrorKind::ExternFile, 1, 1, 0, 0, 1},
      {"run total only", ErrorKind::RunOnly, 0, 1, 0, 0, 0},
      {"protocol search mark, no total", ErrorKind::ExternMark, 0, 0, 0, 0, 1},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCounters e;
    e.Count(c.kind);
    EXPECT_EQ(e.ErrorCount, c.count);
    EXPECT_EQ(e.ErrorCountAll, c.all);
    EXPECT_EQ(e.ErrorSql, c.sql);
    EXPECT_EQ(e.ErrorHtml, c.html);
    EXPECT_EQ(e.ErrorExtern, c.ext);
    // Count is given no size, so the failed bytes stay at 0; CountFailedFile adds them.
    EXPECT_EQ(e.ErrorSize, 0);
  }
}

TEST(ErrorCountersTest, FailedFileCountsItsSize) {
  ErrorCounters e;
  e.CountFailedFile(120);
  e.CountFailedFile(30);
  EXPECT_EQ(e.ErrorCount, 2);
  EXPECT_EQ(e.ErrorCountAll, 2);
  EXPECT_EQ(e.ErrorSize, 150);
}

// Switches and limits first, then the two counts, then whether the job limit and the run limit are
// expected to be reached.
struct LimitCase {
  const char* name;
  bool jobStop;
  long long jobMax;
  bool runStop;
  long long runMax;
  long long count, all;
  bool job, run;
};

// Reached means at or above the limit: with a limit of 100, 99 passes and 100 stops. Some rows
// make the two counts differ on purpose: with a run limit of 5, a job count of 9 and a total of 4,
// nothing stops, because the run limit looks at the total. A limit switched off is ignored however
// high the count.
const LimitCase kLimitCases[] = {
    {"no limit switched on", false, 1, false, 1, 50, 50, false, false},
    {"job limit one below", true, 100, false, 1, 99, 99, false, false},
    {"job limit reached at the limit", true, 100, false, 1, 100, 100, true, false},
    {"job limit above", true, 3, false, 1, 7, 7, true, false},
    {"job limit off, count above", false, 3, false, 1, 7, 7, false, false},
    {"run limit at the default 1", false, 100, true, 1, 0, 1, false, true},
    {"run limit reads the run total, not the job's", false, 100, true, 5, 9, 4, false, false},
    {"job limit reads the job count, not the total", true, 5, false, 1, 4, 9, false, false},
    {"both reached", true, 2, true, 2, 2, 2, true, true},
    {"nothing counted", true, 1, true, 1, 0, 0, false, false},
};

TEST(ErrorLimitsTest, ReachedAtOrAboveTheLimit) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    const ErrorLimits l{c.jobStop, c.jobMax, c.runStop, c.runMax};
    ErrorCounters e;
    e.ErrorCount = c.count;
    e.ErrorCountAll = c.all;
    const LimitsReached r = e.Reached(l);
    EXPECT_EQ(r.job, c.job);
    EXPECT_EQ(r.run, c.run);
    EXPECT_EQ(r.any(), c.job || c.run);
  }
}

class ErrorBreakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug1_ = Debug1;
    Debug1 = true;
    SetTraceSink([this](const std::string& line) { trace += line + "\n"; });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and must be gone before the fixture is destroyed.
    SetTraceSink(nullptr);
    Debug1 = debug1_;
  }
  void Prepare(const LimitCase& c) {
    app.Session.Opt("MaxErrorsStop").SetChecked(c.jobStop);
    app.Session.Opt("MaxErrors").SetValue(c.jobMax);
    app.Session.Opt("MaxErrorsStopAll").SetChecked(c.runStop);
    app.Session.Opt("MaxErrorsStopAllCount").SetValue(c.runMax);
    app.ErrorCount = c.count;
    app.ErrorCountAll = c.all;
    // One state serves the whole table, so flags and trace from the previous row are cleared
    // before the next check.
    app.kvnBreak = app.BreakAll = false;
    trace.clear();
  }
  RunState app;
  std::string trace;
  bool debug1_ = false;
};

TEST_F(ErrorBreakTest, ReportedErrorBreaksJobAndAtTheRunLimitAllJobs) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    BreakOnErrorLimits(app);
    EXPECT_EQ(app.kvnBreak, c.job || c.run);
    EXPECT_EQ(app.BreakAll, c.run);
    // The flags can't tell which limit struck, since both set kvnBreak; the marks can. When both
    // limits are reached, both marks appear.
    EXPECT_EQ(trace.find("kvnBreak-1") != std::string::npos, c.job);
    EXPECT_EQ(trace.find("kvnBreak-2") != std::string::npos, c.run);
  }
}

TEST_F(ErrorBreakTest, DataErrorBreaksOnlyTheJobAlsoAtTheRunLimit) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    BreakJobOnlyOnDataErrorLimits(app);
    EXPECT_EQ(app.kvnBreak, c.job || c.run);
    // Even with the run total at its limit this function ends just the current job; the other one
    // would set BreakAll for the same row.
    EXPECT_FALSE(app.BreakAll);
    EXPECT_EQ(trace.find("kvnBreak-3") != std::string::npos, c.job);
    EXPECT_EQ(trace.find("kvnBreak-4") != std::string::npos, c.run);
  }
}

TEST(ErrorLimitsTest, ReadFromTheOptions) {
  RunState app;
  app.Session.Opt("MaxErrorsStop").SetChecked(true);
  app.Session.Opt("MaxErrors").SetValue(7);
  app.Session.Opt("MaxErrorsStopAll").SetChecked(false);
  const ErrorLimits l = ErrorLimitsOf(app.Session);
  EXPECT_TRUE(l.jobStop);
  EXPECT_EQ(l.jobMax, 7);
  EXPECT_FALSE(l.runStop);
}

// A job's limits are read when it starts: an option changed while it runs counts from
// the next job on; outside a job a check reads the options as they stand.
TEST(ErrorLimitsTest, TheRunningJobKeepsTheLimitsItStartedWith) {
  RunState app;
  app.Session.Opt("MaxErrorsStop").SetChecked(true);
  app.Session.Opt("MaxErrors").SetValue(2);
  app.Session.Opt("MaxErrorsStopAll").SetChecked(false);
  ReadJobLimits(app);
  app.Session.Opt("MaxErrors").SetValue(100);
  // Two errors reach the limit of 2 stored at the start but not the new 100, so the break shows
  // which value was used.
  app.ErrorCount = app.ErrorCountAll = 2;
  EXPECT_EQ(CurrentErrorLimits(app).jobMax, 2);
  BreakOnErrorLimits(app);
  EXPECT_TRUE(app.kvnBreak);

  ForgetJobLimits(app);
  // Cleared by hand so that the second check proves something: with the stored limits forgotten, 2
  // is below 100 and the flag stays false.
  app.kvnBreak = false;
  EXPECT_EQ(CurrentErrorLimits(app).jobMax, 100);
  BreakOnErrorLimits(app);
  EXPECT_FALSE(app.kvnBreak);
}

}  // namespace
}  // namespace kv
