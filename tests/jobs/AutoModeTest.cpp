#include "jobs/auto/AutoMode.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "GuiQueue.h"
#include "foundation/DateUtils.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/auto/SchedulePlan.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

TDateTime g_now = 0;
TDateTime FakeNow() { return g_now; }

// 2025-06-02 is a Monday.
TDateTime At(int mo, int d, int h, int mi, int s = 0) { return EncodeDateTime(2025, mo, d, h, mi, s); }
TDateTime Day(int mo, int d) { return EncodeDate(2025, mo, d); }

struct StartSeen {
  int job;       // the job loaded when the start came
  int selected;  // A_Selected.Tag: 0 all jobs, 1 this job
  TDateTime at;
};

class AutoModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = At(6, 2, 7, 0);
    SetClockForTesting(&FakeNow);
    app.StartRun = [this] {
      runs.push_back({S().JobIndex, app.A_Selected.Tag, g_now});
      if (duringRun) duringRun();
    };
    app.HaltRun = [this] {
      ++halts;
      if (mode) mode->Halt();
      app.A_Halt.Tag = 1;
    };
    hooks.clock = &FakeNow;
    hooks.wait = [this](int ms) { waits.push_back(ms); };
    hooks.newLogBook = [this] { app.A_Halt.Tag = 0; };
  }
  void TearDown() override {
    mode.reset();
    SetClockForTesting(nullptr);
  }

  JobSession& S() { return app.Session; }
  OptionModel& M() { return app.Session.Model(); }
  HeadlessWindowHost& Host() { return static_cast<HeadlessWindowHost&>(app.Host()); }

  // n jobs, all active, without any schedule.
  void MakeJobs(int n, const std::string& jobFile = "JOB.KVC") {
    S().SetJobFileName(dir.Path(jobFile));
    for (int i = 0; i < n; ++i) S().JobList.Add("Auftrag " + std::to_string(i + 1), CheckState::Checked);
    S().JobList.ItemIndex = 0;
    ASSERT_TRUE(A_SichernExecute(S()).ok());
  }
  void Job(int i, const std::function<void(OptionModel&)>& set) {
    ASSERT_TRUE(LoadJob(S(), i).ok());
    set(M());
    ASSERT_TRUE(A_SichernExecute(S()).ok());
  }
  // A daily job schedule at the given time on every weekday.
  static std::function<void(OptionModel&)> Daily(int h, int mi, long long retry = 0) {
    return [=](OptionModel& m) {
      m.SetChecked("JobZeitsteuerung", true);
      m.SetEditValue("JobWochentag", 0x7F);
      m.SetTime("JobStartzeit", EncodeTime(h, mi, 0));
      m.SetDate("JobStartdatum", Day(1, 1));
      m.SetDate("JobStopDatum", EncodeDate(2100, 12, 31));
      m.SetDate("JobNextDate", Day(1, 1));
      m.SetDate("JobLastDate", Day(1, 1));
      m.SetValue("JobRetry", retry);
    };
  }
  static void ProgramDaily(OptionModel& m, int h, int mi) {
    m.SetChecked("ProgZeitsteuerung", true);
    m.SetEditValue("ProgWochentag", 0x7F);
    m.SetTime("ProgStartzeit", EncodeTime(h, mi, 0));
    m.SetDate("ProgStartdatum", Day(1, 1));
    m.SetDate("ProgStopDatum", EncodeDate(2100, 12, 31));
    m.SetDate("ProgNextDate", Day(1, 1));
    m.SetValue("ProgRetry", 0);
  }

  void Enter() {
    if (!mode) mode = std::make_unique<AutoMode>(app, hooks);
    mode->A_TIMERExecute();
  }
  // The due check at the given time, without waiting for the countdown.
  void CheckAt(TDateTime t) {
    g_now = t;
    mode->PlanCountdown = 0;
    mode->Timer2Timer();
  }
  // What the job file holds for job i (read as another copy of the program would).
  TDateTime StoredDate(int i, const char* name) {
    RunState other;
    other.Session.SetJobFileName(S().JobFileName());
    other.Session.JobList = S().JobList;
    EXPECT_TRUE(LoadJob(other.Session, i).ok());
    return other.Session.Model().Date(name);
  }
  std::vector<std::string> Cells(int row) {
    const PlanRow& r = mode->TimeView.Row(row);
    return {r.Datum, r.Zeit, r.Tag, r.Nr, r.Auftrag, r.Flag};
  }

  test::TempDir dir;
  RunState app;
  AutoModeHooks hooks;
  std::unique_ptr<AutoMode> mode;
  std::vector<StartSeen> runs;
  std::vector<int> waits;
  int halts = 0;
  std::function<void()> duringRun;
};

TEST_F(AutoModeTest, PlanHoldsProgramAndJobRowsSortedWithMonitorRowsLast) {
  test::GuiQueue gui;
  ASSERT_TRUE(dir.MakeDir("src"));
  MakeJobs(3);
  Job(0, [&](OptionModel& m) {
    m.SetChecked("optFolderMon1", true);
    m.SetChecked("JobZeitsteuerung", true);  // a monitored job gets its monitor row only
    m.SetText("SuchPfad", dir.Path("src"));
    m.SetChecked("OptFolderMonFileName", true);
  });
  Job(1, Daily(10, 0));
  Job(2, [&](OptionModel& m) {
    Daily(9, 30)(m);
    ProgramDaily(m, 8, 0);
  });
  Enter();
  ASSERT_EQ(mode->TimeView.Count(), 4);
  EXPECT_EQ(Cells(0), (std::vector<std::string>{"02.06.2025", "08:00:00", "Mo", "0", "- Alle Aufträge -", "0"}));
  // Job 3's row came after job 2's and sorted in front of it; the monitor row of job 1,
  // added second, stays last.
  EXPECT_EQ(Cells(1), (std::vector<std::string>{"02.06.2025", "09:30:00", "Mo", "3", "Auftrag 3", ""}));
  EXPECT_EQ(Cells(2), (std::vector<std::string>{"02.06.2025", "10:00:00", "Mo", "2", "Auftrag 2", ""}));
  EXPECT_EQ(Cells(3), (std::vector<std::string>{"Ordner", "Monitor", "--", "1",
                                                "Auftrag 1 (" + dir.Path("src") + "/*)", "0"}));
  EXPECT_TRUE(mode->FolderMon(0).IsActive());
  EXPECT_EQ(mode->FolderMon(0).Job, 0);
  EXPECT_TRUE(Host().timer2);
  EXPECT_TRUE(app.AutomatikActive);
  // The plan wrote the next dates back into the job file.
  EXPECT_EQ(StoredDate(1, "JobNextDate"), Day(6, 2));
  EXPECT_EQ(StoredDate(1, "ProgNextDate"), Day(6, 2));
  mode->Halt();
  EXPECT_FALSE(mode->FolderMon(0).IsActive());
}

