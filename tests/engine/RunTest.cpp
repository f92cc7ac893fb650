// The run of jobs and the job execution: arming, header, repetitions, limits, logins
// and a whole headless run.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "EngineFixture.h"
#include "engine/MemoText.h"
#include "foundation/DriveInfo.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/state/ExitStatus.h"

namespace kv::test {
namespace {

// Records what the run asked of the parts above the engine.
class RecordingServices : public ProgramRunner, public ProtocolSink, public MailStep, public SystemStep {
 public:
  std::vector<std::string> calls;
  bool programsSucceed = true;
  bool RunProgram(RunContext&, const ProgramLine& line) override {
    calls.push_back("extern " + line.Program + " " + line.Params);
    return programsSucceed;
  }
  void BuildProtocol(RunContext&, ProtocolKind kind) override {
    calls.push_back("LogCreate " + std::to_string(static_cast<int>(kind)));
  }
  void SaveProtocol(RunContext&) override { calls.push_back("LogSave"); }
  void SendProtocolMail(RunContext&) override { calls.push_back("Mail"); }
  bool mailFails = false;
  bool ProtocolMailFailed() const override { return mailFails; }
  void SystemInfo(RunContext&, StringList& memo) override { memo.Add("CPU = test"); }
  RunServices All() {
    RunServices s;
    s.Programs = this;
    s.Protocol = this;
    s.Mail = this;
    s.System = this;
    return s;
  }
  bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

class RunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.SetServices(services.All());
    for (const char* n : {"OptSync", "OptAbgleich", "OptZielAll", "OptDelete", "OptDelete2", "OptExtern",
                          "OptZielFreiCheck", "OptFreigabe", "OptMonat", "JobCountLoop",
                          "NoFilesStop", "APV", "APN", "XPV", "XPN", "XMP", "JMP", "SaveLog", "systemLog",
                          "LogAuftraginfo", "OptNurNeu", "OptTest", "MaxErrorsStopAll", "APW2"})
      Check(n, false);
    Opt("AXX").SetState(CheckState::Unchecked);
    Opt("OptWindows").SetItemIndex(0);
  }
  std::vector<long long> CounterAtStarts() {
    std::vector<long long> out;
    const std::regex re(R"(Zähler : (\d+) \+)");
    for (const std::string& l : app.Log.dxMemoAll) {
      std::smatch m;
      if (l.rfind("| Referenz1 : ", 0) == 0 && std::regex_search(l, m, re)) out.push_back(std::stoll(m[1]));
    }
    return out;
  }
  RecordingServices services;
};

TEST_F(RunTest, CounterLoopWrapsAtItsEnd) {
  Check("JobCountLoop");
  Opt("JobCountMin").SetValue(1);
  Opt("JobCountMax").SetValue(3);
  Opt("JobCountPlus").SetValue(1);
  Opt("JobCounter").SetValue(17);
  engine.JobStart();
  EXPECT_EQ(CounterAtStarts(), (std::vector<long long>{1, 2, 1}));
  EXPECT_EQ(Opt("JobCounter").Value(), 2);
  EXPECT_EQ(Starting(app.Log.dxMemoAll, "| Dauer : ").size(), 3u);
}

TEST_F(RunTest, CounterWithoutEndGrowsAndSingleRunForAShortRange) {
  Opt("JobCountMax").SetValue(0);
  Opt("JobCountPlus").SetValue(5);
  Opt("JobCounter").SetValue(10);
  engine.JobStart();
  EXPECT_EQ(CounterAtStarts(), (std::vector<long long>{10}));
  EXPECT_EQ(Opt("JobCounter").Value(), 15);

  Check("JobCountLoop");
  Opt("JobCountMin").SetValue(4);
  Opt("JobCountMax").SetValue(4);
  app.Log.dxMemoAll.Clear();
  for (int i = 0; i < 9; ++i) engine.TallyFile(FileClass::New, 0);
  engine.JobStart();
  EXPECT_EQ(CounterAtStarts().size(), 1u);
  EXPECT_EQ(engine.Counted().CopyCount, 0);  // the counters are reset for the one repetition
}

TEST_F(RunTest, ErrorLimitsOfJobAndRun) {
  Check("MaxErrorsStop");
  Opt("MaxErrors").SetValue(100);
  app.ErrorCount = 99;
  FehlerOK(app, "eins");
  EXPECT_FALSE(app.kvnBreak);
  app.ErrorCount = 100;
  FehlerOK(app, "zwei");
  EXPECT_TRUE(app.kvnBreak);
  EXPECT_FALSE(app.BreakAll);
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " .FehlerOK zwei ( Gesamtanzahl Fehler:0 )"));

  app.kvnBreak = false;
  app.ErrorCount = 0;
  Check("MaxErrorsStopAll");
  Opt("MaxErrorsStopAllCount").SetValue(1);
  FehlerOK(app, "drei");
  EXPECT_FALSE(app.BreakAll);  // the caller counts after the call
  app.ErrorCountAll = 1;
  FehlerOK(app, "vier");
  EXPECT_TRUE(app.BreakAll);
  EXPECT_TRUE(app.kvnBreak);

  // A job that starts with its limit reached keeps kvnBreak: no passes, but JobInit and
  // JobEnde still run and the counter steps.
  app.BreakAll = false;
  Check("MaxErrorsStopAll", false);
  app.ErrorCount = 100;
  app.kvnBreak = true;
  Opt("JobCounter").SetValue(3);
  Opt("JobCountMax").SetValue(0);
  Opt("JobCountPlus").SetValue(1);
  app.Log.dxMemoAll.Clear();
  engine.JobStart();
  EXPECT_TRUE(app.kvnBreak);
  EXPECT_EQ(Opt("JobCounter").Value(), 4);
  EXPECT_FALSE(Has(app.Log.dxMemoAll, "| Kopieren"));
}

