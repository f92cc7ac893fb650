/*
 * Runs the job list's commands against a real job file and checks that the file and the session in
 * memory agree afterwards. Each test on the fixture starts from a file of three jobs. Most then
 * load one with OpenApp, call a command, and read the result back through FileJobs() or Ini(). A
 * job's data is spread over sections that carry its list position as a number, so deleting, moving
 * and copying are checked by which data ends up under which number. The time stamps in names are
 * exact because the clock is fixed.
 */
#include "jobs/jobfile/JobListCommands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "JobCommandsTestUtil.h"
#include "foundation/ListStorage.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/jobfile/JobFileSync.h"
#include "jobs/jobfile/JobSections.h"

namespace kv {
namespace {

using test::kThreeJobs;
using Data = test::JobData;

// The fields are name, source folder, excluded folders and SQL, with "-" where a job has none.
// Beta has no SQL and Gamma no folders, so a section left behind under an old number shows up as
// data on the wrong job.
const Data kA{"Alpha", "/a", "0/a/x=1,1/a/y=2", "[..]select a"};
const Data kB{"Beta", "/b", "0/b/x=1", "-"};
const Data kC{"Gamma", "/c", "-", "[..]select c"};

class JobListCommands : public test::JobCommandsTest {
 protected:
  // The base goes first because Write needs the file path that is set up there.
  void SetUp() override {
    JobCommandsTest::SetUp();
    Write(kThreeJobs);
  }
  // Compares the two counts with each other, not with a fixed number: a command may disable the
  // window more than once as long as each call is paired. It is used after refused commands too,
  // so an early return must also release the lock.
  void ExpectUnlocked() {
    EXPECT_EQ(host.disableCalls, host.enableCalls);
    EXPECT_FALSE(app.Lock.Locked);
  }
  // The error code overload makes a missing backup folder give an empty list instead of an
  // exception. The order of the names is unspecified, which does not matter while one file is
  // expected.
  std::vector<std::string> BackupFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/kvc.sik", ec)) out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(JobListCommands, DeleteRenumbersTheFollowingJobsSectionsInOneWrite) {
  struct Case {
    int position;
    std::vector<Data> expected;
  };
  for (const Case& c : {Case{0, {kB, kC}}, Case{1, {kA, kC}}, Case{2, {kA, kB}}}) {
    SCOPED_TRACE(c.position);
    Write(kThreeJobs);
    // Clears the previous round's backup, so the single file found below must come from this
    // delete.
    std::filesystem::remove_all(dir + "/kvc.sik");
    OpenApp(c.position);
    ASSERT_TRUE(A_ListeDelExecute(app));
    EXPECT_EQ(FileJobs(), c.expected);
    // Two jobs remain, numbered 0 and 1, so a section that still ends in 2 is a leftover of the
    // renumbering.
    for (const char* stale : {"job2", "DirExcludeList2", "sqlStatement2"}) EXPECT_FALSE(Ini().SectionExists(stale));
    // The first job is current afterwards.
    EXPECT_EQ(app.Session.JobIndex, 0);
    // Number 0 is not always Alpha: after deleting position 0 it is Beta, so the name and path
    // must have been loaded anew from the renumbered sections.
    EXPECT_EQ(app.Session.EditJob, c.expected[0].name);
    EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), c.expected[0].path);
    // The silent backup holds the three jobs of before.
    const auto backups = BackupFiles();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0], "jobs_2026-12-14_10-00-00-000.KVC");
    IniFile before(dir + "/kvc.sik/" + backups[0]);
    EXPECT_TRUE(before.SectionExists("job2"));
    EXPECT_TRUE(ui.shown.empty());  // no question before a job is deleted
    ExpectUnlocked();
  }
}

// A job's number must be compared as a whole: deleting job 1 may not take job10 or job11 with it.
// JOB1, job1.x_Lines and direxcludelist1 all go, whatever their case, while job10 becomes job9 and
// job11 becomes job10. JobList and common carry no number and stay.
TEST(JobSections, NumbersAreMatchedWholeAndWithoutRegardToCase) {
  IniFile ini;
  ini.SetText("[JobList]\n[JOB1]\na=1\n[job1.x_Lines]\n[direxcludelist1]\n[job10]\na=10\n[sqlStatement10]\n"
              "[job11]\n[DirExcludeList11]\n[common]\n");
  DeleteJobSections(ini, 1, 12);
  std::vector<std::string> names;
  for (const auto& sec : ini.Sections()) names.push_back(sec.name);
  EXPECT_EQ(names, (std::vector<std::string>{"JobList", "job9", "sqlStatement9", "job10", "DirExcludeList10", "common"}));
  // The content travels with the renamed section: a=10 was written under job10.
  EXPECT_EQ(ini.ReadString("job9", "a", ""), "10");

  // A swap exchanges the numbers and leaves the sections where they stand in the file. A section
  // without a counterpart is renamed as well: sqlStatement9 becomes sqlStatement10 although job 10
  // had no SQL.
  SwapJobSections(ini, 9, 10);
  names.clear();
  for (const auto& sec : ini.Sections()) names.push_back(sec.name);
  EXPECT_EQ(names, (std::vector<std::string>{"JobList", "job10", "sqlStatement10", "job9", "DirExcludeList9", "common"}));
}