TEST(PlanList, MonitorRowsSortLastWhateverTheOrder) {
  PlanList p;
  auto dated = [](const char* d, const char* t) {
    PlanRow r;
    r.Datum = d;
    r.Zeit = t;
    r.Tag = "Mo";
    return r;
  };
  PlanRow mon;
  mon.Tag = "--";
  mon.Datum = "Ordner";
  const int m1 = p.Add(mon);
  p.Add(dated("03.06.2025", "08:00:00"));
  const int m2 = p.Add(mon);
  p.Add(dated("02.06.2025", "23:00:00"));
  p.Add(dated("02.06.2025", "09:00:00"));
  p.Sort();
  EXPECT_EQ(p.Row(0).Zeit, "09:00:00");
  EXPECT_EQ(p.Row(1).Zeit, "23:00:00");
  EXPECT_EQ(p.Row(2).Datum, "03.06.2025");
  EXPECT_EQ(p.Row(3).Id, m1);
  EXPECT_EQ(p.Row(4).Id, m2);
  EXPECT_GT(TimeViewCompare(mon, p.Row(0)), 0);
  EXPECT_LT(TimeViewCompare(p.Row(0), mon), 0);
}

TEST_F(AutoModeTest, WeekdaysChooseTheNextDateAndNoneMeansNoRow) {
  MakeJobs(2);
  // Wednesday and Friday only; today is Monday.
  Job(0, [](OptionModel& m) {
    Daily(6, 0)(m);
    m.SetEditValue("JobWochentag", (1u << 2) | (1u << 4));
  });
  Job(1, [](OptionModel& m) {
    Daily(6, 0)(m);
    m.SetEditValue("JobWochentag", 0);
  });
  Enter();
  ASSERT_EQ(mode->TimeView.Count(), 1);
  EXPECT_EQ(Cells(0)[0], "04.06.2025");
  EXPECT_EQ(Cells(0)[2], "Mi");

  // Without any released weekday nothing is planned, and the mode ends with its message.
  Job(0, [](OptionModel& m) { m.SetEditValue("JobWochentag", 0); });
  Enter();
  EXPECT_TRUE(mode->TimeView.Empty());
  EXPECT_FALSE(app.AutomatikActive);
  EXPECT_EQ(app.A_Halt.Tag, 1);
}

TEST_F(AutoModeTest, NextDateRuleMovesPastDatesAndHonoursStopDate) {
  OptionModel m;
  m.SetEditValue("JobWochentag", 0x7F);
  const Option& all = m.Opt("JobWochentag");
  TDateTime next = Day(5, 1);
  EXPECT_EQ(PlanNextDate(next, Day(1, 1), Day(12, 31), all, Day(6, 2)), Day(6, 2));
  next = Day(5, 1);
  EXPECT_EQ(PlanNextDate(next, Day(6, 10), Day(12, 31), all, Day(6, 2)), Day(6, 10));
  next = Day(5, 1);
  EXPECT_FALSE(PlanNextDate(next, Day(1, 1), Day(6, 1), all, Day(6, 2)));  // stop date yesterday
  EXPECT_EQ(next, Day(5, 1));
  // Stop date today, today not released: the next released day lies after the stop date
  // and is planned all the same.
  m.SetEditValue("JobWochentag", 1u << 2);
  EXPECT_EQ(PlanNextDate(next, Day(1, 1), Day(6, 2), m.Opt("JobWochentag"), Day(6, 2)), Day(6, 4));
}

TEST_F(AutoModeTest, ProgramScheduleStartsAllJobsOnceAndLaterJobSchedulesWait) {
  MakeJobs(3);
  Job(0, [](OptionModel& m) { ProgramDaily(m, 8, 0); });
  Job(1, Daily(8, 0));  // a job schedule: the program schedule skips this job
  Enter();
  EXPECT_TRUE(runs.empty());
  CheckAt(At(6, 2, 7, 59, 59));
  EXPECT_TRUE(runs.empty());
  CheckAt(At(6, 2, 8, 0, 30));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].selected, 0);  // all active jobs
  EXPECT_EQ(runs[0].job, 0);
  // The program schedule moved on to tomorrow; the job schedule is still due and
  // starts at the next check.
  EXPECT_EQ(StoredDate(0, "ProgNextDate"), Day(6, 3));
  CheckAt(At(6, 2, 8, 1, 30));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].job, 1);
  EXPECT_EQ(runs[1].selected, 1);
  CheckAt(At(6, 2, 8, 2, 30));
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_FALSE(app.Session.RunActive);
  EXPECT_TRUE(Host().timer2);
}

