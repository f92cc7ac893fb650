// The monitor page's rules hang on the options once the page rules are attached, and a
// job load keeps what the job file holds.
#include <gtest/gtest.h>

#include "JobCommandsTestUtil.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/window/PageRules.h"
#include "platform/FileIo.h"

namespace kv {
namespace {

class PageRulesMonitor : public test::JobCommandsTest {
 protected:
  void SetUp() override {
    JobCommandsTest::SetUp();
    Write(test::kThreeJobs);
    OpenApp(0);
    AttachPageRules(app);
  }
  Option& O(const char* name) { return app.Session.Opt(name); }
};

TEST_F(PageRulesMonitor, EditsFollowTheRulesAndMarkTheJob) {
  app.Session.FirstTime = false;
  O("optFolderMon1").SetChecked(false);
  app.Session.HasChanged = false;
  app.Session.SaveActionEnabled = false;
  O("optFolderMon2").SetChecked(true);
  EXPECT_TRUE(O("optFolderMon1").Checked());
  EXPECT_TRUE(app.Session.HasChanged);
  O("optFolderMon1").SetChecked(false);
  EXPECT_FALSE(O("optFolderMon2").Checked());

  O("OptFolderMonDoNew").SetChecked(true);
  O("OptFolderMonDoDeleted").SetChecked(false);
  O("OptFolderMonDoChanged").SetChecked(false);
  O("OptFolderMonDoNew").SetChecked(false);
  EXPECT_TRUE(O("OptFolderMonDoNew").Checked());
}

TEST_F(PageRulesMonitor, ALoadKeepsTheStoredStartActions) {
  // job1 starts only on changed files; job2 only watches sub-folders (an odd file).
  IniFile ini = Ini();
  ini.WriteString("job1", "OptFolderMonDoNew_Checked", "False");
  ini.WriteString("job1", "OptFolderMonDoChanged_Checked", "True");
  ini.WriteString("job2", "optFolderMon1_Checked", "False");
  ini.WriteString("job2", "optFolderMon2_Checked", "True");
  ASSERT_TRUE(ini.UpdateFile());
  ASSERT_TRUE(LoadJob(app.Session, 1));
  EXPECT_FALSE(O("OptFolderMonDoNew").Checked());
  EXPECT_TRUE(O("OptFolderMonDoChanged").Checked());
  ASSERT_TRUE(LoadJob(app.Session, 2));
  EXPECT_FALSE(O("optFolderMon1").Checked());
  EXPECT_TRUE(O("optFolderMon2").Checked());
}

}  // namespace
}  // namespace kv