// The list never ends up empty here: a default job named "Neu" plus the time stamp takes number 0.
// It must not inherit the old path or the old DirExcludeList0 entry, both of which belonged to the
// same number.
TEST_F(JobListCommands, DeletingTheOnlyJobLeavesANewDefaultJob) {
  Write("[JobList]\r\n0Einzig=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/einzig\r\n\r\n"
        "[DirExcludeList0]\r\n0/x=1\r\n\r\n[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n");
  OpenApp();
  ASSERT_TRUE(A_ListeDelExecute(app));
  ASSERT_EQ(app.Session.JobList.Count(), 1);
  EXPECT_EQ(app.Session.JobList.Items[0].text, "Neu 2026.12.14-10:00:00:000");
  const auto jobs = FileJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].name, "Neu 2026.12.14-10:00:00:000");
  EXPECT_NE(jobs[0].path, "/einzig");
  EXPECT_EQ(jobs[0].folders, "-");
}

TEST_F(JobListCommands, MoveSwapsTheSectionsAlsoOfAJobWithoutSql) {
  struct Case {
    int position;
    bool up;
    std::vector<Data> expected;
    int newPosition;
  };
  // The four cases cover both neighbouring pairs in both directions. Moving Alpha down from 0 must
  // also leave number 0 without SQL, since Beta, which takes that number, has none.
  for (const Case& c : {Case{0, false, {kB, kA, kC}, 1}, Case{1, false, {kA, kC, kB}, 2},
                        Case{2, true, {kA, kC, kB}, 1}, Case{1, true, {kB, kA, kC}, 0}}) {
    SCOPED_TRACE(std::to_string(c.position) + (c.up ? " up" : " down"));
    Write(kThreeJobs);
    OpenApp(c.position);
    ASSERT_TRUE(c.up ? A_ListeUpExecute(app) : A_ListeDownExecute(app));
    EXPECT_EQ(FileJobs(), c.expected);
    // The selection follows the moved job, not the position: Alpha moved down from 0 is still the
    // loaded job, now at 1.
    EXPECT_EQ(app.Session.JobIndex, c.newPosition);
    EXPECT_EQ(app.Session.JobList.ItemIndex, c.newPosition);
    EXPECT_EQ(app.Session.EditJob, c.expected[static_cast<std::size_t>(c.newPosition)].name);
    EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), c.expected[static_cast<std::size_t>(c.newPosition)].path);
    ExpectUnlocked();
  }
}

TEST_F(JobListCommands, MovingBeyondTheEndsChangesNothing) {
  OpenApp(0);
  // Read once for both attempts, so loading job 2 in between must not alter the file either.
  const std::string before = Read();
  // A move past the end counts as success, not as an error.
  ASSERT_TRUE(A_ListeUpExecute(app));
  OpenApp(2);
  ASSERT_TRUE(A_ListeDownExecute(app));
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(app.Session.JobList.ItemIndex, 2);
  ExpectUnlocked();
}

TEST_F(JobListCommands, CopyAddsTheCurrentJobAtTheEndWithATimeStamp) {
  struct Case {
    int position;
    Data copied;
  };
  // Beta has no SQL section to copy, while Alpha has every part.
  for (const Case& c : {Case{1, kB}, Case{0, kA}}) {
    Write(kThreeJobs);
    OpenApp(c.position);
    ASSERT_TRUE(A_ListeAddExecute(app));
    Data expected = c.copied;
    expected.name += " 2026.12.14-10:00:00:000";
    const auto jobs = FileJobs();
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[3], expected);
    EXPECT_EQ(jobs[0], kA);
    EXPECT_EQ(jobs[2], kC);
    EXPECT_TRUE(app.Session.JobList.Checked(3));
    EXPECT_EQ(app.Session.JobIndex, 3);
    EXPECT_EQ(app.Session.EditJob, expected.name);
    // The copy is already in the file, so it does not count as an unsaved change.
    EXPECT_FALSE(app.Session.HasChanged);
    ExpectUnlocked();
  }
}