TEST_F(AutoModeTest, RetryAt2350StartsNextOnTheFollowingDay) {
  MakeJobs(1);
  Job(0, Daily(23, 50, 30));
  g_now = At(6, 2, 23, 0);
  Enter();
  CheckAt(At(6, 2, 23, 50, 10));
  ASSERT_EQ(runs.size(), 1u);
  // Not 00:20 today: tomorrow at the start time.
  EXPECT_EQ(StoredDate(0, "JobNextDate"), Day(6, 3));
  ASSERT_EQ(mode->TimeView.Count(), 1);
  EXPECT_EQ(Cells(0)[0], "03.06.2025");
  EXPECT_EQ(Cells(0)[1], "23:50:00");
  CheckAt(At(6, 2, 23, 51, 10));
  EXPECT_EQ(runs.size(), 1u);

  // Over midnight the mode restarts; the plan still says 23:50, not 00:20.
  g_now = At(6, 3, 0, 0, 1);
  mode->Timer2Timer();
  ASSERT_EQ(mode->TimeView.Count(), 1);
  EXPECT_EQ(Cells(0)[1], "23:50:00");
  CheckAt(At(6, 3, 0, 21, 0));
  EXPECT_EQ(runs.size(), 1u);
  CheckAt(At(6, 3, 23, 50, 5));
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(AutoModeTest, ProgramRetryRepeatsWithinTheDayAndNotPastMidnight) {
  MakeJobs(1);
  Job(0, [](OptionModel& m) {
    ProgramDaily(m, 8, 0);
    m.SetValue("ProgRetry", 30);
    m.SetDate("ProgLastDate", Day(1, 1));
  });
  Enter();
  ASSERT_EQ(mode->TimeView.Count(), 1);
  EXPECT_EQ(Cells(0)[1], "08:00:00");  // a new day begins at the start time
  CheckAt(At(6, 2, 8, 0, 20));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Cells(0)[0], "02.06.2025");
  EXPECT_EQ(Cells(0)[1], "08:30:00");
  CheckAt(At(6, 2, 23, 50, 0));
  ASSERT_EQ(runs.size(), 2u);
  // 00:20 would be due at once again; the next repetition is tomorrow's start.
  EXPECT_EQ(Cells(0)[0], "03.06.2025");
  EXPECT_EQ(Cells(0)[1], "08:00:00");
  CheckAt(At(6, 2, 23, 51, 0));
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(AutoModeTest, RetryRepeatsWithinTheDayAndFitsTheReleaseWindow) {
  struct Case {
    int vonH, bisH;
    TDateTime last;  // the last start, today
    std::string date, time;
  } cases[] = {
      // The retry time 12:00 lies outside a window across midnight: 22:00 the same day.
      {22, 6, At(6, 2, 11, 30), "02.06.2025", "22:00:00"},
      // 17:30 lies after the window 08:00-17:00: 08:00 the next day.
      {8, 17, At(6, 2, 17, 0), "03.06.2025", "08:00:00"},
      // Before the window: its start the same day.
      {8, 17, At(6, 2, 7, 0), "02.06.2025", "08:00:00"},
      // Inside the window the retry stays.
      {8, 17, At(6, 2, 9, 0), "02.06.2025", "09:30:00"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    mode.reset();
    S().JobList.Clear();
    MakeJobs(1, "J" + std::to_string(n++) + ".KVC");
    Job(0, [&](OptionModel& m) {
      Daily(6, 0, 30)(m);
      m.SetDate("JobLastDate", DateOnly(c.last));
      m.SetTime("JobLastTime", TimeOnly(c.last));
      m.SetChecked("OptFreigabe", true);
      m.SetEditValue("FreigabeWochentag", 0x7F);
      m.SetTime("FreigabeVon", EncodeTime(c.vonH, 0, 0));
      m.SetTime("FreigabeBis", EncodeTime(c.bisH, 0, 0));
    });
    g_now = c.last + kOneMinute;
    Enter();
    ASSERT_EQ(mode->TimeView.Count(), 1);
    EXPECT_EQ(Cells(0)[0], c.date);
    EXPECT_EQ(Cells(0)[1], c.time);
  }
}

TEST_F(AutoModeTest, ClosedReleaseWindowSkipsTheStartAndAdvancesTheJob) {
  MakeJobs(1);
  Job(0, [](OptionModel& m) {
    Daily(8, 0)(m);
    m.SetChecked("OptMonat", true);
    m.SetEditValue("OptMonatFreigabe", 1u << 0);  // January only
    m.SetChecked("ErrorLog", true);
  });
  Enter();
  CheckAt(At(6, 2, 8, 0, 30));
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(StoredDate(0, "JobNextDate"), Day(6, 3));
  EXPECT_EQ(StoredDate(0, "JobLastDate"), Day(6, 2));
  ASSERT_GT(app.Log.dxMemoErr.Count(), 0);
  EXPECT_NE(app.Log.dxMemoErr[app.Log.dxMemoErr.Count() - 1].find("der aktuelle Monat Jun"), std::string::npos);
}

TEST_F(AutoModeTest, TheCountdownRunsSixtyTicksAndTicksDoNotReenter) {
  MakeJobs(1);
  Job(0, Daily(7, 0));
  Enter();
  int nested = 0;
  duringRun = [&] {
    // Ticks keep coming while the run works; none of them starts a second check.
    mode->PlanCountdown = 0;
    for (int i = 0; i < 3; ++i) mode->Timer2Timer();
    ++nested;
  };
  for (int tick = 1; tick <= 60; ++tick) {
    mode->Timer2Timer();
    ASSERT_TRUE(runs.empty()) << tick;
  }
  mode->Timer2Timer();  // the 61st tick
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(mode->Timer2Busy);
}

TEST_F(AutoModeTest, NewDayRestartsTheModeButNotDuringARun) {
  MakeJobs(1);
  Job(0, Daily(23, 59));
  g_now = At(6, 2, 23, 0);
  Enter();
  mode->Timer2Timer();
  EXPECT_EQ(mode->LastTickDay, 2);
  // The run started at 23:59 lasts past midnight: the new day waits until it ended.
  duringRun = [&] {
    g_now = At(6, 3, 0, 0, 30);
    mode->Timer2Timer();
    EXPECT_EQ(halts, 0);
    EXPECT_EQ(mode->LastTickDay, 2);
  };
  CheckAt(At(6, 2, 23, 59, 10));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(halts, 0);
  duringRun = nullptr;

  g_now = At(6, 3, 0, 0, 31);
  mode->Timer2Timer();
  EXPECT_EQ(halts, 1);
  EXPECT_EQ(waits, std::vector<int>{10000});
  EXPECT_EQ(mode->LastTickDay, 3);
  EXPECT_EQ(mode->AutomatikState, 1);  // entered again
  EXPECT_TRUE(app.AutomatikActive);
  EXPECT_EQ(mode->PlanCountdown, AutoMode::kCountdown);
  ASSERT_EQ(mode->TimeView.Count(), 1);
  EXPECT_EQ(Cells(0)[0], "03.06.2025");
}

TEST_F(AutoModeTest, RunIsRecordedInTheJobFileBeforeItStarts) {
  MakeJobs(1);
  Job(0, Daily(7, 0));
  Enter();
  TDateTime lastDuringRun = 0;
  duringRun = [&] { lastDuringRun = StoredDate(0, "JobLastDate"); };
  CheckAt(At(6, 2, 7, 0, 5));
  ASSERT_EQ(runs.size(), 1u);
  // A crash during the run would leave a job file that loads and knows the start.
  EXPECT_EQ(lastDuringRun, Day(6, 2));
}

TEST_F(AutoModeTest, DailyAutomaticStartEntersOnceInItsSecond) {
  MakeJobs(1);
  Job(0, [](OptionModel& m) {
    Daily(9, 0)(m);
    m.SetChecked("OptProgAuto", true);
    m.SetTime("OptProgAutoTime", EncodeTime(6, 30, 0));
  });
  ASSERT_TRUE(LoadJob(S(), 0).ok());
  mode = std::make_unique<AutoMode>(app, hooks);
  g_now = At(6, 2, 6, 29, 59);
  mode->kvn_timeSecondChange();
  EXPECT_FALSE(app.AutomatikActive);
  g_now = At(6, 2, 6, 30, 0);
  mode->kvn_timeSecondChange();
  EXPECT_TRUE(app.AutomatikActive);
  const int disables = Host().disableCalls;
  // The second clock in the same second; and after a halt, the same second again.
  mode->kvn_timeSecondChange();
  mode->Halt();
  mode->kvn_timeSecondChange();
  EXPECT_EQ(Host().disableCalls, disables);
  EXPECT_FALSE(app.AutomatikActive);
  mode->kvn_timeMinuteChange();
  EXPECT_FALSE(Host().timer2);
}

// The current job's schedule and the program schedule changed in the window and not
// saved yet: whatever enters the mode, it plans them; a job file that cannot take them
// keeps the mode off and the changes where they are.
struct UnsavedCase {
  const char* name;
  bool byClock;        // the daily automatic start instead of the action
  bool readOnlyFile;
  std::vector<std::string> planned;  // the rows' "Nr", by time: the job at 9:00, all jobs at 10:00
  friend void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.name; }
};

class AutoModeUnsavedTest : public AutoModeTest, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(AutoModeUnsavedTest, EnteringTheModeTakesTheChangesFirst) {
  const UnsavedCase& c = GetParam();
  MakeJobs(2);
  ASSERT_TRUE(LoadJob(S(), 1).ok());
  S().FirstTime = false;
  // As the window's editors change them: the options, then the change handler.
  Daily(9, 0)(M());
  ProgramDaily(M(), 10, 0);
  M().SetChecked("OptProgAuto", true);
  M().SetTime("OptProgAutoTime", EncodeTime(6, 30, 0));
  FormChange(S());
  ASSERT_TRUE(S().HasChanged);
  if (c.readOnlyFile) {
    ASSERT_EQ(::chmod(S().JobFileName().c_str(), 0444), 0);
  }
  mode = std::make_unique<AutoMode>(app, hooks);
  if (c.byClock) {
    g_now = At(6, 2, 6, 30, 0);
    mode->kvn_timeSecondChange();
  } else {
    mode->A_TIMERExecute();
  }
  std::vector<std::string> planned;
  for (int k = 0; k < mode->TimeView.Count(); ++k) planned.push_back(mode->TimeView.Row(k).Nr);
  EXPECT_EQ(planned, c.planned);
  EXPECT_EQ(app.AutomatikActive, !c.readOnlyFile);
  if (c.readOnlyFile) {
    EXPECT_TRUE(S().HasChanged) << "still to be saved";
    EXPECT_EQ(S().JobIndex, 1);
    EXPECT_TRUE(M().Checked("JobZeitsteuerung")) << "the window keeps them";
    EXPECT_TRUE(M().Checked("ProgZeitsteuerung"));
    ASSERT_EQ(::chmod(S().JobFileName().c_str(), 0644), 0);
  } else {
    EXPECT_EQ(StoredDate(1, "JobStopDatum"), EncodeDate(2100, 12, 31));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoModeUnsavedTest,
                         ::testing::Values(UnsavedCase{"ByTheAction", false, false, {"2", "0"}},
                                           UnsavedCase{"ByTheDailyStart", true, false, {"2", "0"}},
                                           UnsavedCase{"ReadOnlyJobFile", false, true, {}}),
                         [](const ::testing::TestParamInfo<UnsavedCase>& p) { return std::string(p.param.name); });

// ---- folder monitors in the automatic mode, on real folders ----

class AutoMonitorTest : public AutoModeTest {
 protected:
  void MonitorJob(int i, const std::string& folder, bool startAll = false) {
    Job(i, [&](OptionModel& m) {
      m.SetChecked("optFolderMon1", true);
      m.SetChecked("optFolderMon2", true);
      m.SetText("SuchPfad", folder);
      m.SetChecked("OptFolderMonFileName", true);
      m.SetChecked("optFolderMonLastWriteTime", true);
      m.SetChecked("OptFolderMonDoNew", true);
      m.SetChecked("OptFolderMonDoChanged", false);
      m.SetChecked("optFolderMonStartAll", startAll);
    });
  }
  bool MemoHas(const std::string& part) const {
    for (const auto& l : mode->dxMemoMonitorTest.Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  test::GuiQueue gui;
};

TEST_F(AutoMonitorTest, NewFileFlagsTheRowAndTheJobStartsOnTheSecondTick) {
  ASSERT_TRUE(dir.MakeDir("src"));
  MakeJobs(2);
  Job(0, Daily(23, 0));
  MonitorJob(1, dir.Path("src"));
  Enter();
  ASSERT_EQ(mode->TimeView.Count(), 2);
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(MemoHas(" Monitor 0 eingeschaltet"));

  ASSERT_TRUE(dir.MakeDir("src/sub"));
  std::ofstream(dir.Path("src/sub/new.txt")) << "x";
  ASSERT_TRUE(gui.PumpUntil([&] { return mode->PlanCountdown == 1; }));
  EXPECT_EQ(mode->TimeView.Row(1).Flag, "1");
  EXPECT_TRUE(MemoHas("Ereignis: " + dir.Path("src") + "/sub/new.txt - Neu - Start OK"));
  EXPECT_EQ(mode->LastEventFile.rfind(dir.Path("src/sub"), 0), 0u);

  bool startLine = false;
  duringRun = [&] { startLine = MemoHas(" Planungsliste-Eintrag 1 gestartet: Auftrag 2 ("); };
  g_now = At(6, 2, 7, 1);
  mode->Timer2Timer();
  EXPECT_TRUE(runs.empty());
  mode->Timer2Timer();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].job, 1);
  EXPECT_EQ(runs[0].selected, 1);
  EXPECT_TRUE(startLine);
  EXPECT_EQ(StoredDate(1, "JobLastDate"), Day(6, 2));
  // The plan was rebuilt with a fresh monitor.
  ASSERT_EQ(mode->TimeView.Count(), 2);
  EXPECT_EQ(mode->TimeView.Row(1).Flag, "0");
  EXPECT_TRUE(mode->FolderMon(0).IsActive());
}

// A file that comes while the job runs is not lost to the rebuild after the run, which
// stops and starts the monitors: its change starts one more run.
TEST_F(AutoMonitorTest, AFileThatComesDuringTheRunStartsOneMoreRun) {
  ASSERT_TRUE(dir.MakeDir("src"));
  MakeJobs(1);
  MonitorJob(0, dir.Path("src"));
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  std::ofstream(dir.Path("src/first.txt")) << "x";
  ASSERT_TRUE(gui.PumpUntil([&] { return mode->PlanCountdown == 1; }));
  // Nothing is pumped during the run: the change is still on its way when it ends.
  duringRun = [&] {
    std::ofstream(dir.Path("src/late.txt")) << "x";
    ASSERT_TRUE(gui.WaitQueued());
  };
  g_now = At(6, 2, 7, 1);
  mode->Timer2Timer();
  mode->Timer2Timer();
  ASSERT_EQ(runs.size(), 1u);
  duringRun = nullptr;
  ASSERT_EQ(mode->TimeView.Count(), 1);
  ASSERT_TRUE(gui.PumpUntil([&] { return mode->TimeView.Row(0).Flag == "1"; }));
  EXPECT_TRUE(MemoHas("/src/late.txt - Neu - Start OK"));
  EXPECT_EQ(mode->PlanCountdown, 1);
  mode->Timer2Timer();
  mode->Timer2Timer();
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(AutoMonitorTest, SavingTheJobFileInTheWatchedFolderStartsNothing) {
  MakeJobs(1);  // the job file lies in dir itself
  MonitorJob(0, dir.Root());
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  ASSERT_TRUE(A_SichernExecute(S()).ok());
  std::ofstream(dir.Path("marker.txt")) << "x";
  ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas("marker.txt - Neu - Start OK"); }));
  for (const auto& l : mode->dxMemoMonitorTest.Lines()) EXPECT_EQ(l.find("JOB.KVC"), std::string::npos) << l;
}

