#pragma once
// The host of a start that needs no window (a run asked for by switches, or any run
// without a display): the engine with the program's run services, the automatic
// mode, the timers, the instance channel and the closing sequence, as the main window
// has them, without a widget. Nothing waits for a window to paint: Timer1's deferred
// start and close come on the next turn of the message loop, not after 100 ms.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <string>

#include "app/host/AppRunServices.h"
#include "app/host/ProgramHost.h"
#include "app/host/TerminalProgress.h"
#include "engine/Engine.h"
#include "jobs/auto/AutoMode.h"
#include "jobs/lifecycle/FirstShow.h"
#include "jobs/lifecycle/InstanceChannel.h"

namespace kv {

class CommandLineHost : public QObject, public ProgramHost, public WindowHost {
 public:
  // Runs FormCreate (FormNew included). Runs draw their progress with `progress` when
  // it is given (it outlives the host).
  CommandLineHost(AppState& app, const StartInput& in, TerminalProgress* progress = nullptr);
  ~CommandLineHost() override;
  CommandLineHost(const CommandLineHost&) = delete;
  CommandLineHost& operator=(const CommandLineHost&) = delete;

  // ---- ProgramHost ----
  const FormNewResult& StartResult() const override { return startResult_; }
  void StartInTray() override;
  void Show() override;

  // ---- WindowHost ----
  void SetTimer1(bool enabled, int intervalMs) override;
  void SetTimer2(bool enabled, int intervalMs) override;
  bool TrayAnimating() const override { return trayAnimating_; }
  void SetTrayAnimating(bool on) override { trayAnimating_ = on; }
  void CloseMainWindow() override;
  void TerminateApplication() override { CloseMainWindow(); }
  void RefreshRunDisplay() override { DrawProgress(); }
  void RefreshCopyProgress() override { DrawProgress(); }
  std::string ActivePage() const override { return activePage_; }
  void ShowPage(const std::string& page) override { activePage_ = page; }

 private:
  void FormCreate(const StartInput& in);
  FirstShowOutcome RunFirstShow();
  void Close();
  void OnCloseRequest();
  // The automatic mode found nothing to wait for: the program ends (status 6), after
  // the run the start asked for, if any.
  void EndWithEmptyPlan();
  void EndForEmptyPlan();
  void DrawProgress();

  AppState& app_;
  TerminalProgress* progress_;
  InstanceChannel channel_;
  AppRunServices services_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<AutoMode> autoMode_;
  FormNewResult startResult_;
  QTimer timer1_, timer2_, clock_, listSaveTimer_;
  std::unique_ptr<QSocketNotifier> channelNotifier_;
  std::string activePage_ = "Auftrag";
  int lastMinute_ = -1;
  bool trayAnimating_ = false;
  bool checkRefused_ = false;
  bool closing_ = false;
  bool endAfterRun_ = false;
};

}  // namespace kv
