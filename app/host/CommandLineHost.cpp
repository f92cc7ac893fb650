#include "app/host/CommandLineHost.h"

#include <exception>

#include <QThread>

#include "app/host/HostSteps.h"
#include "app/host/LinkCommands.h"
#include "foundation/FoundationLists.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/state/ExitStatus.h"
#include "jobs/window/PageRules.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "tasks/protocol/RunProtocol.h"

namespace kv {

namespace {

// A loop that has not started yet would not hear an exit: the exit waits for its first turn.
void ExitMessageLoop() {
  WhenTheLoopRuns(qApp, [] { QCoreApplication::exit(0); });
}

}  // namespace

CommandLineHost::CommandLineHost(AppState& app, const StartInput& in, TerminalProgress* progress)
    : app_(app), progress_(progress), services_(&channel_) {
  app_.SetHost(this);
  engine_ = std::make_unique<Engine>(app_);
  services_.AttachTo(*engine_);
  AutoModeHooks hooks = EngineAutoModeHooks(*engine_);
  // Nobody sees the plan: what the mode waits for goes to standard error, and a mode
  // with nothing to wait for ends the program instead of waiting invisibly for ever.
  hooks.notice = [this](const std::string& text) {
    if (app_.Notice) app_.Notice(text);
  };
  hooks.planEmpty = [this] { EndWithEmptyPlan(); };
  autoMode_ = std::make_unique<AutoMode>(app_, std::move(hooks));
  WireRunEntries(app_, *engine_, *autoMode_);
  app_.StartRun = [this, start = app_.StartRun] {
    // Every run draws its progress, whoever starts it (a switch, a schedule, a monitor).
    const bool draw = progress_ && progress_->Active();
    if (draw) progress_->Begin();
    if (start) start();
    if (draw) progress_->End();
    if (endAfterRun_) {
      endAfterRun_ = false;
      EndForEmptyPlan();
    }
  };

  timer1_.setInterval(0);
  timer2_.setInterval(1000);
  // Timer1 ticks on a turn of the message loop only: a trace line lets events through
  // (ProcessMessages) already during the first show, before the loop runs, and a run
  // started there would end before the loop could be told to end.
  connect(&timer1_, &QTimer::timeout, this, [this] {
    if (QThread::currentThread()->loopLevel() == 0) {
      // Again on the loop's first turn; not at once, or every ProcessMessages before the
      // loop would spin on the tick until its time is up.
      timer1_.setInterval(20);
      return;
    }
    kv::Timer1Timer(app_);
  });
  connect(&timer2_, &QTimer::timeout, this, [this] { autoMode_->Timer2Timer(); });
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, [this] { ClockTick(*autoMode_, lastMinute_); });
  listSaveTimer_.setInterval(60000);
  connect(&listSaveTimer_, &QTimer::timeout, this, [] { ListSaveTick(); });

  if (Status st = channel_.Open(); st) {
    channelNotifier_ = std::make_unique<QSocketNotifier>(channel_.Fd(), QSocketNotifier::Read);
    connect(channelNotifier_.get(), &QSocketNotifier::activated, this, [this] {
      if (channel_.TakeCloseRequest()) OnCloseRequest();
    });
  } else {
    DebugTrace("Programmkopien: " + st.text);
  }
  FormCreate(in);
}

CommandLineHost::~CommandLineHost() {
  if (engine_) UnwireMonitors(*engine_);
  autoMode_.reset();
  UnwireRunEntries(app_);
  services_.Detach();
  engine_.reset();
  app_.SetHost(nullptr);
}

void CommandLineHost::FormCreate(const StartInput& in) {
  DebugTrace("KARVENO FormCreate");
  if (!app_.PageRulesAttached) AttachProtocolOptionRules(app_.Session);
  AttachPageRules(app_);
  // Nothing reads the job file from outside before the first show is done: its saves
  // until then are written once, at its end (RunFirstShow).
  HoldJobFileSaves(app_.Session);
  startResult_ = FormNew(app_, in);
  if (startResult_.twoArgumentForm) ShowPage("Auswahl");
  ProgramVersionInfo(&progInfo, true);
  app_.Session.RunStartTime = Now();
  listSaveTimer_.start();
}