TEST_F(AutoMonitorTest, RenameWithoutChangedFilterIsFilteredTwice) {
  ASSERT_TRUE(dir.MakeDir("src"));
  std::ofstream(dir.Path("src/a.txt")) << "x";
  MakeJobs(1);
  MonitorJob(0, dir.Path("src"));
  Enter();
  ASSERT_EQ(std::rename(dir.Path("src/a.txt").c_str(), dir.Path("src/b.txt").c_str()), 0);
  ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas("b.txt - Neuer Name"); }));
  EXPECT_TRUE(MemoHas("a.txt - Alter Name - gefiltert"));
  EXPECT_TRUE(MemoHas("b.txt - Neuer Name - gefiltert"));
  EXPECT_EQ(mode->TimeView.Row(0).Flag, "0");
  EXPECT_EQ(mode->PlanCountdown, AutoMode::kCountdown);
}

TEST_F(AutoMonitorTest, MissingFolderAndEmptyFilter) {
  MakeJobs(2);
  MonitorJob(0, dir.Path("missing"));
  Job(0, [](OptionModel& m) { m.SetChecked("optFolderMonLog", true); });
  MonitorJob(1, dir.Root());
  Job(1, [](OptionModel& m) {
    m.SetChecked("OptFolderMonFileName", false);
    m.SetChecked("optFolderMonLastWriteTime", false);
  });
  Enter();
  // Both jobs keep their rows; neither has a running monitor.
  ASSERT_EQ(mode->TimeView.Count(), 2);
  for (int i = 0; i < AutoMode::kMonitorCount; ++i) EXPECT_FALSE(mode->FolderMon(i).IsActive());
  EXPECT_TRUE(MemoHas("Fehler: Kein existierender Ordner angegeben"));
  EXPECT_EQ(app.ErrorCountAll, 1);
  ASSERT_GT(app.Log.dxMemoMonitor.Count(), 0);
}