TEST_F(RunTest, ErrorCountersAndDriveTest) {
  app.ErrorCount = 4;
  app.ErrorHtml = 1;
  app.ErrorCountAll = 9;
  ClearErrorCounters(app);
  EXPECT_EQ(app.ErrorCount, 0);
  EXPECT_EQ(app.ErrorHtml, 0);
  EXPECT_EQ(app.ErrorCountAll, 9);

  // A job folder on a share that is no longer there breaks the job at its next error.
  Check("MaxErrorsStop", false);
  EXPECT_FALSE(JobDriveGone(app));
  Set("SuchPfad", "//no-such-server-kv/share/data");
  FehlerOK(app, "irgendein Fehler");
  EXPECT_TRUE(app.kvnBreak);
  // While the halt mark is set only the halt line is written.
  app.A_Halt.Tag = 1;
  EXPECT_FALSE(FehlerOK(app, "nach Halt"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoErr, "nach Halt"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " Programm wurde angehalten."));
}

TEST_F(RunTest, NoFilesStopHaltsAllJobs) {
  Check("NoFilesStop");
  engine.JobStart();
  EXPECT_TRUE(app.BreakAll);
  EXPECT_TRUE(app.AllJobsHalted);
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " Opt.[x] Keine Datei(en) verarbeitet, alle Aufträge anhalten"));
  // Every later job returns at once.
  app.Log.dxMemoAll.Clear();
  engine.JobStart();
  EXPECT_TRUE(app.Log.dxMemoAll.Empty());
}

TEST_F(RunTest, ProgramsAroundTheJob) {
  Check("APV");
  Set("APRV", "/bin/vorher");
  Check("APN");
  Set("APRN", "/bin/nachher");
  Check("APN2");  // only when files were processed: none here
  Opt("APN3").SetState(CheckState::Unchecked);
  engine.JobStart();
  EXPECT_TRUE(services.Called("extern /bin/vorher "));
  EXPECT_FALSE(services.Called("extern /bin/nachher "));

  // A failed program before the job breaks it with APF.
  services.calls.clear();
  services.programsSucceed = false;
  Check("APF");
  Check("APN2", false);
  engine.JobStart();
  EXPECT_TRUE(app.kvnBreak);
  EXPECT_FALSE(services.Called("extern /bin/nachher "));
}

TEST_F(RunTest, WaitBeforeTheJobsSteps) {
  Check("APW2");
  Opt("APZ2").SetValue(1);
  engine.JobStart();
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " : 1 Sekunden warten ..."));
  EXPECT_FALSE(HasPart(app.Log.dxMemoErr, "JobStart : "));
}

