/*
 * Follows a program start from the command line through FormShow2 to the first timer tick, and
 * then the closing of the job file. FormShow2 stores the switches in the first job and leaves its
 * decision in A_Start.Tag: 1 for a waiting run, -1 for a close. Timer1Timer acts on that mark, so
 * the tests call it by hand to move the program on. StartRun, EnterAutomatic and CloseAll are
 * replaced by counters, and a second start in the same test uses a fresh AppState on the same job
 * file.
 */
#include "jobs/lifecycle/FirstShow.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "StartupTestUtil.h"
#include "ThreeJobsFile.h"
#include "foundation/SilentMode.h"
#include "jobs/lifecycle/InstanceLock.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/cmdline/Switches.h"

namespace kv {
namespace {

class FirstShow : public test::StartupWorld {
 protected:
  void SetUp() override {
    StartupWorld::SetUp();
    file = root + "/cwd/jobs.kvc";
    app.StartRun = [this] {
      ++runs;
      // The engine's frame: the run ends, "/stop" closes on the next tick.
      app.A_Start.Tag = 0;
      // Optionen is read when the run ends, not when it starts, so a "/stop" that FormShow2 has
      // added or taken out decides here whether the window closes.
      if (SwitchOccurs("/stop", app.Optionen)) {
        app.A_Start.Tag = -1;
        app.Host().SetTimer1(true, 100);
      }
    };
    app.EnterAutomatic = [this] { ++automatic; };
    app.CloseAll = [this] { ++closeAll; };
  }
  FirstShowOutcome Show(std::vector<std::string> args, std::string env = {}) {
    Start(std::move(args), std::move(env));
    return FormShow2(app);
  }
  // The fallback of -1 keeps a missing key apart from a stored 0.
  long long Stored(const char* key) { return Ini(file).ReadInteger("job0", key, -1); }
  std::string file;
  int runs = 0, automatic = 0, closeAll = 0;
};

TEST_F(FirstShow, StopAloneSavesTheSwitchesAndClosesWithoutRun) {
  // A start with a run switch makes no job file: a new one begins as an empty file.
  ASSERT_TRUE(WriteFileAtomic(file, "").ok());
  ASSERT_EQ(Show({file, "/XFS=5", "/Q=/tmp/a", "/Z=/tmp/b", "/stop"}), FirstShowOutcome::Done);
  EXPECT_EQ(Stored("diffSekunden_Value"), 5);
  EXPECT_EQ(Ini(file).ReadString("job0", "SuchPfad_Text", ""), "/tmp/a");
  EXPECT_EQ(Ini(file).ReadString("job0", "ZielPfad_Text", ""), "/tmp/b");
  // "/stop" without a run switch starts nothing, so the program is not silenced; it just gets the
  // close mark and a running timer. The tick then closes the window without calling StartRun and
  // turns the timer off.
  EXPECT_FALSE(SilentMode);
  EXPECT_EQ(app.A_Start.Tag, -1);
  EXPECT_TRUE(Host().timer1);
  Timer1Timer(app);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(Host().closeRequested);
  EXPECT_FALSE(Host().timer1);
}

TEST_F(FirstShow, RunIsDeferredToTimer1AndClosesAfterIt) {
  Show({file, "/run"});
  EXPECT_EQ(runs, 0);  // never inside the first show
  EXPECT_TRUE(SilentMode);
  EXPECT_TRUE(app.Session.RunActive);
  EXPECT_EQ(app.A_Start.Tag, 1);
  // "/run" is replaced by the pair "/start" and "/stop", which is why the single tick below both
  // runs and closes.
  EXPECT_EQ(app.Optionen, OptionList(" /INI=" + file + ", /start, /stop,"));
  Timer1Timer(app);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(Host().closeRequested);  // the run left the close mark: the same tick closes
}

TEST_F(FirstShow, RunWithTimeStaysInTheAutomaticMode) {
  Show({file, "/run", "/time", "/stop"});
  EXPECT_EQ(automatic, 1);
  EXPECT_EQ(pausedMs, 1000);
  EXPECT_EQ(app.A_Start.Tag, 1);
  // "/time" wins over the "/stop" given next to it: the switch is gone from Optionen, so the
  // StartRun stub sets no close mark and the second tick leaves the window open.
  EXPECT_FALSE(SwitchOccurs("/stop", app.Optionen));
  Timer1Timer(app);
  EXPECT_EQ(runs, 1);
  Timer1Timer(app);
  EXPECT_FALSE(Host().closeRequested);
}

TEST_F(FirstShow, MailingAndDown) {
  Show({file, "/mailing"});
  EXPECT_TRUE(app.MailingMode);
  EXPECT_TRUE(app.Session.Opt("JMLG").Checked());
  EXPECT_EQ(app.A_Start.Tag, 1);

  // The first app has already had its first show, and a repeated FormShow2 would just answer
  // AlreadyDone. Another start therefore needs a new AppState, which takes over the program path.
  AppState down;
  down.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {file, "/down", "/P=", "/PD="};
  FormNew(down, in);
  FormShow2(down);
  // "/down" is rewritten like "/run", into "/start" and "/stop", and additionally sets OptExtern.
  EXPECT_TRUE(SwitchOccurs("/start", down.Optionen) && SwitchOccurs("/stop", down.Optionen));
  EXPECT_FALSE(SwitchOccurs("/down", down.Optionen));
  EXPECT_TRUE(down.Session.Opt("OptExtern").Checked());
  // Empty "/P=" and "/PD=" fall back to the job file: its folder becomes the log folder, and
  // jobs.kvc gives the log name jobs.log.
  EXPECT_EQ(down.Session.Opt("LogPfad").Text(), root + "/cwd/");
  EXPECT_EQ(down.Session.Opt("LogDatei").Text(), "jobs.log");
  EXPECT_FALSE(down.MailingMode);
}

TEST_F(FirstShow, StoredValuesOfTheFirstJobSurviveAStart) {
  Show({file, "/GZB=1024"});
  // Just ZielBlock_Value comes from a switch; the 2 and the 100 are defaults written by the same
  // start. The second start has no switches and must keep the edited 7 and 30 instead of putting
  // these defaults back.
  EXPECT_EQ(Stored("ZielBlock_Value"), 1024);
  EXPECT_EQ(Stored("diffSekunden_Value"), 2);
  EXPECT_EQ(Stored("MaxErrors_Value"), 100);
  {
    IniFile ini(file);
    ini.WriteString("job0", "diffSekunden_Value", "7");
    ini.WriteString("job0", "MaxErrors_Value", "30");
    // The edits have to be on disk before FormNew and FormShow2 read the file again.
    ASSERT_TRUE(ini.UpdateFile());
  }
  AppState again;
  again.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {file};
  FormNew(again, in);
  FormShow2(again);
  EXPECT_EQ(Stored("diffSekunden_Value"), 7);
  EXPECT_EQ(Stored("MaxErrors_Value"), 30);
  EXPECT_EQ(Stored("ZielBlock_Value"), 1024);
  EXPECT_EQ(FormShow2(again), FirstShowOutcome::AlreadyDone);
}

TEST_F(FirstShow, EveryStartRewritesTheJobFile) {
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  Show({file});
  const IniFile ini(file);
  EXPECT_TRUE(ini.SectionExists("JobList"));
  EXPECT_TRUE(ini.SectionExists("common"));
  EXPECT_FALSE(app.Session.FirstTime);
  EXPECT_FALSE(app.Session.RestoreActive);
}

TEST_F(FirstShow, CheckHeldByAnotherCopyRunsAndSavesNothing) {
  Show({file});
  // "/XFS=9" would change diffSekunden_Value if the refused copy saved its switches, so comparing
  // the whole text catches any write.
  const std::string before = Read(file);
  // Another copy holds the job file's lock.
  const int other = ::open(InstanceLockPath(file).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  // flock belongs to the open file description, not to the process. A second open in this process
  // therefore conflicts with the lock just as another copy would.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  AppState second;
  second.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {file, "/check", "/XFS=9", "/run"};
  FormNew(second, in);
  EXPECT_EQ(FormShow2(second), FirstShowOutcome::CheckRefused);
  EXPECT_EQ(second.A_Start.Tag, 0);
  EXPECT_FALSE(SilentMode);
  EXPECT_EQ(Read(file), before);
  ::close(other);

  // Once the other copy has gone the lock is this copy's.
  EXPECT_TRUE(CreateInstanceMutex(file));
  // Asking again for a lock this copy already holds must succeed.
  EXPECT_TRUE(CreateInstanceMutex(file));
  const int third = ::open(InstanceLockPath(file).c_str(), O_RDWR);
  // A fresh descriptor is refused, which proves that CreateInstanceMutex keeps its lock after
  // returning.
  EXPECT_NE(::flock(third, LOCK_EX | LOCK_NB), 0);
  ::close(third);
}

TEST_F(FirstShow, HaltAsksTheOtherCopiesAndClearRunsFirst) {
  Show({file, "/halt"});
  EXPECT_EQ(closeAll, 1);
  EXPECT_TRUE(app.JobFileSizeCheck);
  AppState nocheck;
  nocheck.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {file, "/nocheck"};
  FormNew(nocheck, in);
  FormShow2(nocheck);
  EXPECT_FALSE(nocheck.JobFileSizeCheck);
}

}  // namespace
}  // namespace kv

#include "jobs/lifecycle/ProgramClose.h"

namespace kv {
namespace {

// Covers the two reasons for deletion at close: a job file made for a start without arguments goes
// even though it has content, and a named one goes when it is empty.
TEST_F(FirstShow, TemporaryAndEmptyJobFilesAreDeletedAtClose) {
  Show({});
  const std::string temp = app.Session.JobFileName();
  ASSERT_TRUE(app.TempJobFile);
  ASSERT_TRUE(FileExists(temp));
  CloseJobFile(app);
  EXPECT_FALSE(PathExists(temp));

  AppState kept;
  kept.Session.ProgramPath = app.Session.ProgramPath;
  in.args = {file};
  FormNew(kept, in);
  FormShow2(kept);
  kept.Session.Opt("SaveKonfig").SetChecked(true);
  CloseJobFile(kept);
  EXPECT_TRUE(FileExists(file));  // a job file with content stays
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  // With SaveKonfig off, the emptied file is removed and not filled again by the close.
  kept.Session.Opt("SaveKonfig").SetChecked(false);
  CloseJobFile(kept);
  EXPECT_FALSE(PathExists(file));  // an empty one goes
}

// A close that comes while a run works returns into the run, which still saves its job
// and the whole job file: the temporary file stays gone, a named one is saved as ever.
enum class SaveAfterClose { Job, Form };

// name becomes the test's suffix, temporary chooses between a start without a job file and one on
// the three-job file, and save picks the function called after the close.
struct AfterCloseCase {
  const char* name;
  bool temporary;
  SaveAfterClose save;
};

class SavesAfterClose : public FirstShow, public ::testing::WithParamInterface<AfterCloseCase> {};

TEST_P(SavesAfterClose, ComeBackOnlyForANamedJobFile) {
  const AfterCloseCase& c = GetParam();
  if (c.temporary) {
    Show({});
  } else {
    ASSERT_TRUE(WriteFileAtomic(file, test::kThreeJobs));
    Show({file});
  }
  const std::string path = app.Session.JobFileName();
  ASSERT_EQ(app.TempJobFile, c.temporary);
  CloseJobFile(app);
  // ASSERT_TRUE ends the test here if the close removed a named file; otherwise the later check
  // could pass on a file that the save had created anew.
  if (!c.temporary) {
    ASSERT_TRUE(FileExists(path));
  }
  app.Session.RunActive = true;
  // The text is set after the close, so finding it in the file proves that the late save wrote it.
  app.Session.Opt("SuchPfad").SetText("/nach/dem/schliessen");
  const Status st = c.save == SaveAfterClose::Job ? SaveJob(app.Session) : SaveForm(app.Session, "nach dem Schliessen");
  // Saving to a deleted temporary file must also report success, although it writes nothing; the
  // run would otherwise see an error at its end.
  EXPECT_TRUE(st) << st.text;
  EXPECT_EQ(PathExists(path), !c.temporary);
  if (!c.temporary) {
    EXPECT_EQ(IniFile(path).ReadString(app.Session.JobSection, "SuchPfad_Text", ""), "/nach/dem/schliessen");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SavesAfterClose,
                         ::testing::Values(AfterCloseCase{"TemporaryJob", true, SaveAfterClose::Job},
                                           AfterCloseCase{"TemporaryForm", true, SaveAfterClose::Form},
                                           AfterCloseCase{"NamedJob", false, SaveAfterClose::Job},
                                           AfterCloseCase{"NamedForm", false, SaveAfterClose::Form}),
                         [](const ::testing::TestParamInfo<AfterCloseCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kv