// A monitor that could never start its job says why: in the test memo, in its plan row
// and in what the mode says it waits for.
struct IdleCase {
  const char* name;
  bool kind;      // "Änderung der Dateinamen"
  bool startNew;  // "Ereignis-Filter: ... neu angelegt wird"
  bool watches;   // the monitor runs
  const char* row;   // the plan row's reason ("" none)
  const char* memo;  // a line of the test memo ("" none of the two kinds)
  friend void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }
};

class MonitorIdleTest : public AutoMonitorTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(MonitorIdleTest, AMonitorThatCannotStartItsJobSaysWhy) {
  const IdleCase& c = GetParam();
  std::vector<std::string> notices;
  hooks.notice = [&](const std::string& text) { notices.push_back(text); };
  MakeJobs(1);
  MonitorJob(0, dir.Root());
  Job(0, [&](OptionModel& m) {
    m.SetChecked("OptFolderMonFileName", c.kind);
    m.SetChecked("optFolderMonLastWriteTime", false);
    m.SetChecked("OptFolderMonDoNew", c.startNew);
  });
  Enter();
  ASSERT_EQ(mode->TimeView.Count(), 1);
  EXPECT_EQ(mode->TimeView.Row(0).Idle, c.row);
  EXPECT_EQ(mode->FolderMon(0).IsActive(), c.watches);
  if (*c.memo) {
    EXPECT_TRUE(MemoHas(c.memo)) << mode->dxMemoMonitorTest.Text();
  } else {
    EXPECT_FALSE(MemoHas(" nicht gestartet: ")) << mode->dxMemoMonitorTest.Text();
    EXPECT_FALSE(MemoHas(" startet den Auftrag nie: ")) << mode->dxMemoMonitorTest.Text();
  }
  // Without a window the line of what the mode waits for names it.
  ASSERT_FALSE(notices.empty());
  if (*c.row)
    EXPECT_NE(notices.back().find(std::string(" ") + c.row), std::string::npos) << notices.back();
  else
    EXPECT_EQ(notices.back().find("inaktiv"), std::string::npos) << notices.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorIdleTest,
    ::testing::Values(
        IdleCase{"NoChangeKind", false, true, false, "inaktiv: keine Änderungsart gewählt",
                 " Monitor 0 nicht gestartet: keine Änderungsart gewählt (Seite Monitor, „Ereignisse die überwacht "
                 "werden sollen“ ankreuzen)"},
        IdleCase{"NoStartEvent", true, false, true, "inaktiv: kein Ereignis-Filter gewählt",
                 " Monitor 0 startet den Auftrag nie: kein Ereignis-Filter gewählt (Seite Monitor, „Ereignis-Filter: "
                 "Auftrag starten wenn ein“ ankreuzen)"},
        IdleCase{"NeitherTicked", false, false, false, "inaktiv: keine Änderungsart gewählt", " Monitor 0 nicht gestartet: "},
        IdleCase{"BothTicked", true, true, true, "", ""}),
    [](const ::testing::TestParamInfo<IdleCase>& p) { return std::string(p.param.name); });

// The test box's "starten" after a refused start: once the cause is mended, it watches,
// and "stoppen" stops that monitor (no stale one of the refused start is left).
TEST_F(AutoMonitorTest, ATestStartRefusedOnceStartsOnceTheCauseIsMended) {
  MakeJobs(1);
  MonitorJob(0, dir.Root());
  ASSERT_TRUE(LoadJob(S(), 0).ok());
  mode = std::make_unique<AutoMode>(app, hooks);
  M().SetChecked("OptFolderMonFileName", false);
  M().SetChecked("optFolderMonLastWriteTime", false);
  mode->FolderMonTestButtonsClick(0);
  EXPECT_TRUE(MemoHas(" Monitor 0 nicht gestartet: keine Änderungsart gewählt"));
  EXPECT_FALSE(mode->FolderMon(0).IsActive());

  M().SetChecked("OptFolderMonFileName", true);
  mode->FolderMonTestButtonsClick(0);
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(MemoHas(" Monitor 0 eingeschaltet"));
  int ofJob = 0;
  for (int i = 0; i < AutoMode::kMonitorCount; ++i) ofJob += mode->FolderMon(i).Job == 0;
  EXPECT_EQ(ofJob, 1);
  // A second "starten" while it watches starts no second monitor.
  mode->FolderMonTestButtonsClick(0);
  EXPECT_FALSE(mode->FolderMon(1).IsActive());
  mode->FolderMonTestButtonsClick(1);
  EXPECT_FALSE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(MemoHas(" Monitor 0 ausgeschaltet"));
}

