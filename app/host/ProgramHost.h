#pragma once
// What the program entry composes a start from. A host is what runs the start once the
// application object exists: the main window, or the window-less host of a
// command-line run. The window's parts live in a module of their own
// ("karveno-window.so" beside the program), loaded only when a window is needed, so
// that a command-line run never loads Qt Gui or Qt Widgets.
#include <QCoreApplication>
#include <functional>
#include <memory>
#include <string>

#include "foundation/UiHost.h"
#include "jobs/lifecycle/ProgramStart.h"
#include "jobs/state/AppState.h"
#include "platform/Result.h"

namespace kv {

class ProgramHost {
 public:
  virtual ~ProgramHost() = default;
  // FormNew's result (the host ran it while it was made).
  virtual const FormNewResult& StartResult() const = 0;
  // The tray start, and the normal start (the first show).
  virtual void StartInTray() = 0;
  virtual void Show() = 0;
};

// What the window module makes for the program entry.
class WindowParts {
 public:
  virtual ~WindowParts() = default;
  // The application object with the program's names, on Qt's offscreen platform when
  // QT_QPA_PLATFORM says so.
  virtual std::unique_ptr<QCoreApplication> Application(int& argc, char** argv) = 0;
  // True on the offscreen platform: nobody sees the window or answers a box.
  virtual bool Offscreen() const = 0;
  // The message boxes and the run-time dialog; the beep.
  virtual std::unique_ptr<UiHost> Boxes() = 0;
  virtual std::function<void()> Beep() = 0;
  // The main window; it runs FormCreate (FormNew included) while it is made.
  virtual std::unique_ptr<ProgramHost> MainWindow(AppState& app, const StartInput& in) = 0;
};

// The entry of the window module (extern "C", looked up by name).
inline constexpr const char* kWindowPartsEntry = "karveno_window_parts";
using WindowPartsEntry = WindowParts* (*)();

// The file name of the window module, beside the program.
inline constexpr const char* kWindowModuleName = "karveno-window.so";
// Loads the window module from the program's folder (never from a search path) and
// answers its parts; they live as long as the process.
Result<WindowParts*> LoadWindowParts();

}  // namespace kv
