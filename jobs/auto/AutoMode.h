#pragma once
// The automatic mode: the plan list built from the program schedule, the job schedules
// and the folder monitors; the one-second tick of Timer2 with its countdown, the due
// check of the first plan row, the starts through the start action, the day change and
// the daily automatic start time. Everything runs on the GUI thread; a run started by
// the due check runs to its end inside the check.
//
// The window drives it: Timer2's OnTimer calls Timer2Timer, the clocks call
// kvn_timeSecondChange and kvn_timeMinuteChange, the action A_TIMER and "/time" call
// A_TIMERExecute, and the halt action (A_HaltExecute) calls Halt. Starts go through
// RunState::StartRun (A_StartExecute), the day change halts through RunState::HaltRun.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/StatusReporter.h"
#include "jobs/state/RunState.h"
#include "jobs/auto/FolderMon.h"
#include "jobs/auto/PlanList.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"

namespace kv {

struct AutoModeHooks {
  // The clock (Now when empty); tests run days of schedule with a fake one.
  std::function<TDateTime()> clock;
  // A blocking wait that keeps the window alive (WaitTicks when empty).
  std::function<void(int ms)> wait;
  // Job-variable expansion of a path or mask at the current time (getkarvenovar of the
  // loaded job when empty).
  std::function<std::string(const std::string&)> expand;
  // A new log book for the mode (the engine's Run with pass mode -1; it also clears the
  // halt mark). When empty only the halt mark is cleared.
  std::function<void()> newLogBook;
  // The status report around automatic starts, called only when ProgDashboard is
  // checked: MeldungFinal first when closeFirst, then MeldungServer, MeldungInit with the
  // event kind and MeldungStart.
  std::function<void(DashEvent kind, bool closeFirst)> statusReport;
  // Display hooks of the window: the run status " (Zeitsteuerung)", the new day in
  // xMonitoring.
  std::function<void(const std::string&)> runStatus;
  std::function<void(int day)> showDay;
  // A start without a window, where nobody sees the plan: a line for standard error
  // (what the mode waits for on entry, a monitor that waits for its folder or watches
  // it again), and the plan that came out empty (the mode cannot wait for anything).
  std::function<void(const std::string&)> notice;
  std::function<void()> planEmpty;
  // The loaded job's logins of its source folder (the engine's SourceLogin): a monitor on
  // a share logs in before it watches. Ok when none is needed, else the reason. When
  // empty no login is made.
  std::function<Status()> sourceLogin;
};

class AutoMode {
 public:
  static constexpr int kMonitorCount = 100;
  static constexpr int kCountdown = 60;
  // A monitor's run starts at the latest this many ticks after its first pending event,
  // however busy its folder stays.
  static constexpr int kMaxSettleTicks = 10;
  static constexpr const char* kEmptyPlanText =
      "Achtung, es wurde kein aktiver Zeitsteuerungsauftrag gefunden!";

  explicit AutoMode(RunState& app, AutoModeHooks hooks = {});
  ~AutoMode();
  AutoMode(const AutoMode&) = delete;
  AutoMode& operator=(const AutoMode&) = delete;

  // ---- the automatic mode ----
  // Enters the mode: the unsaved changes of the window into the job file (the mode
  // stays off when that fails), status report, run lock, new log book, tray animation, plan.
  void A_TIMERExecute();
  // Stops the monitors, rebuilds the plan list (saving the job file after every row),
  // starts the monitors of the plan and enables Timer2, or halts on an empty plan.
  void Timer2Init();
  // OnTimer of Timer2 (every 1000 ms): the day change, else the due check under its guard.
  void Timer2Timer();
  // The countdown and the due check.
  void Timer2Doit();
  // The clocks: the daily automatic start at OptProgAutoTime; Timer2 on while the tray
  // icon animates.
  void kvn_timeSecondChange();
  void kvn_timeMinuteChange();
  // The automatic mode's part of the halt action: monitors off, plan cleared, Timer2
  // off, tray animation off, AutomatikActive cleared.
  void Halt();

