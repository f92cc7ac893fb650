// The window module's parts for the program entry: the application object (with the
// filter for what the offscreen platform reports), the message boxes, the beep and
// the main window.
#include <QApplication>
#include <QGuiApplication>
#include <QSettings>

#include <cstdio>

#include "app/MainWindow.h"
#include "app/QtTranslations.h"
#include "app/WindowIcon.h"
#include "app/host/ProgramHost.h"
#include "foundation/ProgramFiles.h"
#include "foundation/ui/QtUiHost.h"
#include "platform/ProgramParts.h"

namespace kv {
namespace {

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform reports what it cannot do with a window; nobody needs that.
void MessageFilter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("propagateSizeHints")) || text.contains(QLatin1String("does not support raise")))
    return;
  if (g_qtHandler) g_qtHandler(type, context, text);
}

class MainWindowHost : public ProgramHost {
 public:
  MainWindowHost(AppState& app, const StartInput& in) : window_(app, in) {}
  const FormNewResult& StartResult() const override { return window_.StartResult(); }
  void StartInTray() override { window_.StartInTray(); }
  void Show() override { window_.show(); }

 private:
  TKARVENOF window_;
};

class QtWindowParts : public WindowParts {
 public:
  std::unique_ptr<QCoreApplication> Application(int& argc, char** argv) override {
    g_qtHandler = qInstallMessageHandler(MessageFilter);
    // First of all: Qt reads the system locale once, at the first use of any locale
    // (a file lookup of QSettings is one), and the application object chooses it.
    auto application = MakeQtApplication(argc, argv);
    // Qt's own settings (the file dialogs' "QtProject.conf") stay with the program's.
    const QString settings = QString::fromStdString(UserConfigDir());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    QApplication::setApplicationName(QStringLiteral("KARVENO"));
    QApplication::setApplicationDisplayName(QStringLiteral("KARVENO"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Without the SVG plugin (libqt6svg6) the windows keep Qt's icon.
    if (!SetProgramWindowIcon(ProgramIconPath()))
      std::fprintf(stderr, "KARVENO: Programmsymbol %s nicht lesbar\n", ProgramIconPath().c_str());
    // Qt's dialogs speak German like the rest of the program, dates and names included;
    // without the catalogue their texts stay English, which is no reason not to start.
    UseGermanLocaleForQt();
    if (!InstallQtGermanTranslations(application.get()))
      std::fprintf(stderr, "KARVENO: Qt-Übersetzungen nicht gefunden in %s\n",
                   QtTranslationsFolder().toLocal8Bit().constData());
    return application;
  }
  bool Offscreen() const override { return QGuiApplication::platformName() == QLatin1String("offscreen"); }
  std::unique_ptr<UiHost> Boxes() override { return std::make_unique<QtUiHost>(); }
  std::function<void()> Beep() override {
    return [] { QApplication::beep(); };
  }
  std::unique_ptr<ProgramHost> MainWindow(AppState& app, const StartInput& in) override {
    return std::make_unique<MainWindowHost>(app, in);
  }
};

}  // namespace
}  // namespace kv

extern "C" __attribute__((visibility("default"))) kv::WindowParts* karveno_window_parts() {
  static kv::QtWindowParts parts;
  return &parts;
}
