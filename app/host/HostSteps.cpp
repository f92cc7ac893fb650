#include "app/host/HostSteps.h"

#include <QCoreApplication>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "foundation/StatusReporter.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "foundation/WaitWindow.h"
#include "jobs/lifecycle/ProgramClose.h"
#include "jobs/state/StatusReport.h"
#include "jobs/state/RunLock.h"

namespace kv {

void SwitchTimer(QTimer& timer, bool enabled, int intervalMs) {
  timer.setInterval(intervalMs);
  if (enabled) timer.start();
  else timer.stop();
}

AutoModeHooks EngineAutoModeHooks(Engine& engine) {
  AutoModeHooks hooks;
  // The automatic mode's new log book is the engine's (clearing it clears the halt mark);
  // its status is the one the version mirror shares ("Zeitsteuerung").
  hooks.newLogBook = [&engine] { engine.Run(PassMode::ClearLog); };
  hooks.runStatus = [&engine](const std::string&) { engine.RunStatus(PassMode::MirrorVersions); };
  // A monitor on a share logs in with its job's login before it watches.
  hooks.sourceLogin = [&engine] { return engine.SourceLogin(); };
  hooks.statusReport = [&engine](DashEvent kind, bool closeFirst) {
    if (closeFirst) MeldungFinal();
    if (StatusReportOpen(engine.Session(), kind)) MeldungStart();
  };
  return hooks;
}

void WireRunEntries(AppState& app, Engine& engine, AutoMode& autoMode) {
  engine.OnStopMonitors = [&autoMode] { autoMode.Halt(); };
  engine.OnClearPlan = [&autoMode] { autoMode.TimeView.Clear(); };
  app.StartRun = [&engine] { engine.A_StartExecute(); };
  app.HaltRun = [&engine] { engine.A_HaltExecute(); };
  app.CloseAll = [&engine] { engine.A_CloseAllExecute(); };
  app.EnterAutomatic = [&autoMode] { autoMode.A_TIMERExecute(); };
}

void UnwireRunEntries(AppState& app) {
  app.StartRun = nullptr;
  app.HaltRun = nullptr;
  app.CloseAll = nullptr;
  app.EnterAutomatic = nullptr;
}

void UnwireMonitors(Engine& engine) {
  engine.OnStopMonitors = nullptr;
  engine.OnClearPlan = nullptr;
}

void ClockTick(AutoMode& autoMode, int& lastMinute) {
  autoMode.kvn_timeSecondChange();
  const int minute = QTime::currentTime().minute();
  if (minute != lastMinute) {
    if (lastMinute >= 0) autoMode.kvn_timeMinuteChange();
    lastMinute = minute;
  }
}

void ListSaveTick() {
  // The minute save of the logs (the wait window's step); it pauses in the silent mode.
  ListSaveTimerTimer();
}

void GuardedFirstShow(AppState& app, const std::function<void()>& firstShow, const std::function<void()>& showLog) {
  app.SelectStartTag = 0;
  try {
    firstShow();
  } catch (const std::exception& e) {
    app.SelectStartTag = 0;
    app.Log.dxMemoErr.Add(std::string("FormShow : ") + e.what());
    showLog();
  }
}

void ReportCheckRefused(AppState& app) {
  std::fprintf(stderr, "KARVENO: Die Auftragsdatei %s wird von einem anderen KARVENO benutzt (/check).\n",
               app.Session.JobFileName().c_str());
  app.ExitCode = 3;
}

void CloseRunSide(AppState& app, Engine& engine, bool checkRefused, const std::function<void()>& stopTimers) {
  kv::DisableControls(app);
  if (StatusReportOpen(app.Session, DashEvent::End)) MeldungFinal();
  app.A_Halt.Enabled = false;
  app.Session.RunActive = false;
  app.Lock.ShowRun = false;
  if (stopTimers) stopTimers();
  // No pause after stopping the timers: they stop at once, and the workers of the folder
  // monitors and threaded timers are joined by their own stop, so nothing is in flight.
  engine.Services().Data->DisconnectAll(engine, DisconnectMode::EvenWhileQuerying);
  // A start that "/check" refused leaves the other copy's job file alone.
  if (!checkRefused) CloseJobFile(app);
}

void WhenTheLoopRuns(QObject* context, std::function<void()> call) {
  QTimer::singleShot(0, context, [context, call = std::move(call)]() mutable {
    // Before the loop, events are taken only by the start's ProcessMessages.
    if (QThread::currentThread()->loopLevel() > 0) call();
    else QTimer::singleShot(10, context, [context, call = std::move(call)]() mutable {
      WhenTheLoopRuns(context, std::move(call));
    });
  });
}

}  // namespace kv
