// The job file and the job list edited from the window: options changed in the editors,
// saved and loaded again; jobs added, copied, moved and deleted with their sections
// renumbered (a job without an SQL section included).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/jobfile/JobListCommands.h"

namespace kv {
namespace {

using test::JobData;
using test::WindowTest;
using Jobs = std::vector<JobData>;

class WindowJobFile : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WriteThreeJobs();
    in.args = {file};
  }
  static void Press(TKARVENOF& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(QString::fromUtf8(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
  }
  static void Select(TKARVENOF& w, int row) { w.JobListWidget()->setCurrentRow(row); }
};

TEST_F(WindowJobFile, OptionsChangedInTheEditorsAreSavedAndLoadedAgain) {
  {
    AppState app;
    TKARVENOF w(app, in);
    w.show();
    ASSERT_EQ(w.JobListWidget()->count(), 3);
    qobject_cast<TkvButtonEdit*>(w.Binder().Editor("ZielPfad"))->SetText(QStringLiteral("/ziel/alpha"));
    qobject_cast<TkvSpinEdit*>(w.Binder().Editor("diffSekunden"))->SetValue(9);
    qobject_cast<TkvCheckBox*>(w.Binder().Editor("OptSync"))->click();
    // Ctrl+S in any field saves the job file.
    EXPECT_TRUE(w.FormKeyDown(Qt::Key_S, Qt::ControlModifier, w.Binder().Editor("ZielPfad")));
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("job0", "ZielPfad_Text", ""), "/ziel/alpha");
    EXPECT_EQ(ini.ReadString("job0", "diffSekunden_Value", ""), "9");
    EXPECT_EQ(ini.ReadString("job0", "OptSync_Checked", ""), "True");
    EXPECT_FALSE(app.Session.HasChanged);
    // Another job is loaded into the same editors.
    Select(w, 1);
    EXPECT_EQ(qobject_cast<TkvButtonEdit*>(w.Binder().Editor("SuchPfad"))->Text(), QStringLiteral("/b"));
    EXPECT_EQ(qobject_cast<TkvButtonEdit*>(w.Binder().Editor("ZielPfad"))->Text(), QString());
    w.close();
  }
  ReleaseInstanceLocksForTesting();
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Select(w, 0);
  EXPECT_EQ(qobject_cast<TkvButtonEdit*>(w.Binder().Editor("ZielPfad"))->Text(), QStringLiteral("/ziel/alpha"));
  EXPECT_EQ(qobject_cast<TkvSpinEdit*>(w.Binder().Editor("diffSekunden"))->Value(), 9);
  EXPECT_TRUE(qobject_cast<TkvCheckBox*>(w.Binder().Editor("OptSync"))->Checked());
  w.close();
}

TEST_F(WindowJobFile, AddCopyMoveAndDeleteRenumberTheSections) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  const JobData alpha{"Alpha", "/a", "0/a/x=1,1/a/y=2", "[..]select a"};
  const JobData beta{"Beta", "/b", "0/b/x=1", "-"};
  const JobData gamma{"Gamma", "/c", "-", "[..]select c"};
  ASSERT_EQ(FileJobs(), (Jobs{alpha, beta, gamma}));

  // Beta (no SQL section) one up: its folder list goes along, no SQL section is made.
  Select(w, 1);
  Press(w, "A_ListeUp");
  EXPECT_EQ(FileJobs(), (Jobs{beta, alpha, gamma}));
  EXPECT_EQ(w.JobListWidget()->item(0)->text(), QStringLiteral("Beta"));
  EXPECT_EQ(w.JobListWidget()->currentRow(), 0);
  // Nothing moves beyond the ends.
  Press(w, "A_ListeUp");
  EXPECT_EQ(FileJobs(), (Jobs{beta, alpha, gamma}));
  Select(w, 2);
  Press(w, "A_ListeDown");
  EXPECT_EQ(FileJobs(), (Jobs{beta, alpha, gamma}));

  // Delete the first job: the others move up by one, sections and all.
  Select(w, 0);
  Press(w, "A_ListeDel");
  EXPECT_EQ(FileJobs(), (Jobs{alpha, gamma}));
  EXPECT_EQ(w.JobListWidget()->count(), 2);

  // A copy of the current job goes to the end under a new name with its data.
  Select(w, 1);
  Press(w, "A_ListeAdd");
  Jobs jobs = FileJobs();
  ASSERT_EQ(jobs.size(), 3U);
  EXPECT_EQ(jobs[2].path, "/c");
  EXPECT_EQ(jobs[2].sql, "[..]select c");
  EXPECT_NE(jobs[2].name.find("Gamma"), std::string::npos);
  EXPECT_EQ(w.JobListWidget()->count(), 3);

  // A new job at the end with the defaults.
  Press(w, "JobListEntryNew");
  Press(w, "A_ListeSave");
  jobs = FileJobs();
  ASSERT_EQ(jobs.size(), 4U);
  EXPECT_EQ(jobs[3].name.rfind("Neu ", 0), 0U);
  EXPECT_EQ(jobs[3].sql, "-");
  EXPECT_EQ(jobs[3].folders, "-");

  // Deleting a job in the middle after that keeps every section in step.
  Select(w, 1);
  Press(w, "A_ListeDel");
  jobs = FileJobs();
  ASSERT_EQ(jobs.size(), 3U);
  EXPECT_EQ(jobs[0], alpha);
  EXPECT_EQ(jobs[1].path, "/c");
  EXPECT_EQ(jobs[1].sql, "[..]select c");
  EXPECT_EQ(jobs[2].sql, "-");
  const IniFile ini(file);
  EXPECT_FALSE(ini.SectionExists("job3"));
  EXPECT_FALSE(ini.SectionExists("sqlStatement3"));
  w.close();
}

TEST_F(WindowJobFile, RenamingThroughEditJobAndTheJobSelector) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Select(w, 2);
  w.EditJobWidget()->setText(QStringLiteral("Gamma neu"));
  app.Session.EditJob = "Gamma neu";
  Press(w, "A_ListeSave");
  EXPECT_EQ(FileJobs()[2].name, "Gamma neu");
  EXPECT_EQ(w.JobListWidget()->item(2)->text(), QStringLiteral("Gamma neu"));
  // A blank name leaves the job's name as it was.
  app.Session.EditJob = "  ";
  Press(w, "A_ListeSave");
  EXPECT_EQ(FileJobs()[2].name, "Gamma neu");
  // The toolbar's job selector chooses a job as the list does.
  ASSERT_EQ(w.JobSelector()->count(), 3);
  AuftragsauswahlChange(app, 0);
  w.RefreshJobList();
  EXPECT_EQ(w.JobListWidget()->currentRow(), 0);
  EXPECT_EQ(qobject_cast<TkvButtonEdit*>(w.Binder().Editor("SuchPfad"))->Text(), QStringLiteral("/a"));
  w.close();
}

TEST_F(WindowJobFile, OpenRefusesAFileThatIsNoJobFile) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  ScriptedDialogHooks dialogs;
  app.SetDialogs(&dialogs);
  const std::string other = root + "/cwd/missing.kvc";
  dialogs.openAnswers.push_back(std::vector<std::string>{other});
  EXPECT_FALSE(A_OeffnenExecute(app).ok());
  EXPECT_EQ(app.Session.JobFileName(), file);
  EXPECT_NE(app.Log.dxMemoErr.Text().find("#001"), std::string::npos);
  app.SetDialogs(nullptr);
  w.close();
}

}  // namespace
}  // namespace kv