TEST_F(JobListCommands, NeuAddsADefaultJobAndKeepsTheProgramWideBoxes) {
  OpenApp(1);
  app.Session.Opt("SaveLog").SetChecked(false);  // program-wide: the unforced defaults leave it
  ASSERT_TRUE(JobListEntryNewClick(app));
  const auto jobs = FileJobs();
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[3].name, "Neu 2026.12.14-10:00:00:000");
  EXPECT_EQ(jobs[3].path, "");
  EXPECT_EQ(jobs[3].folders, "-");
  EXPECT_EQ(jobs[3].sql, "-");
  // Beta was the loaded job when the new one was added; the defaults must not be written over it.
  EXPECT_EQ(jobs[1], kB);
  EXPECT_EQ(Ini().ReadString("job3", "ErrorLog_Checked", ""), "True");  // the job defaults
  EXPECT_FALSE(app.Session.Opt("SaveLog").Checked());
  EXPECT_EQ(app.Session.JobIndex, 3);
  ExpectUnlocked();
}

TEST_F(JobListCommands, NeuOnAnEmptyListShowsTheJobPageAndForcesTheDefaults) {
  OpenApp();
  host.activePage = "Filter";
  ASSERT_TRUE(A_NeuExecute(app));
  ASSERT_EQ(app.Session.JobList.Count(), 0);
  // Switched off so that the check below can tell forced defaults from unforced ones: on an empty
  // list the box comes back on, while in the test before it stays off.
  app.Session.Opt("SaveLog").SetChecked(false);
  ASSERT_TRUE(JobListEntryNewClick(app));
  EXPECT_EQ(host.activePage, "Auftrag");
  ASSERT_EQ(app.Session.JobList.Count(), 1);
  EXPECT_TRUE(app.Session.Opt("SaveLog").Checked());
  std::filesystem::remove(app.Session.JobFileName());
}

TEST_F(JobListCommands, ATakenOverNameIsSavedBlankAndClashingNamesAreNot) {
  struct Case {
    const char* text;
    const char* expected;  // name of job 1 in the file afterwards
    bool ok;
  };
  // A blank or empty name is no failure: the command succeeds and job 1 simply stays "Beta".
  for (const Case& c : {Case{"Delta", "Delta", true}, Case{"   ", "Beta", true},
                        Case{"Alpha", "Alpha", true},  // the same name twice is allowed
                        Case{"", "Beta", true}}) {
    SCOPED_TRACE(c.text);
    Write(kThreeJobs);
    OpenApp(1);
    app.Session.EditJob = c.text;
    EXPECT_EQ(static_cast<bool>(A_ListeSaveExecute(app)), c.ok);
    const auto jobs = FileJobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].name, c.expected);
    EXPECT_EQ(jobs[1].path, "/b");
    EXPECT_FALSE(app.Session.HasChanged);
  }
  // A reload keeps two jobs of the same name apart.
  JobSession again;
  Open(again, 1);
  EXPECT_EQ(again.JobList.Count(), 3);
  EXPECT_EQ(again.Opt("SuchPfad").Text(), "/b");
}

// An entry's key in [JobList] is its position followed directly by its name, so two different
// pairs can give the same key. That takes a two-digit position, hence eleven entries.
TEST_F(JobListCommands, ANameThatWouldMergeTwoJobListEntriesIsRefused) {
  CheckList list;
  for (int i = 0; i < 11; ++i) list.Add("J" + std::to_string(i), CheckState::Checked);
  list.Items[10].text = "abc";
  // Position 1 named "0ABC" would be stored as "10ABC", the key of position 10.
  EXPECT_EQ(JobListKeyClash(list, 1, "0ABC"), 10);
  // "10abd" differs from "10abc", and -1 means no clash.
  EXPECT_EQ(JobListKeyClash(list, 1, "0abd"), -1);
  // An entry is not compared with itself, otherwise saving an unchanged name would be refused.
  EXPECT_EQ(JobListKeyClash(list, 10, "abc"), -1);

  std::string text = "[JobList]\r\n";
  for (int i = 0; i < 11; ++i) text += std::to_string(i) + (i == 10 ? "abc" : "J" + std::to_string(i)) + "=1\r\n";
  Write(text + "\r\n[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n");
  OpenApp(1);
  const std::string before = Read();
  app.Session.EditJob = "0abc";
  EXPECT_FALSE(A_ListeSaveExecute(app));
  // The refused name must not stay in the list in memory, or a later write could bring it into the
  // file.
  EXPECT_EQ(app.Session.JobList.Items[1].text, "J1");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].front(), 'W');
  EXPECT_EQ(Read(), before);
}