TEST_F(AutoMonitorTest, FileFoundAtEntryFlagsOnlyTheFirstJob) {
  ASSERT_TRUE(dir.MakeDir("a"));
  ASSERT_TRUE(dir.MakeDir("b"));
  std::ofstream(dir.Path("a/x.txt")) << "x";
  std::ofstream(dir.Path("b/y.txt")) << "y";
  MakeJobs(2);
  MonitorJob(0, dir.Path("a"));
  MonitorJob(1, dir.Path("b"), true);
  // With the protocol on, the lines also go to the log book's monitor memo (the test
  // memo is cleared when monitor 0 switches on).
  Job(0, [](OptionModel& m) {
    m.SetChecked("optFolderMon3", true);
    m.SetChecked("optFolderMonLog", true);
  });
  Job(1, [](OptionModel& m) { m.SetChecked("optFolderMon3", true); });
  Enter();
  ASSERT_EQ(mode->TimeView.Count(), 2);
  EXPECT_EQ(mode->TimeView.Row(0).Flag, "2");
  EXPECT_EQ(mode->TimeView.Row(1).Flag, "0");
  EXPECT_EQ(mode->AutomatikState, 2);
  auto logHas = [&](const std::string& part) {
    for (const auto& l : app.Log.dxMemoMonitor.Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logHas(" Monitor - " + dir.Path("a") + "/* - Datei(en) gefunden"));
  bool foundLine = false;
  duringRun = [&] { foundLine = logHas(" Planungsliste-Eintrag 0:Auftrag 1 (" + dir.Path("a") + "/*) beim Start wurde eine Datei gefunden"); };
  CheckAt(At(6, 2, 7, 1));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].job, 0);
  EXPECT_TRUE(foundLine);
}

TEST_F(AutoMonitorTest, RemovedFolderIsLoggedAndTheMonitorStops) {
  ASSERT_TRUE(dir.MakeDir("src"));
  MakeJobs(1);
  MonitorJob(0, dir.Path("src"));
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  ASSERT_EQ(::rmdir(dir.Path("src").c_str()), 0);
  ASSERT_TRUE(gui.PumpUntil([&] { return !mode->FolderMon(0).IsActive(); }));
  EXPECT_TRUE(MemoHas("Fehler: Monitor 0 " + dir.Path("src")));
  EXPECT_TRUE(MemoHas(" Monitor 0 ausgeschaltet"));
  EXPECT_EQ(app.ErrorCountAll, 1);
}

// The folder goes away in one of the ways an unattended installation sees, and comes
// back; the monitor watches it again from the next due check and starts its job for
// what arrived meanwhile.
struct FolderComesBack {
  const char* name;
  std::function<void(const std::string& folder, const std::string& away)> leave;
  std::function<void(const std::string& folder, const std::string& away)> back;
};
void PrintTo(const FolderComesBack& c, std::ostream* os) { *os << c.name; }

class MonitorRearmTest : public AutoMonitorTest, public ::testing::WithParamInterface<FolderComesBack> {};

TEST_P(MonitorRearmTest, TheFolderIsWatchedAgainAtTheDueCheck) {
  ASSERT_TRUE(dir.MakeDir("src"));
  const std::string src = dir.Path("src");
  const std::string away = dir.Path("away");
  MakeJobs(1);
  MonitorJob(0, src);
  Job(0, [](OptionModel& m) { m.SetChecked("optFolderMonLog", true); });
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());

  GetParam().leave(src, away);
  ASSERT_TRUE(gui.PumpUntil([&] { return !mode->FolderMon(0).IsActive(); }));
  EXPECT_EQ(app.ErrorCountAll, 1);
  // Still gone at the due check: nothing starts, and nothing more is reported.
  CheckAt(At(6, 2, 7, 1));
  EXPECT_FALSE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(app.ErrorCountAll, 1);

  GetParam().back(src, away);
  std::ofstream(src + "/arrived.txt") << "x";
  // The plan is built anew after the run, which clears the monitor lines: look at them
  // while the job runs.
  bool watchedAgain = false;
  duringRun = [&] {
    for (const auto& l : app.Log.dxMemoMonitor.Lines())
      if (l.find(" Monitor 0 überwacht wieder: " + src) != std::string::npos) watchedAgain = true;
  };
  CheckAt(At(6, 2, 7, 2));
  EXPECT_TRUE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(watchedAgain);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].job, 0);

  // And it goes on watching: a new file is an event again.
  std::ofstream(src + "/later.txt") << "y";
  ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas("later.txt - Neu - Start OK"); }));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MonitorRearmTest,
    ::testing::Values(
        FolderComesBack{"RemovedAndCreatedAgain",
                        [](const std::string& f, const std::string&) { ASSERT_EQ(::rmdir(f.c_str()), 0); },
                        [](const std::string& f, const std::string&) { ASSERT_EQ(::mkdir(f.c_str(), 0755), 0); }},
        FolderComesBack{"RenamedAwayAndBack",
                        [](const std::string& f, const std::string& a) { ASSERT_EQ(std::rename(f.c_str(), a.c_str()), 0); },
                        [](const std::string& f, const std::string& a) { ASSERT_EQ(std::rename(a.c_str(), f.c_str()), 0); }}),
    [](const ::testing::TestParamInfo<FolderComesBack>& i) { return std::string(i.param.name); });

TEST_F(AutoMonitorTest, AFolderMissingAtEntryIsWatchedOnceItExists) {
  MakeJobs(1);
  MonitorJob(0, dir.Path("later"));
  Enter();
  EXPECT_FALSE(mode->FolderMon(0).IsActive());
  ASSERT_TRUE(dir.MakeDir("later"));
  CheckAt(At(6, 2, 7, 1));
  EXPECT_TRUE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(runs.empty());  // an empty folder starts nothing
  EXPECT_EQ(app.ErrorCountAll, 1);
}

