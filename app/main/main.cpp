// Program entry: the application object (on Qt's offscreen platform when there is no
// display) with its GUI-thread poster, the foundation's start-up, the main window with
// its start-up, the tray or the normal start, the message loop, the foundation's
// shut-down and the exit status.
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/QtTranslations.h"
#include "app/TerminationSignals.h"
#include "foundation/GuiThread.h"
#include "foundation/Sound.h"
#include "foundation/Startup.h"
#include "foundation/SystemHelpers.h"
#include "foundation/UiHost.h"
#include "foundation/ui/QtUiHost.h"
#include "jobs/state/AppState.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/cmdline/Usage.h"
#include "jobs/state/ExitStatus.h"
#include "jobs/lifecycle/ProgramStart.h"
#include "platform/EventPump.h"

namespace {

bool NoDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (!x || !*x) && (!w || !*w);
}

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform reports what it cannot do with a window; nobody needs that.
void MessageFilter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("propagateSizeHints")) || text.contains(QLatin1String("does not support raise")))
    return;
  if (g_qtHandler) g_qtHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  kv::SetCommandLineArgs(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (kv::HelpRequested(args)) {
    std::fputs(kv::UsageText().c_str(), stdout);
    return 0;
  }
  // Without a display the program still runs (a server, CI): nothing is shown. A start
  // that asks for nothing a window-less program can do would wait for ever (cron).
  if (NoDisplay() && !std::getenv("QT_QPA_PLATFORM")) {
    const char* env = std::getenv("karveno");
    const std::string options = kv::StartOptions(env ? env : "", args);
    if (!kv::RunSwitchGiven(options)) {
      for (const std::string& unknown : kv::UnknownSwitches(options))
        std::fprintf(stderr, "%s\n", kv::NoticeLine(kv::UnknownSwitchNotice(unknown)).c_str());
      std::fprintf(stderr, "%s\n", kv::NoticeLine(kv::NoWindowReport()).c_str());
      return kv::Code(kv::ExitStatus::NoWindowNoRun);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int status = 0;
  g_qtHandler = qInstallMessageHandler(MessageFilter);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KARVENO"));
  QApplication::setApplicationDisplayName(QStringLiteral("KARVENO"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's dialogs speak German like the rest of the program; without the catalogue they
  // stay English, which is no reason not to start.
  if (!kv::InstallQtGermanTranslations(&application))
    std::fprintf(stderr, "KARVENO: Qt-Übersetzungen nicht gefunden in %s\n",
                 kv::QtTranslationsFolder().toLocal8Bit().constData());
  // Workers (timers, folder monitors) hand their events to the GUI thread from the
  // start of the foundation on.
  kv::SetGuiPoster([](kv::GuiCall call) {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  });
  kv::FoundationStartup();
  {
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    kv::SetMessagePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
    // Without anybody to answer, boxes must not wait: they answer as in the silent mode.
    kv::QtUiHost uiHost;
    if (!headless) {
      kv::SetUiHost(&uiHost);
      kv::SetBeepHandler([] { QApplication::beep(); });
    }

    kv::AppState app;
    app.Notice = [](const std::string& text) { std::fprintf(stderr, "%s\n", kv::NoticeLine(text).c_str()); };
    app.RunEnded = [&app](const kv::AppState::RunSummary& r) {
      if (!kv::RunSwitchGiven(app.Optionen)) return;
      std::printf("%s\n", kv::RunSummaryLine(r).c_str());
      std::fflush(stdout);
    };
    const kv::StartInput in = kv::CurrentStartInput();
    {
      kv::TKARVENOF window(app, in);
      if (window.StartResult().endProgram) {
        std::fprintf(stderr, "%s\n", kv::NoticeLine(window.StartResult().report).c_str());
        status = app.ExitCode ? app.ExitCode : kv::Code(kv::ExitStatus::StartFailed);
      } else {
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
        if (kv::TrayRequested(in.args)) window.StartInTray();
        else window.show();
        application.exec();
        status = kv::FinalExitStatus(app);
        // Without a window the error memo goes to standard error (start-up and parameter
        // errors went there at once).
        if (headless)
          for (int i = 0; i < app.Log.dxMemoErr.Count(); ++i)
            if (app.Log.dxMemoErr[i].find(" .FehlerExit ") == std::string::npos)
              std::fprintf(stderr, "%s\n", kv::MaskPasswordSwitches(app.Log.dxMemoErr[i], " ,").c_str());
      }
    }
    kv::SetUiHost(nullptr);
    kv::SetBeepHandler({});
    kv::SetMessagePump({});
  }
  kv::FoundationShutdown();
  kv::SetGuiPoster({});
  return status;
}