TEST_F(JobListCommands, ARefusedWriteLeavesFileAndListAsTheyWere) {
  OpenApp(0);
  app.Session.Opt("ErrorLog").SetChecked(true);
  // The file stays readable, so its bytes can still be compared after the refused commands.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string before = Read();
  EXPECT_FALSE(A_ListeDownExecute(app));
  EXPECT_FALSE(A_ListeDelExecute(app));
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(app.Session.JobList.Count(), 3);
  EXPECT_EQ(app.Session.JobList.Items[0].text, "Alpha");
  EXPECT_NE(Errors().find("Datei " + file + " konnte nicht gespeichert werden.\r\n"), std::string::npos);
  // The failed save offered Save as (cancelled here).
  EXPECT_EQ(dialogs.saveRequests.size(), 1u);
  ExpectUnlocked();
  ::chmod(file.c_str(), 0644);
}

// Another program changed the job file since the window loaded it. A changed job list
// is not renumbered over: the command is refused, the list reloaded, and the next try
// works on the list as it is; another program's change of a job moves with its job.
TEST_F(JobListCommands, TheJobListAsAnotherProgramLeftIt) {
  // Writes through an IniFile of its own, so the session learns of the change only by looking at
  // the file.
  auto edit = [&](const std::string& section, const std::string& key, const std::string& value) {
    IniFile ini(file);
    ini.WriteString(section, key, value);
    ASSERT_TRUE(ini.UpdateFile());
  };
  OpenApp(0);
  app.Session.Opt("ErrorLog").SetChecked(true);
  // Changes a job's section but not [JobList], so the move goes ahead and must keep the new path.
  edit("job2", "SuchPfad_Text", "/c-neu");
  ASSERT_TRUE(A_ListeDownExecute(app));
  EXPECT_EQ(FileJobs(), (std::vector<Data>{kB, kA, {"Gamma", "/c-neu", "-", "[..]select c"}}));

  // A fourth entry changes the list itself, which the session still holds with three jobs;
  // deleting by its numbers is therefore refused.
  edit("JobList", "3Delta", "1");
  edit("job3", "SuchPfad_Text", "/d");
  const Status st = A_ListeDelExecute(app);
  EXPECT_EQ(st.code, kJobListChangedElsewhere);
  EXPECT_NE(Errors().find("von einem anderen Programm ge\xC3\xA4ndert"), std::string::npos) << Errors();
  EXPECT_EQ(FileJobs().size(), 4u) << "nothing deleted";
  ASSERT_EQ(app.Session.JobList.Count(), 4) << "the list as the file has it";
  EXPECT_EQ(app.Session.JobList.Items[3].text, "Delta");
  // Selects Delta by hand in the reloaded list, setting both indexes together. The delete then
  // leaves Gamma as the last of three.
  app.Session.JobList.ItemIndex = app.Session.JobIndex = 3;
  ASSERT_TRUE(A_ListeDelExecute(app));
  const std::vector<Data> jobs = FileJobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[2].name, "Gamma");
  ExpectUnlocked();
}

TEST_F(JobListCommands, ACheckMarkIsWrittenAtOnceAndTheSelectionGoesBack) {
  OpenApp(0);
  ASSERT_TRUE(JobListeClick(app));
  // Imitates a click on the box of another row, which moves the selection before the handler runs.
  // The handler has to put it back to 0, the job that is loaded.
  app.Session.JobList.ItemIndex = 2;
  app.Session.JobList.SetState(2, CheckState::Checked);
  ASSERT_TRUE(JobListClickCheck(app));
  EXPECT_EQ(app.Session.JobList.ItemIndex, 0);
  EXPECT_EQ(Ini().ReadString("JobList", "2Gamma", ""), "1");
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/a");  // no job was loaded
}