// A file system mounted over the watched folder hides it from the watch without any
// event; unmounting it is an event. Both are seen, and the monitor follows the folder.
TEST_F(AutoMonitorTest, MountedOverAndUnmountedTheMonitorFollowsTheFolder) {
  ASSERT_TRUE(dir.MakeDir("src"));
  const std::string src = dir.Path("src");
  if (::mount("kvtest", src.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "no permission to mount here (" << std::strerror(errno) << "); the rename case covers re-arming";
  struct Unmount {
    std::string at;
    bool mounted = true;
    ~Unmount() {
      if (mounted) ::umount2(at.c_str(), MNT_DETACH);
    }
  } guard{src};
  ASSERT_EQ(::umount(src.c_str()), 0);
  guard.mounted = false;

  MakeJobs(1);
  MonitorJob(0, src);
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());

  ASSERT_EQ(::mount("kvtest", src.c_str(), "tmpfs", 0, "size=1m"), 0);
  guard.mounted = true;
  CheckAt(At(6, 2, 7, 1));
  EXPECT_NE(app.Log.dxMemoErr.Text().find("Der überwachte Ordner wurde ersetzt oder neu eingehängt"), std::string::npos);
  EXPECT_TRUE(MemoHas(" Monitor 0 überwacht wieder: " + src));
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  std::ofstream(src + "/on-the-mount.txt") << "x";
  ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas("on-the-mount.txt - Neu - Start OK"); }));

  ASSERT_EQ(::umount(src.c_str()), 0);
  guard.mounted = false;
  ASSERT_TRUE(gui.PumpUntil([&] { return !mode->FolderMon(0).IsActive(); }));
  EXPECT_NE(app.Log.dxMemoErr.Text().find("Das Dateisystem des überwachten Ordners wurde ausgehängt : " + src),
            std::string::npos);
  CheckAt(At(6, 2, 7, 2));
  EXPECT_TRUE(mode->FolderMon(0).IsActive());
}

// One new file every half tick: the monitored job still starts within the settle bound,
// and the job due on its schedule starts too.
TEST_F(AutoMonitorTest, ABusyFolderStartsItsJobWithinTheBoundAndSchedulesStillRun) {
  ASSERT_TRUE(dir.MakeDir("src"));
  MakeJobs(2);
  MonitorJob(0, dir.Path("src"));
  Job(1, Daily(7, 0, 1));
  g_now = At(6, 2, 7, 0, 30);
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  int tick = 0;
  int firstEventTick = -1;
  int monitorRunTick = -1;
  bool scheduleRan = false;
  for (int n = 0; n < 120 && (monitorRunTick < 0 || !scheduleRan); ++n) {
    const std::string name = "f" + std::to_string(n) + ".txt";
    std::ofstream(dir.Path("src/" + name)) << n;
    ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas(name + " - Neu - Start OK"); }));
    if (firstEventTick < 0) firstEventTick = tick;
    if (n % 2 == 1) {
      g_now += 1.0 / 86400;
      ++tick;
      const std::size_t before = runs.size();
      mode->Timer2Timer();
      for (std::size_t r = before; r < runs.size(); ++r) {
        if (runs[r].job == 0 && monitorRunTick < 0) monitorRunTick = tick;
        if (runs[r].job == 1) scheduleRan = true;
      }
    }
  }
  ASSERT_GE(monitorRunTick, 0) << "the monitored job never started";
  EXPECT_LE(monitorRunTick - firstEventTick, AutoMode::kMaxSettleTicks + 2);
  EXPECT_TRUE(scheduleRan);
}

TEST_F(AutoMonitorTest, EventsDuringARunStartOneMoreRunAfterIt) {
  ASSERT_TRUE(dir.MakeDir("src"));
  MakeJobs(1);
  MonitorJob(0, dir.Path("src"));
  Enter();
  std::ofstream(dir.Path("src/first.txt")) << "1";
  ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas("first.txt - Neu - Start OK"); }));
  duringRun = [&] {
    duringRun = nullptr;
    std::ofstream(dir.Path("src/during.txt")) << "2";
    ASSERT_TRUE(gui.PumpUntil([&] { return MemoHas("during.txt - Neu - Start OK"); }));
  };
  CheckAt(At(6, 2, 7, 1));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(mode->TimeView.Row(0).Flag, "1");
  CheckAt(At(6, 2, 7, 2));
  EXPECT_EQ(runs.size(), 2u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(AutoModeTest, HaltDuringARunEndsThePassAndTheMode) {
  MakeJobs(2);
  Job(0, Daily(7, 0));
  Job(1, Daily(7, 0));
  Enter();
  duringRun = [&] { app.HaltRun(); };
  CheckAt(At(6, 2, 7, 0, 30));
  // The second job, due in the same pass, does not start after the halt.
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_FALSE(app.AutomatikActive);
  EXPECT_TRUE(mode->TimeView.Empty());
  EXPECT_FALSE(Host().timer2);
  EXPECT_FALSE(app.Session.RunActive);
}

// A start without a window: nobody sees the plan, so the mode says on entry what it
// waits for, and when a monitor waits for its folder or watches it again.
TEST_F(AutoMonitorTest, WithoutAWindowTheModeSaysWhatItWaitsFor) {
  std::vector<std::string> lines;
  hooks.notice = [&](const std::string& text) { lines.push_back(text); };
  int empty = 0;
  hooks.planEmpty = [&] { ++empty; };
  MakeJobs(2);
  Job(0, Daily(23, 0));
  MonitorJob(1, dir.Path("later"));
  Enter();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Monitor 0 wartet auf den Ordner " + dir.Path("later") + " ", 0), 0u) << lines[0];
  const PlanRow& dated = mode->TimeView.Row(0);
  EXPECT_EQ(lines[1], "Automatik wartet auf: Auftrag 1 \"Auftrag 1\" am " + dated.Tag + " " + dated.Datum + " um " +
                          dated.Zeit + "; \xC3\x84nderungen in " + dir.Path("later") + "/" + mode->FolderMon(0).Mask +
                          " (Auftrag 2 \"Auftrag 2\", sobald es den Ordner gibt)");
  ASSERT_TRUE(dir.MakeDir("later"));
  CheckAt(At(6, 2, 7, 1));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Monitor 0 \xC3\xBC" "berwacht wieder den Ordner " + dir.Path("later"));
  EXPECT_EQ(empty, 0);
}

// A monitor on a share logs in with its job's login before it watches (a local folder
// needs none). One that cannot waits for its folder, says why once per reason, and logs
// in again at every due check until the share is there; the job loaded meanwhile stays.
TEST_F(AutoMonitorTest, AMonitorOnAShareLogsInFirstAndRetriesWithItsReason) {
  std::vector<std::string> lines;
  hooks.notice = [&](const std::string& text) { lines.push_back(text); };
  std::vector<int> loggedInFor;  // the job loaded at each login
  Status answer = Status::Error(EACCES, "Anmeldung an //srv/daten als Benutzer anna fehlgeschlagen: Zugriff verweigert");
  hooks.sourceLogin = [&] {
    loggedInFor.push_back(S().JobIndex);
    return answer;
  };
  ASSERT_TRUE(dir.MakeDir("lokal"));
  MakeJobs(3);
  Job(0, Daily(23, 0));
  MonitorJob(1, "//srv/daten/dir");
  MonitorJob(2, dir.Path("lokal"));
  Enter();
  EXPECT_EQ(loggedInFor, std::vector<int>{1});
  EXPECT_FALSE(mode->FolderMon(0).IsActive());
  EXPECT_TRUE(mode->FolderMon(1).IsActive());
  const std::string said = "Monitor 0 //srv/daten/dir : Anmeldung an //srv/daten als Benutzer anna fehlgeschlagen: "
                           "Zugriff verweigert; die Anmeldung wird bei jeder Planpr\xC3\xBC" "fung wiederholt";
  EXPECT_TRUE(MemoHas("Fehler: " + said));
  EXPECT_EQ(app.ErrorCountAll, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], said);

  const struct {
    const char* name;
    Status answer;
    int errors;          // the run's error count afterwards
    std::string memo;    // a line of the monitor memo afterwards
    bool says;           // a line for standard error
    bool watches;
  } steps[] = {
      {"the same refusal again", answer, 1, said, false, false},
      {"another reason", Status::Error(EHOSTDOWN, "Anmeldung an //srv/daten als Benutzer anna fehlgeschlagen: weg"), 1,
       "Monitor 0 //srv/daten/dir : Anmeldung an //srv/daten als Benutzer anna fehlgeschlagen: weg;", true, false},
      {"broken off by a halt", Status::Error(ECANCELED, "beim Anhalten"), 1, "", false, false},
      {"the login succeeds", Status::Ok(), 1, " Monitor 0 \xC3\xBC" "berwacht wieder: //srv/daten/dir", true, true},
  };
  ASSERT_TRUE(dir.MakeDir("mnt"));
  ASSERT_TRUE(dir.MakeDir("mnt/dir"));
  int minute = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    answer = step.answer;
    if (step.watches) {
      // As the login leaves it: mounted, and noted as the share's mount.
      const std::string mnt = dir.Path("mnt");
      SetMountTableForTesting([mnt] { return "36 25 0:44 / " + mnt + " rw,relatime shared:1 - cifs //srv/daten rw\n"; });
      NoteShareMount("srv", "daten", mnt);
    }
    const std::size_t logins = loggedInFor.size();
    const std::size_t notices = lines.size();
    ASSERT_TRUE(LoadJob(S(), 0).ok());
    CheckAt(At(6, 2, 7, minute++));
    ASSERT_EQ(loggedInFor.size(), logins + 1);
    EXPECT_EQ(loggedInFor.back(), 1);
    EXPECT_EQ(S().JobIndex, 0);
    EXPECT_EQ(app.ErrorCountAll, step.errors);
    if (!step.memo.empty()) {
      EXPECT_TRUE(MemoHas(step.memo)) << step.memo;
    }
    EXPECT_EQ(lines.size(), notices + (step.says ? 1u : 0u));
    EXPECT_EQ(mode->FolderMon(0).IsActive(), step.watches);
  }
  ForgetShareMount("srv", "daten");
  SetMountTableForTesting(nullptr);
}

