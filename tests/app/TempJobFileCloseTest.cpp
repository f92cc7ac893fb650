// A program started without a job file works on a temporary one that goes at exit. A
// file the user then opens or saves as is the user's: it survives the exit, and the
// temporary file goes when it is left.
#include <gtest/gtest.h>

#include "WindowTestUtil.h"
#include "jobs/state/DialogHooks.h"
#include "jobs/jobfile/JobFileCommands.h"

namespace kv {
namespace {

using test::WindowTest;

enum class Leave { SaveAs, Open, New };

struct LeaveCase {
  const char* name;
  Leave how;
  bool fileSurvives;  // the job file in use at exit is still there afterwards
};

class TempJobFileClose : public WindowTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TempJobFileClose, TheFileInUseAtExitIsKeptUnlessItIsTemporary) {
  const LeaveCase& c = GetParam();
  if (c.how == Leave::Open) WriteThreeJobs();
  const std::string mine = c.how == Leave::Open ? file : root + "/cwd/mine.kvc";
  AppState app;
  in.args = {};
  std::string temp, used;
  {
    TKARVENOF w(app, in);
    temp = app.Session.JobFileName();
    ASSERT_TRUE(app.TempJobFile);
    ASSERT_TRUE(FileExists(temp));
    w.show();
    ScriptedDialogHooks dialogs;
    app.SetDialogs(&dialogs);
    switch (c.how) {
      case Leave::SaveAs:
        dialogs.saveAnswers.push_back(mine);
        EXPECT_TRUE(A_UnterExecute(app));
        break;
      case Leave::Open:
        dialogs.openAnswers.push_back(std::vector<std::string>{mine});
        EXPECT_TRUE(A_OeffnenExecute(app));
        break;
      case Leave::New:
        EXPECT_TRUE(A_NeuExecute(app));
        break;
    }
    used = app.Session.JobFileName();
    EXPECT_NE(used, temp);
    if (c.how != Leave::New) {
      EXPECT_EQ(used, mine);
    }
    // The temporary file made at start is gone as soon as it is left.
    EXPECT_FALSE(PathExists(temp));
    app.SetDialogs(nullptr);
    w.close();
  }
  EXPECT_EQ(FileExists(used), c.fileSurvives) << used;
  if (c.fileSurvives) {
    EXPECT_TRUE(IniFile(used).SectionExists("common"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TempJobFileClose,
                         ::testing::Values(LeaveCase{"SaveAs", Leave::SaveAs, true},
                                           LeaveCase{"Open", Leave::Open, true},
                                           LeaveCase{"New", Leave::New, false}),
                         [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