TEST_F(RunTest, NetLogins) {
  // Not enabled, or a password with a colon: no login needed.
  EXPECT_TRUE(engine.NetLogin(false, "u", "p", "//srv/x"));
  EXPECT_TRUE(engine.NetLogin(true, "u", "a:b", "//srv/x"));
  // A folder that is not on a share takes no login, and nothing is said of it.
  EXPECT_TRUE(engine.NetLogin(true, "anna", "geheim", tmp.Path("src")));
  EXPECT_TRUE(engine.NetLogin(true, "anna", "geheim", "X:\\daten"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoAll, "Anmeldung"));
  // The part behind "@" names the share.
  EXPECT_FALSE(engine.NetLogin(true, "anna@//no-such-server-kv/share", "geheim", tmp.Path("src")));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " Anmeldung an //no-such-server-kv/share als Benutzer anna fehlgeschlagen: "));
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_FALSE(HasPart(app.Log.dxMemoErr, "geheim"));
  EXPECT_FALSE(HasPart(app.Log.dxMemoAll, "geheim"));

  // A failed login stops the later ones and every pass of the job.
  Check("JAQ");
  Set("JAQU", "x@//no-such-server-kv/s");
  Check("JAZ");
  Set("JAZU", "y");
  engine.NetLogins();
  EXPECT_FALSE(engine.LoginsOk);
  EXPECT_FALSE(HasPart(app.Log.dxMemoAll, "als Benutzer y"));
}

TEST_F(RunTest, HaltStopsEverything) {
  app.AutomatikActive = true;
  host.trayAnimating = true;
  int stopped = 0;
  engine.OnStopMonitors = [&] { ++stopped; };
  engine.A_HaltExecute();
  EXPECT_EQ(app.A_Halt.Tag, 1);
  EXPECT_FALSE(app.AutomatikActive);
  EXPECT_FALSE(host.trayAnimating);
  EXPECT_TRUE(host.controlsEnabled);
  EXPECT_EQ(stopped, 1);
}

TEST_F(RunTest, HeaderAndSummaryOfARunOfAllJobs) {
  app.Session.JobList.Add("Sicherung", CheckState::Checked);
  app.Session.JobList.Add("Aus", CheckState::Unchecked);
  app.Session.JobList.ItemIndex = 0;
  Check("XMP");
  Set("XMVA", "von@example.org");
  Check("XME2", false);  // not only after errors
  Check("systemLog");
  // With two jobs each is loaded from the job file before it runs.
  ASSERT_TRUE(SaveJob(app.Session));
  app.Session.HasChanged = true;
  ASSERT_TRUE(SaveForm(app.Session, "test"));
  Make("src/a.txt", "a", Now());
  app.A_Start.Tag = 1;
  engine.A_StartExecute();
  const StringList& all = app.Log.dxMemoAll;
  EXPECT_EQ(all[0], ColonLine());
  EXPECT_TRUE(HasPart(all, "|  Hostname : "));
  EXPECT_TRUE(HasPart(all, "|  Host-IP4 : "));
  EXPECT_TRUE(HasPart(all, "|  Programm : "));
  EXPECT_TRUE(Has(all, "|  Auftrag  : " + app.Session.JobFileName()));
  EXPECT_TRUE(Has(all, "|  Von Mail : von@example.org"));
  EXPECT_TRUE(Has(all, "|  Systeminformationen"));
  EXPECT_TRUE(Has(all, "|  CPU = test"));
  EXPECT_TRUE(Has(all, "|  StartTyp : Alle Aufträge"));
  EXPECT_TRUE(Has(all, "| Sicherung"));
  EXPECT_FALSE(Has(all, "| Aus"));
  EXPECT_EQ(Starting(all, "|   Gesamt-Dauer : ").size(), 1u);
  EXPECT_EQ(all[all.Count() - 1], ColonLine());
  EXPECT_TRUE(services.Called("LogCreate 1"));  // SaveLog unchecked: built, not saved
  EXPECT_FALSE(services.Called("LogSave"));
  EXPECT_TRUE(services.Called("Mail"));          // XMP in a run of all jobs
  EXPECT_FALSE(app.Session.RunActive);
  EXPECT_EQ(app.A_Start.Tag, 0);
}