// The plan is rebuilt after every run; a monitor still waiting for its folder does not
// say so again each time.
TEST_F(AutoMonitorTest, AWaitingMonitorSaysSoOnceAcrossRuns) {
  std::vector<std::string> lines;
  hooks.notice = [&](const std::string& text) { lines.push_back(text); };
  MakeJobs(2);
  Job(0, Daily(7, 0));
  MonitorJob(1, dir.Path("later"));
  Enter();
  ASSERT_EQ(lines.size(), 2u);
  CheckAt(At(6, 2, 7, 0, 30));
  CheckAt(At(7, 2, 7, 0, 30));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(lines.size(), 2u) << lines.back();
  ASSERT_TRUE(dir.MakeDir("later"));
  CheckAt(At(7, 2, 8, 0));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Monitor 0 \xC3\xBC" "berwacht wieder den Ordner " + dir.Path("later"));
}

// The folder comes back while another job runs: the plan built after that run watches it
// again, says so, and the file that came meanwhile starts the monitor's job.
TEST_F(AutoMonitorTest, AFolderBackDuringARunIsWatchedAndItsFileStartsTheJob) {
  std::vector<std::string> lines;
  hooks.notice = [&](const std::string& text) { lines.push_back(text); };
  MakeJobs(2);
  Job(0, Daily(7, 0));
  MonitorJob(1, dir.Path("later"));
  Enter();
  ASSERT_EQ(lines.size(), 2u);
  duringRun = [&] {
    if (!dir.MakeDir("later")) return;
    std::ofstream(dir.Path("later") + "/arrived.txt") << "x";
  };
  CheckAt(At(6, 2, 7, 0, 30));
  duringRun = nullptr;
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(mode->FolderMon(0).IsActive());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Monitor 0 \xC3\xBC" "berwacht wieder den Ordner " + dir.Path("later"));
  CheckAt(At(6, 2, 7, 2));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].job, 1);
}

// The watched folder is replaced while another job runs: the watch held over the run
// cannot serve, and the file in the new folder starts the monitor's job all the same.
TEST_F(AutoMonitorTest, AFolderReplacedDuringARunIsLookedIntoOnTheNewStart) {
  ASSERT_TRUE(dir.MakeDir("src"));
  const std::string src = dir.Path("src");
  MakeJobs(2);
  Job(0, Daily(7, 0));
  MonitorJob(1, src);
  Enter();
  ASSERT_TRUE(mode->FolderMon(0).IsActive());
  duringRun = [&] {
    // Moved away (so the new folder is another inode) and made anew.
    if (std::rename(src.c_str(), dir.Path("old").c_str()) != 0 || !dir.MakeDir("src")) return;
    std::ofstream(src + "/arrived.txt") << "x";
  };
  CheckAt(At(6, 2, 7, 0, 30));
  duringRun = nullptr;
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_TRUE(gui.PumpUntil([&] { return mode->FolderMon(0).IsActive(); }));
  CheckAt(At(6, 2, 7, 2));
  CheckAt(At(6, 2, 7, 3));
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[1].job, 1);
}

TEST_F(AutoModeTest, AnEmptyPlanTellsTheHost) {
  std::vector<std::string> lines;
  hooks.notice = [&](const std::string& text) { lines.push_back(text); };
  int empty = 0;
  hooks.planEmpty = [&] { ++empty; };
  MakeJobs(2);
  Enter();
  EXPECT_EQ(empty, 1);
  EXPECT_FALSE(app.AutomatikActive);
  EXPECT_TRUE(lines.empty());  // nothing to wait for: the host says what happens
}

}  // namespace
}  // namespace kv