TEST_F(JobListCommands, NextAndPreviousSaveTheChangedJobUnderItsOldNumber) {
  OpenApp(0);
  // From here on an edit of an option sets HasChanged, which the step to the next job relies on to
  // save first.
  app.Session.AttachChangeTracking();
  ASSERT_TRUE(JobListeClick(app));
  app.Session.Opt("SuchPfad").SetText("/neu");
  ASSERT_TRUE(app.Session.HasChanged);
  ASSERT_TRUE(A_JobDownExecute(app));
  // The save must come before the index moves on; otherwise "/neu" would land in job1 and
  // overwrite Beta's path.
  EXPECT_EQ(Ini().ReadString("job0", "SuchPfad_Text", ""), "/neu");
  EXPECT_EQ(app.Session.JobIndex, 1);
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/b");
  EXPECT_EQ(app.Session.EditJobTag, 1);
  ASSERT_TRUE(A_JobUpExecute(app));
  EXPECT_EQ(app.Session.JobIndex, 0);
  ASSERT_TRUE(A_JobUpExecute(app));  // nothing before the first
  EXPECT_EQ(app.Session.JobIndex, 0);
  ExpectUnlocked();
}

TEST_F(JobListCommands, TheJobSelectorLoadsItsJobOutsideTheStartUp) {
  OpenApp(0);
  // While FirstTime is set, a change of the selector is ignored and job 0 stays loaded.
  app.Session.FirstTime = true;
  AuftragsauswahlChange(app, 2);
  EXPECT_EQ(app.Session.JobIndex, 0);
  app.Session.FirstTime = false;
  AuftragsauswahlChange(app, 2);
  EXPECT_EQ(app.Session.JobIndex, 2);
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/c");
  EXPECT_EQ(app.AuftragsauswahlTag, 0);
}

TEST_F(JobListCommands, TheSingleStartRunsOnlyTheSelectedJob) {
  int starts = 0;
  int selectedTag = -1;
  // Records the tag while the run is being started, since it is only at that moment that the run
  // can see it. The initial -1 would show that the callback was never reached.
  app.StartRun = [&] {
    ++starts;
    selectedTag = app.A_Selected.Tag;
  };
  A_SelectedExecute(app);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(selectedTag, 1);
  EXPECT_EQ(app.SelectStartTag, 0);
}

TEST_F(JobListCommands, OnTheFilterPageTheActionsWorkOnTheFolderList) {
  OpenApp(0);
  host.activePage = "Filter";
  app.Session.DirExcludeList.ItemIndex = 0;
  app.EditExcludeDir = "/a/neu";
  ASSERT_TRUE(A_ListeAddExecute(app));
  // The new folder goes in behind the selected entry, and the later ones are renumbered with their
  // values kept: 1/a/y=2 becomes 2/a/y=2.
  EXPECT_EQ(FileJobs()[0].folders, "0/a/x=1,1/a/neu=1,2/a/y=2");
  app.Session.DirExcludeList.ItemIndex = 0;
  ASSERT_TRUE(JobListEntryNewClick(app));
  // The new entry is the folder "/" at position 1, again behind the selected one.
  EXPECT_EQ(FileJobs()[0].folders, "0/a/x=1,1/=1,2/a/neu=1,3/a/y=2");
  EXPECT_EQ(app.Session.JobList.Count(), 3);

  app.Session.Opt("OptDirInclude").SetChecked(true);
  while (app.Session.DirExcludeList.Count() > 0) {
    // The selection is set again in each round because the delete works on the selected entry; the
    // loop ends when the list is empty.
    app.Session.DirExcludeList.ItemIndex = 0;
    ASSERT_TRUE(A_ListeDelExecute(app));
  }
  // Removing the last folder also clears the include option, which was switched on above.
  EXPECT_FALSE(app.Session.Opt("OptDirInclude").Checked());
  EXPECT_EQ(app.Session.JobList.Count(), 3);

  // On other pages only the closing steps of "Neu" and "kopieren" run.
  host.activePage = "Planung";
  ASSERT_TRUE(A_ListeAddExecute(app));
  ASSERT_TRUE(A_ListeDelExecute(app));
  EXPECT_EQ(app.Session.JobList.Count(), 3);
  EXPECT_EQ(app.Session.DirExcludeList.Count(), 0);
  ExpectUnlocked();
}

TEST_F(JobListCommands, EditJobChangeShowsTheExpandedNameWithTheRunStatus) {
  OpenApp(0);
  app.Session.Opt("JobCounter").SetValue(7);
  app.Session.EditJob = "Lauf xi[%cnt3%]";
  app.RunStatusSuffix = " (Zeitsteuerung)";
  EditJobChange(app);
  // %cnt3% inside a formula pads the counter 7 to three digits, giving 007, and the run status is
  // appended after the expansion.
  EXPECT_EQ(app.Pages.Text("Auftrag2"), "Lauf 007 (Zeitsteuerung)");
}

}  // namespace
}  // namespace kv