  // ---- folder monitors ----
  void FolderMonStart(int job, int planEntry);
  void FolderMonStop(int job);
  // The test buttons of the "Monitor" page: 0 start (selected job, plan row 0), 1 stop,
  // 2 clear the test memo.
  void FolderMonTestButtonsClick(int button);
  void FolderMonChange(TFolderMon& m, const TFolderItemInfo& item);
  void FolderMonActivated(TFolderMon& m);
  void FolderMonDeactivated(TFolderMon& m);
  void FolderMonError(TFolderMon& m, const Status& st);
  void MonitorLog(const std::string& text, bool protocol);
  void MonitorError(const std::string& text, bool protocol);
  TFolderMon& FolderMon(int i) { return *FolderMons.at(static_cast<std::size_t>(i)); }

  // ---- state ----
  // 0 off (day change), 1 entered and no start-up file found yet, 2 a start-up file found.
  int AutomatikState = 0;
  // Ticks until the next due check.
  int PlanCountdown = 0;
  bool Timer2Busy = false;
  // Day of the month seen by the previous tick (0 before the first).
  int LastTickDay = 0;
  PlanList TimeView;
  // The test memo of the "Monitor" page and the labels of the last event.
  StringList dxMemoMonitorTest;
  std::string LastEventFile;
  std::string LastEventTime;

 private:
  TDateTime Clock() const;
  OptionModel& M() { return app_.Session.Model(); }
  bool SelectJob(int i);
  void Save();
  bool JobActive(int i) const;
  bool MonitorProtocol();
  std::string Expand(const std::string& text);
  void StatusReport(DashEvent kind, bool closeFirst);
  void StartSelected(int selectedTag);
  bool Halted() const { return app_.HaltRequested() || !app_.AutomatikActive; }
  void EnableTimer2IfActive();

  void AddProgramRow(TDateTime today, TDateTime now);
  void AddJobRow(int i, TDateTime today, TDateTime now);
  void AddMonitorRow(int i);
  void ProgramPass(int i, TDateTime today, TDateTime now, bool& programStarted);
  void JobPass(int i, TDateTime today, TDateTime now, bool& started);
  void MonitorPass(TDateTime today, TDateTime now, bool& started);
  // At the due check: monitors whose folder was replaced or mounted over start anew,
  // monitors waiting for their folder start once it is back.
  void RearmMonitors();
  // Reopens a monitor that lost its folder; false while the folder is not there.
  bool Rearm(TFolderMon& m);
  // A monitor on a share logs in with its job's login (the loaded job) first; one that
  // cannot waits for its folder, says why once per reason, and tries again at every due
  // check. True when the folder needs no login or the login succeeded.
  bool MonitorLogin(TFolderMon& m);
  // A monitor that waited for its folder watches it again: it says so, and what came
  // into the folder while nothing watched starts its job as on entering the mode.
  void WatchesAgain(TFolderMon& m);
  // What came into a monitor's folder while nothing watched it: a matching file starts
  // its job as on entering the mode.
  void LookIntoFolder(TFolderMon& m);
  // What the mode waits for, one line: the next start of each dated row, the folder of
  // each monitor row.
  std::string WaitingText() const;
  void Notice(const std::string& text) const {
    if (hooks_.notice) hooks_.notice(text);
  }
  // A matching event: the countdown to the due check within the settle bound.
  void MarkPending();
  bool IsJobFileEvent(const std::string& path) const;

  RunState& app_;
  AutoModeHooks hooks_;
  bool dayChangeActive_ = false;
  // The second (as a time stamp) in which the clock last entered the mode.
  long long lastAutoStartSecond_ = -1;
  // Ticks of Timer2 so far, and the tick of the first event still waiting for its run
  // (-1 when none waits).
  int ticks_ = 0;
  int firstPendingTick_ = -1;
  // While the plan is rebuilt: the job and folder of each monitor that waited for its
  // folder before.
  std::vector<std::pair<int, std::string>> awaitedBeforeRebuild_;
  // Per job whose monitor could not log in to its share: the reason last reported.
  std::map<int, std::string> loginRefusals_;
  // Last so that the monitors stop before anything they report to goes.
  std::array<std::unique_ptr<TFolderMon>, kMonitorCount> FolderMons;
};

}  // namespace kv
