// Program entry: the host of the start (the window-less host of a command-line run, or
// the main window from the window module, on Qt's offscreen platform when there is no
// display) with the application object and its GUI-thread poster, the foundation's
// start-up, the host's start-up, the tray or the normal start, the message loop, the
// foundation's shut-down and the exit status.
#include <QCoreApplication>
#include <QMetaObject>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/host/TerminationSignals.h"
#include "app/host/CommandLineHost.h"
#include "app/host/ProgramHost.h"
#include "app/host/TerminalProgress.h"
#include "foundation/GuiThread.h"
#include "foundation/Sound.h"
#include "foundation/Startup.h"
#include "foundation/SystemHelpers.h"
#include "foundation/UiHost.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/cmdline/Usage.h"
#include "jobs/lifecycle/ProgramStart.h"
#include "jobs/state/AppState.h"
#include "jobs/state/ExitStatus.h"
#include "platform/ArgumentVector.h"
#include "platform/DateTime.h"
#include "platform/DescriptorTable.h"
#include "platform/EventPump.h"

namespace {

bool NoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (!x || !*x) && (!w || !*w);
}

void PrintNotice(const std::string& text) { std::fprintf(stderr, "%s\n", kv::NoticeLine(text).c_str()); }

// Runs a start on its host: FormNew's end, or the first show, the message loop and the
// exit status. Without a window the error memo goes to standard error at the end
// (start-up and parameter errors went there at once).
int RunHost(QCoreApplication& application, kv::AppState& app, kv::ProgramHost& host, const kv::StartInput& in,
            bool seen) {
  if (host.StartResult().endProgram) {
    PrintNotice(host.StartResult().report);
    return app.ExitCode ? app.ExitCode : kv::Code(kv::ExitStatus::StartFailed);
  }
  // A second signal while the closing sequence runs ends the program at once.
  kv::TerminationSignals onTerminate([&app, &application, requested = false]() mutable {
    // A signal while a run is under way interrupts it.
    if (app.Session.RunActive) app.AnyRunHalted = true;
    if (requested) {
      // The closing sequence itself was cut short.
      app.AnyRunHalted = true;
      application.exit(1);
    }
    requested = true;
    app.Host().CloseMainWindow();
  });
  if (kv::TrayRequested(in.args)) host.StartInTray();
  else host.Show();
  application.exec();
  const int status = kv::FinalExitStatus(app);
  if (!seen)
    for (int i = 0; i < app.Log.dxMemoErr.Count(); ++i)
      if (app.Log.dxMemoErr[i].find(" .FehlerExit ") == std::string::npos)
        std::fprintf(stderr, "%s\n", kv::MaskPasswordSwitches(app.Log.dxMemoErr[i], " ,").c_str());
  return status;
}

// The program's state with the lines for scripts: notices at once, one line at the end
// of every command-line run; a run's progress line on the terminal goes before either.
void WireScriptLines(kv::AppState& app, kv::TerminalProgress& progress) {
  app.Notice = [&progress](const std::string& text) {
    progress.Clear();
    PrintNotice(text);
  };
  app.RunEnded = [&app, &progress](const kv::AppState::RunSummary& r) {
    progress.End();
    if (!kv::RunSwitchGiven(app.Optionen)) return;
    std::printf("%s\n", kv::RunSummaryLine(r).c_str());
    std::fflush(stdout);
  };
}

}  // namespace

int main(int argc, char** argv) {
  // First: a termination signal from here on runs the closing sequence, also one that
  // comes while the start makes its files, before the message loop runs.
  kv::InstallTerminationHandlers();
  // Before any thread: the zone file is then read once, not checked at every file time.
  kv::SettleTimeZone();
  // Before any thread as well: the copies hold many files open at once.
  kv::ReserveDescriptorTable();
  kv::SetCommandLineArgs(argc, argv);
  // Every local user reads a process's arguments (ps, /proc/PID/cmdline) for as long as
  // it runs: its passwords are masked there from here on; the program keeps its copy.
  if (const std::vector<std::string> all(argv, argv + argc), shown = kv::ArgumentsAsShown(all); shown != all)
    (void)kv::RewriteArgumentVector(argc, argv, shown);  // strings not laid out by the kernel: left as they are
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (kv::HelpRequested(args)) {
    std::fputs(kv::UsageText().c_str(), stdout);
    return 0;
  }
  if (kv::VersionRequested(args)) {
    std::fputs(kv::VersionText().c_str(), stdout);
    return 0;
  }
  // Before anything is read or made: a "--verbose" must not become a job file.
  if (const std::string word = kv::MistypedDashWord(args); !word.empty()) {
    PrintNotice(kv::MistypedDashWordReport(word));
    return kv::Code(kv::ExitStatus::NoSuchSwitch);
  }
  const bool noDisplay = NoDisplay();
  const char* env = std::getenv("karveno");
  const kv::OptionList options = kv::StartOptions(env ? env : "", args);
  // Without a display the program still runs (a server, CI): nothing is shown. A start
  // that asks for nothing a window-less program can do would wait for ever (cron).
  if (noDisplay && !std::getenv("QT_QPA_PLATFORM")) {
    if (!kv::RunSwitchGiven(options)) {
      for (const std::string& unknown : kv::UnknownSwitches(options)) PrintNotice(kv::UnknownSwitchNotice(unknown));
      PrintNotice(kv::NoWindowReport());
      return kv::Code(kv::ExitStatus::NoWindowNoRun);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  const bool windowless = kv::RunsWithoutWindow(options, noDisplay);
  kv::WindowParts* window = nullptr;
  if (!windowless) {
    kv::Result<kv::WindowParts*> parts = kv::LoadWindowParts();
    if (!parts) {
      PrintNotice(parts.status().text);
      return kv::Code(kv::ExitStatus::StartFailed);
    }
    window = *parts;
  }

  int status = 0;
  std::unique_ptr<QCoreApplication> application =
      window ? window->Application(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KARVENO"));
  // Workers (timers, folder monitors) hand their events to the GUI thread from the
  // start of the foundation on.
  kv::SetGuiPoster([](kv::GuiCall call) {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  });
  kv::FoundationStartup();
  {
    const bool seen = window && !window->Offscreen();
    kv::SetMessagePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
    // Without anybody to answer, boxes must not wait: they answer as in the silent mode.
    std::unique_ptr<kv::UiHost> boxes;
    if (seen) {
      boxes = window->Boxes();
      kv::SetUiHost(boxes.get());
      kv::SetBeepHandler(window->Beep());
    }
    // Without a window a run shows its progress where standard error is a terminal.
    kv::TerminalProgress progress(window ? -1 : STDERR_FILENO);
    kv::AppState app;
    WireScriptLines(app, progress);
    const kv::StartInput in = kv::CurrentStartInput();
    {
      std::unique_ptr<kv::ProgramHost> host;
      if (window) host = window->MainWindow(app, in);
      else host = std::make_unique<kv::CommandLineHost>(app, in, &progress);
      status = RunHost(*application, app, *host, in, seen);
    }
    kv::SetUiHost(nullptr);
    kv::SetBeepHandler({});
    kv::SetMessagePump({});
  }
  kv::FoundationShutdown();
  kv::SetGuiPoster({});
  application.reset();
  return status;
}