void CommandLineHost::StartInTray() { RunFirstShow(); }

void CommandLineHost::Show() {
  GuardedFirstShow(
      app_, [this] { RunFirstShow(); }, [this] { ShowPage("Protokoll"); });
}

FirstShowOutcome CommandLineHost::RunFirstShow() {
  FirstShowWindow w;
  w.beforeSwitches = [this] { clock_.start(); };
  const FirstShowOutcome outcome = FormShow2(app_, w);
  (void)WriteHeldJobFile(app_.Session);  // a failed write is reported as the failed save it is
  if (outcome == FirstShowOutcome::CheckRefused) {
    // The other copy works on the job file: this one never writes or deletes it.
    checkRefused_ = true;
    ReportCheckRefused(app_);
    CloseMainWindow();
  }
  return outcome;
}

void CommandLineHost::SetTimer1(bool enabled, int intervalMs) {
  // The window's 100 ms let it paint before the run; here the tick comes once the
  // current event is done.
  (void)intervalMs;
  SwitchTimer(timer1_, enabled, 0);
}

void CommandLineHost::SetTimer2(bool enabled, int intervalMs) { SwitchTimer(timer2_, enabled, intervalMs); }

void CommandLineHost::CloseMainWindow() {
  WhenTheLoopRuns(this, [this] { Close(); });
}

void CommandLineHost::Close() {
  if (!closing_) {
    closing_ = true;
    // FormCloseQuery: halt what runs.
    ProcessMessages();
    try {
      engine_->A_HaltExecute();
    } catch (const std::exception& ex) {
      DebugTrace(std::string("FormCloseQuery : ") + ex.what());
    }
    // FormClose.
    DebugTrace("FormClose : Start");
    if (const int tag = RestartLinkTag(app_.Optionen); tag > 0 && !checkRefused_)
      (void)WriteRestartLauncher(app_, tag);  // without a window there is no dialog to fall back on
    try {
      CloseRunSide(app_, *engine_, checkRefused_, [this] {
        clock_.stop();
        timer1_.stop();
        timer2_.stop();
        listSaveTimer_.stop();
      });
    } catch (const std::exception& e) {
      DebugTrace(std::string("FormClose : from Tray Error ") + e.what());
    }
    channelNotifier_.reset();
    channel_.Close();
  }
  ExitMessageLoop();
}

void CommandLineHost::EndWithEmptyPlan() {
  // The run the start asked for besides ("/time /run") comes first; the program ends
  // after it.
  if (app_.A_Start.Tag == 1 || app_.Session.RunActive) {
    endAfterRun_ = true;
    return;
  }
  EndForEmptyPlan();
}

void CommandLineHost::EndForEmptyPlan() {
  // A run of this process that had errors or was halted says more than the empty plan.
  if (app_.ExitCode == 0 && !app_.AnyRunHalted && !app_.AnyRunWithErrors)
    app_.ExitCode = Code(ExitStatus::NoWindowNoRun);
  if (app_.Notice)
    app_.Notice("Die Automatik hat nichts zu planen und endet: kein aktiver Auftrag hat eine eingeschaltete "
                "Zeitsteuerung oder einen Ordnermonitor.");
  CloseMainWindow();
}

void CommandLineHost::DrawProgress() {
  if (!progress_ || !progress_->Active() || !engine_) return;
  const RunDisplay& d = engine_->Shown();
  ProgressFigures f;
  f.files = engine_->Counted().DoitCount;
  f.bytes = engine_->Counted().doitSize / SizeKB(1);
  f.folder = d.AktPfad;
  // A copy under way (its phase is reading or writing) shows its share.
  if (d.CopyImage != 19 && d.CopyLen > 0) {
    f.file = d.AktDatei;
    f.fileSize = d.CopyLen;
    f.fileDone = d.CopyCnt;
  }
  progress_->Show(f);
}

void CommandLineHost::OnCloseRequest() {
  // Another copy asks this one to close: halt what runs, then close.
  DebugTrace("Programmkopie: Beenden angefordert");
  engine_->A_HaltExecute();
  CloseMainWindow();
}

}  // namespace kv
