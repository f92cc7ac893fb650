// The frame of a data operation: started by hand outside a run it clears a halt or a
// break at its end; inside a run both stay for the run, also when the run's closing
// sequence (a close request from another copy) clears the run mark while it is open.
#include <gtest/gtest.h>

#include "DbTestEnv.h"
#include "jobs/state/RunState.h"
#include "tasks/data/SqlLog.h"

namespace kv::test {
namespace {

struct FrameCase {
  const char* name;
  bool inRun;           // the run mark at the operation's start
  bool closedMeanwhile;  // the closing sequence clears the run mark while it is open
  bool nested;          // a second operation opens and ends inside the first
  bool haltKept;
};

class SqlTaskFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SqlTaskFrame, KeepsTheHaltOfARun) {
  const FrameCase& c = GetParam();
  RunState app;
  DataRun run(app);
  SqlLog log(run, ScratchRoot() + "/frame-" + c.name);
  app.Session.RunActive = c.inRun;
  {
    SqlLog::TaskScope outer(log);
    app.A_Halt.Tag = 1;
    app.kvnBreak = true;
    if (c.closedMeanwhile) app.Session.RunActive = false;
    if (c.nested) {
      { SqlLog::TaskScope inner(log); }
      EXPECT_EQ(app.A_Halt.Tag == 1, c.haltKept) << "after the inner operation";
    }
  }
  EXPECT_EQ(app.A_Halt.Tag == 1, c.haltKept);
  EXPECT_EQ(app.kvnBreak, c.haltKept);
  EXPECT_FALSE(log.TaskOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlTaskFrame,
    ::testing::Values(FrameCase{"ByHand", false, false, false, false},
                      FrameCase{"ByHandNested", false, false, true, false},
                      FrameCase{"InARun", true, false, false, true},
                      FrameCase{"InARunClosedMeanwhile", true, true, false, true},
                      FrameCase{"InARunClosedBeforeANestedOne", true, true, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
