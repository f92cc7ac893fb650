#include "jobs/auto/AutoMode.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/DateUtils.h"
#include "foundation/SilentMode.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/auto/ReleaseWindow.h"
#include "jobs/auto/SchedulePlan.h"

namespace kv {

AutoMode::AutoMode(RunState& app, AutoModeHooks hooks) : app_(app), hooks_(std::move(hooks)) {
  for (int i = 0; i < kMonitorCount; ++i) {
    auto m = std::make_unique<TFolderMon>();
    m->Index = i;
    m->Job = -1;
    m->PlanEntry = -1;
    m->OnChange = [this](TFolderMon& mon, const TFolderItemInfo& item) { FolderMonChange(mon, item); };
    m->OnActivated = [this](TFolderMon& mon) { FolderMonActivated(mon); };
    m->OnDeactivated = [this](TFolderMon& mon) { FolderMonDeactivated(mon); };
    m->OnError = [this](TFolderMon& mon, const Status& st) { FolderMonError(mon, st); };
    FolderMons[static_cast<std::size_t>(i)] = std::move(m);
  }
}

AutoMode::~AutoMode() {
  // Quietly: nothing is reported while the program goes down.
  for (auto& m : FolderMons) {
    m->OnDeactivated = nullptr;
    m->Stop();
  }
}

TDateTime AutoMode::Clock() const { return hooks_.clock ? hooks_.clock() : Now(); }

bool AutoMode::SelectJob(int i) {
  Status st = LoadJob(app_.Session, i);
  if (!st) DebugTrace("Auftrag " + std::to_string(i) + " : " + st.text);
  return st.ok();
}

void AutoMode::Save() {
  (void)A_SichernExecute(app_.Session);  // a failed save is reported by the save itself
}

bool AutoMode::JobActive(int i) const {
  const CheckList& l = app_.Session.JobList;
  return i >= 0 && i < l.Count() && l.Checked(i);
}

void AutoMode::StatusReport(DashEvent kind, bool closeFirst) {
  if (M().Checked("ProgDashboard") && hooks_.statusReport) hooks_.statusReport(kind, closeFirst);
}

void AutoMode::EnableTimer2IfActive() {
  // A halt during a run has switched the mode off; its timer stays off then.
  if (app_.AutomatikActive) app_.Host().SetTimer2(true, 1000);
}

// ---------------------------------------------------------------------------------
// Entering and leaving

void AutoMode::A_TIMERExecute() {
  if (Timer2Busy) {
    // A due check is running a job; the plan it walks must not be rebuilt under it.
    DebugTrace("A_TIMERExecute waehrend Timer2doit ignoriert");
    return;
  }
  // The plan loads every job from the job file: the current job's changes and the
  // program-wide settings the window holds go there first, as on a change of the job.
  // Entered without them the mode would plan without them and the window drop them.
  if (app_.Session.HasChanged || app_.Session.SaveActionEnabled) {
    if (Status st = A_SichernExecute(app_.Session); !st) {
      DebugTrace("A_TIMERExecute: Automatik nicht gestartet, die Auftragsdatei ist nicht gesichert: " + st.text);
      return;
    }
  }
  app_.SelectStartTag = 0;
  app_.AutomatikActive = true;
  StatusReport(DashEvent::AutoStart, false);
  app_.Commands().LockControls();
  if (hooks_.newLogBook)
    hooks_.newLogBook();
  else
    app_.A_Halt.Tag = 0;
  app_.Host().SetTrayAnimating(true);
  AutomatikState = 1;
  PlanCountdown = kCountdown;
  Timer2Init();
  if (!TimeView.Empty()) Notice(WaitingText());
}

void AutoMode::Halt() {
  for (auto& m : FolderMons) {
    m->Stop();
    m->Job = -1;
    m->AwaitingFolder = false;
  }
  loginRefusals_.clear();
  TimeView.Clear();
  app_.Host().SetTimer2(false, 1000);
  app_.Host().SetTrayAnimating(false);
  app_.AutomatikActive = false;
}

// ---------------------------------------------------------------------------------
// The plan

void AutoMode::Timer2Init() {
  DebugTrace("Timer2init");
  const TDateTime now = Clock();
  const TDateTime today = DateOnly(now);
  const TDateTime nowTime = TimeOnly(now);

  // A monitor that already waited for its folder says so once, not after every rebuild.
  awaitedBeforeRebuild_.clear();
  for (auto& m : FolderMons) {
    if (m->AwaitingFolder) awaitedBeforeRebuild_.emplace_back(m->Job, m->Folder());
    // Its watch is kept for the new plan's start of the same monitor, so that what
    // changes during the rebuild still starts the job.
    if (m->IsActive()) m->Stop(TFolderMon::StopKind::HoldChanges);
    m->Job = -1;
    m->AwaitingFolder = false;
  }
  // Events that came during a run wait in their rows; the new plan keeps them, so they
  // start one more run after it.
  std::vector<std::string> pendingJobs;
  for (int k = 0; k < TimeView.Count(); ++k)
    if (TimeView.Row(k).IsMonitor() && TimeView.Row(k).Flag == "1") pendingJobs.push_back(TimeView.Row(k).Nr);
  TimeView.Clear();
  const int jobs = app_.Session.JobList.Count();
  if (jobs > 0) SelectJob(0);
  if (hooks_.runStatus) hooks_.runStatus(" (Zeitsteuerung)");

  for (int i = 0; i < app_.Session.JobList.Count(); ++i) {
    DebugTrace("Timer2init Create TimeView " + std::to_string(i));
    SelectJob(i);
    if (TimeView.Empty() && M().Checked("ProgZeitsteuerung")) AddProgramRow(today, nowTime);
    // A job with a folder monitor never gets a job row.
    if (M().Checked("optFolderMon1"))
      AddMonitorRow(i);
    else if (M().Checked("JobZeitsteuerung"))
      AddJobRow(i, today, nowTime);
  }
  awaitedBeforeRebuild_.clear();
  // The watches the new plan did not take over end here.
  for (auto& m : FolderMons)
    if (m->Job < 0) m->Stop();
  DebugTrace("Timer2init while Ende");
  for (int k = 0; k < TimeView.Count(); ++k) {
    PlanRow& row = TimeView.Row(k);
    if (row.IsMonitor() && row.Flag == "0" &&
        std::find(pendingJobs.begin(), pendingJobs.end(), row.Nr) != pendingJobs.end())
      row.Flag = "1";
  }
  if (app_.Session.JobList.Count() > 0) SelectJob(0);

  if (TimeView.Empty()) {
    app_.AutomatikActive = false;
    SilentMode = false;
    FehlerStop(app_, kEmptyPlanText);
    if (hooks_.planEmpty) hooks_.planEmpty();
  } else if (!app_.HaltRequested()) {
    app_.Host().SetTimer2(true, 1000);
  }
  DebugTrace("Timer2init Ende");
}

void AutoMode::AddProgramRow(TDateTime today, TDateTime nowTime) {
  OptionModel& m = M();
  const Option& weekdays = m.Opt("ProgWochentag");
  TDateTime next = m.Date("ProgNextDate");
  const auto found = PlanNextDate(next, m.Date("ProgStartdatum"), m.Date("ProgStopDatum"), weekdays, today);
  if (!found) return;
  TDateTime date = *found;
  const long long retry = m.Value("ProgRetry");
  // Repetitions count from the last start of the same day; a new day begins at the
  // start time, and a repetition that would pass midnight waits for the next day.
  const bool retryToday = retry > 0 && DateOnly(next) == today && DateOnly(m.Date("ProgLastDate")) == today;
  if (retryToday && RetryPassesMidnight(m.Time("ProgLastTime"), retry)) {
    date = NextReleasedDay(today + 1, weekdays);
    m.SetTime("ProgNextTime", TimeOnly(m.Time("ProgStartzeit")));
  } else if (retryToday) {
    m.SetTime("ProgNextTime", RetryTime(m.Time("ProgLastTime"), retry, nowTime));
  } else if (retry <= 0 || DateOnly(next) == today) {
    m.SetTime("ProgNextTime", TimeOnly(m.Time("ProgStartzeit")));
  }
  PlanRow row;
  row.Datum = DateToStr(date);
  row.Zeit = TimeToStr(m.Time("ProgNextTime"));
  row.Tag = DayNameShort(date);
  row.Nr = "0";
  row.Auftrag = "- Alle Auftr\xC3\xA4ge -";
  row.Flag = "0";
  TimeView.Add(std::move(row));
  TimeView.Sort();
  m.SetDate("ProgNextDate", date);
  Save();
}

void AutoMode::AddJobRow(int i, TDateTime today, TDateTime nowTime) {
  OptionModel& m = M();
  const Option& weekdays = m.Opt("JobWochentag");
  TDateTime next = m.Date("JobNextDate");
  const auto found = PlanNextDate(next, m.Date("JobStartdatum"), m.Date("JobStopDatum"), weekdays, today);
  if (!found) return;
  if (m.Date("JobNextDate") != *found) m.SetDate("JobNextDate", *found);
  if (!JobActive(i)) return;

  TDateTime date = *found;
  const long long retry = m.Value("JobRetry");
  const bool retryToday = retry > 0 && date == today && DateOnly(m.Date("JobLastDate")) == today;
  TDateTime t = TimeOnly(m.Time("JobStartzeit"));
  if (retryToday && RetryPassesMidnight(m.Time("JobLastTime"), retry)) {
    date = NextReleasedDay(today + 1, weekdays);
  } else if (retryToday) {
    t = RetryTime(m.Time("JobLastTime"), retry, nowTime);
    if (m.Checked("OptFreigabe")) {
      bool nextDay = false;
      t = FitIntoWindow(t, m.Time("FreigabeVon"), m.Time("FreigabeBis"), nextDay);
      if (nextDay) date += 1;  // the weekday is not checked again
    }
  }
  m.SetTime("JobNextTime", t);
  PlanRow row;
  row.Datum = DateToStr(date);
  row.Zeit = TimeToStr(t);
  row.Tag = DayNameShort(date);
  row.Nr = std::to_string(i + 1);
  row.Auftrag = app_.Session.EditJob;
  TimeView.Add(std::move(row));
  TimeView.Sort();
  m.SetDate("JobNextDate", date);
  Save();
}

// ---------------------------------------------------------------------------------
// The tick and the due check

void AutoMode::Timer2Timer() {
  if (dayChangeActive_) return;  // nothing of the mode runs during the day change's wait
  const int day = DayOfDate(Clock());
  if (LastTickDay == 0) LastTickDay = day;
  if (day != LastTickDay) {
    // A run started by the due check ends first; the first tick after it takes the
    // new day.
    if (Timer2Busy || app_.Session.RunActive) return;
    AutomatikState = 0;
    LastTickDay = day;
    if (hooks_.showDay) hooks_.showDay(day);
    if (app_.HaltRun) {
      app_.HaltRun();
    } else {
      Halt();
      app_.A_Halt.Tag = 1;
    }
    dayChangeActive_ = true;
    if (hooks_.wait)
      hooks_.wait(10000);
    else
      WaitTicks(10000);
    dayChangeActive_ = false;
    A_TIMERExecute();
    return;
  }
  if (Timer2Busy) return;
  Timer2Busy = true;
  try {
    DebugTrace("Timer2Timer -> Timer2Doit");
    Timer2Doit();
  } catch (const std::exception& e) {
    DebugTrace(std::string("Timer2Timer ") + e.what());
  }
  Timer2Busy = false;
}

void AutoMode::Timer2Doit() {
  ++ticks_;
  if (PlanCountdown >= 1) {
    --PlanCountdown;
    return;
  }
  app_.Host().SetTimer2(false, 1000);
  PlanCountdown = kCountdown;
  firstPendingTick_ = -1;
  app_.Session.RunActive = true;
  // Every way out, an exception too, ends the run mark and lets the timer tick again.
  struct Leave {
    AutoMode& a;
    ~Leave() {
      a.app_.Session.RunActive = false;
      a.EnableTimer2IfActive();
    }
  } leave{*this};

  const std::string bar(80, '=');
  myDbg(bar);
  myDbg("Timer2doit begin 1 ");
  myDbg(bar);
  if (TimeView.Empty()) return;
  RearmMonitors();
  const TDateTime now = Clock();
  app_.Session.RunStartTime = now;
  DebugTrace("Timer2doit begin 2 ");

  const TDateTime today = DateOnly(now);
  const TDateTime nowTime = TimeOnly(now);
  bool programStarted = false;
  bool started = false;

  const PlanRow& first = TimeView.Row(0);
  TDateTime due = 0;
  if (!first.IsMonitor() && first.When(due)) {
    DebugTrace("Timer2doit Start = " + DateTimeStampText(due));
    DebugTrace("Timer2doit Jetzt = " + DateTimeStampText(now));
    if (now >= due) {
      for (int i = 0; i < app_.Session.JobList.Count() && !Halted(); ++i) {
        DebugTrace("Timer2doit-Jobliste");
        SelectJob(i);
        ProgramPass(i, today, nowTime, programStarted);
        if (!programStarted) JobPass(i, today, nowTime, started);
      }
    }
  }
  DebugTrace("Timer2doit Planungsliste - Monitor ");
  MonitorPass(today, nowTime, started);
  if ((programStarted || started) && !Halted()) Timer2Init();
  // The run's event batches and walk buffers are freed by now; giving their pages back
  // lets an idle program return near its idle size after a large drop.
  if (programStarted || started) ::malloc_trim(0);
  DebugTrace("Timer2doit Ende ");
}

void AutoMode::StartSelected(int selectedTag) {
  app_.A_Selected.Tag = selectedTag;
  app_.A_Start.Tag = 1;
  StatusReport(DashEvent::RunStart, true);
  if (app_.StartRun) app_.StartRun();
  StatusReport(DashEvent::AutoStart, true);
}

void AutoMode::ProgramPass(int /*i*/, TDateTime today, TDateTime nowTime, bool& programStarted) {
  OptionModel& m = M();
  if (!m.Checked("ProgZeitsteuerung") || m.Checked("JobZeitsteuerung") || programStarted) return;
  DebugTrace("Timer2doit-Jobliste-Global");
  const Option& weekdays = m.Opt("ProgWochentag");
  const bool due = DateOnly(m.Date("ProgStartdatum")) <= today && today <= DateOnly(m.Date("ProgStopDatum")) &&
                   DateOnly(m.Date("ProgNextDate")) <= today &&
                   SecondOfDay(m.Time("ProgNextTime")) <= SecondOfDay(nowTime) && WeekdayReleased(weekdays, today);
  if (!due) return;
  m.SetDate("ProgLastDate", today);
  m.SetTime("ProgLastTime", nowTime);
  if (m.Value("ProgRetry") <= 0) {
    m.SetDate("ProgNextDate", NextReleasedDay(today + 1, weekdays));
    m.SetTime("ProgNextTime", TimeOnly(m.Time("ProgStartzeit")));
  }
  m.SetDate("JobLastDate", today);
  m.SetTime("JobLastTime", nowTime);
  if (ChkFreigabeZeit(app_, today + nowTime)) {
    // Saved before the run, so a crash during it still finds the start recorded.
    Save();
    StartSelected(0);
    programStarted = true;
  } else {
    Timer2Init();
    Save();
  }
}

void AutoMode::JobPass(int i, TDateTime today, TDateTime nowTime, bool& started) {
  OptionModel& m = M();
  if (!m.Checked("JobZeitsteuerung")) return;
  DebugTrace("Timer2doit-Jobliste-Auftrag");
  const Option& weekdays = m.Opt("JobWochentag");
  const bool due = DateOnly(m.Date("JobStartdatum")) <= today && today <= DateOnly(m.Date("JobStopDatum")) &&
                   SecondOfDay(m.Time("JobNextTime")) <= SecondOfDay(nowTime) && WeekdayReleased(weekdays, today) &&
                   JobActive(i) && DateOnly(m.Date("JobNextDate")) <= today;
  if (!due) return;
  DebugTrace("jetzt " + DateTimeStampText(today + nowTime));
  DebugTrace("0 JobNextDate.Date " + DateTimeStampText(m.Date("JobNextDate")));
  DebugTrace("0 JobNextTime.Time " + DateTimeStampText(m.Time("JobNextTime")));
  m.SetDate("JobNextDate", today);
  m.SetDate("JobLastDate", today);
  m.SetTime("JobLastTime", nowTime);
  const long long retry = m.Value("JobRetry");
  if (retry > 0 && !RetryPassesMidnight(nowTime, retry)) {
    m.SetTime("JobNextTime", RetryTime(nowTime, retry, nowTime));
  } else {
    // No repetition, or the repetition would pass midnight: tomorrow at the start time.
    m.SetDate("JobNextDate", today + 1);
    m.SetTime("JobNextTime", TimeOnly(m.Time("JobStartzeit")));
  }
  DebugTrace("1 JobNextDate.Date " + DateTimeStampText(m.Date("JobNextDate")));
  DebugTrace("1 JobNextTime.Time " + DateTimeStampText(m.Time("JobNextTime")));
  if (ChkFreigabeZeit(app_, today + nowTime)) {
    m.SetDate("JobNextDate", NextReleasedDay(m.Date("JobNextDate"), weekdays));
    DebugTrace("2 JobNextDate.Date " + DateTimeStampText(m.Date("JobNextDate")));
    Save();
    StartSelected(m.Checked("optFolderMonStartAll") ? 0 : 1);
    started = true;
  } else {
    DebugTrace("3 JobNextDate.Date " + DateTimeStampText(m.Date("JobNextDate")));
    Save();
  }
}

// ---------------------------------------------------------------------------------
// The clocks

void AutoMode::kvn_timeSecondChange() {
  const TDateTime now = Clock();
  if (!app_.AutomatikActive && M().Checked("OptProgAuto") &&
      SecondOfDay(M().Time("OptProgAutoTime")) == SecondOfDay(now)) {
    // Both clocks tick in that second; the mode is entered once, even when it could
    // not start (an empty plan).
    const long long second = static_cast<long long>(std::floor(now * 86400.0 + 0.5));
    if (second != lastAutoStartSecond_) {
      lastAutoStartSecond_ = second;
      A_TIMERExecute();
    }
  }
}

void AutoMode::kvn_timeMinuteChange() { app_.Host().SetTimer2(app_.Host().TrayAnimating(), 1000); }

}  // namespace kv