// A protocol mail that could not be sent ends the run as one with errors (its reason
// is in the protocol); the run's error counters stay those of the jobs.
TEST_F(RunTest, AProtocolMailThatCannotBeSentEndsTheRunWithErrors) {
  const struct {
    const char* name;
    bool mailFails;
    int status;
  } cases[] = {
      {"the mail was sent", false, Code(ExitStatus::Ok)},
      {"the mail could not be sent", true, Code(ExitStatus::RunErrors)},
  };
  app.Session.JobList.Add("Sicherung", CheckState::Checked);
  app.Session.JobList.ItemIndex = 0;
  Check("XMP");
  Check("XME2", false);  // not only after errors
  ASSERT_TRUE(SaveJob(app.Session));
  app.Session.HasChanged = true;
  ASSERT_TRUE(SaveForm(app.Session, "test"));
  Make("src/a.txt", "a", Now());
  std::optional<RunState::RunSummary> summary;
  app.RunEnded = [&summary](const RunState::RunSummary& r) { summary = r; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.mailFails = c.mailFails;
    app.AnyRunWithErrors = false;
    summary.reset();
    app.A_Start.Tag = 1;
    engine.A_StartExecute();
    EXPECT_TRUE(services.Called("Mail"));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->errors, 0);
    EXPECT_EQ(RunSummaryLine(*summary).find(", Protokoll-Mail nicht gesendet") != std::string::npos, c.mailFails)
        << RunSummaryLine(*summary);
    EXPECT_EQ(FinalExitStatus(app), c.status);
  }
  app.RunEnded = nullptr;
}

TEST_F(RunTest, HeadlessRunFromTheCommandLineWalksTheTreeAndCloses) {
  const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  Make("src/a.txt", "aaa", t);
  Make("src/sub/b.txt", "bbbb", t);
  Make("src/sub/deeper/c.txt", "c", t);
  Make("src/same.txt", "s", t);
  Make("dst/same.txt", "s", t);
  Make("src/older.txt", "new", t);
  Make("dst/older.txt", "old", t - 1);
  Check("OptNurNeu");
  Check("skipLog");
  Check("CopyLog");
  Check("UpdateLog");
  app.Optionen = "/run /stop";

  // The start action only arms the run; the timer's tick runs it.
  engine.A_StartExecute();
  EXPECT_EQ(app.A_Start.Tag, 1);
  EXPECT_TRUE(host.timer1);
  EXPECT_EQ(host.disableCalls, 1);
  EXPECT_TRUE(app.Session.RunActive);
  EXPECT_TRUE(app.Log.dxMemoFile.Empty());

  engine.Timer1Timer();
  const std::string src = tmp.Path("src"), dst = tmp.Path("dst");
  const StringList& files = app.Log.dxMemoFile;
  for (const char* rel : {"/a.txt", "/sub/b.txt", "/sub/deeper/c.txt"}) {
    EXPECT_EQ(Starting(files, "C+\t" + src + rel + "\t").size(), 1u) << rel;
    EXPECT_EQ(ReadFile(dst + rel), ReadFile(src + rel)) << rel;
  }
  EXPECT_EQ(Starting(files, "C>\t" + src + "/older.txt\t").size(), 1u);
  EXPECT_EQ(ReadFile(dst + "/older.txt"), "new");
  EXPECT_EQ(engine.Counted().CopyCount, 3);
  EXPECT_EQ(engine.Counted().UpdateCount, 1);
  EXPECT_EQ(Starting(files, "C=\t" + src + "/same.txt\t").size(), 1u);
  EXPECT_EQ(engine.Counted().DoitCount, 5);
  EXPECT_EQ(engine.Counted().SkipCount, 1);
  EXPECT_EQ(engine.Dirs.DirCount, 3);
  // The current file as the job variables read it.
  EXPECT_FALSE(Opt("AktDatei").Text().empty());
  EXPECT_EQ(Opt("AktPfad").Text(), engine.Shown().AktPfad);
  EXPECT_TRUE(Has(app.Log.dxMemoAll, "| Kopieren"));
  EXPECT_TRUE(app.Log.dxMemoErr.Empty()) << app.Log.dxMemoErr.Text();
  EXPECT_FALSE(app.Session.RunActive);
  // "/stop": the tick that ran the job closes the window when the run is over.
  EXPECT_EQ(app.A_Start.Tag, -1);
  EXPECT_TRUE(host.closeRequested);
}

}  // namespace
}  // namespace kv::test
