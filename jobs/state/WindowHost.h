#pragma once
// What the job side, the engine and the tasks ask of the main window. The Qt window
// implements it; HeadlessWindowHost records the calls for tests and answers as a
// window that nobody looks at would.
#include <string>

namespace kv {

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The run lock: option pages and run actions off, and on again.
  virtual void DisableControls() {}
  virtual void EnableControls() {}
  // The deferred-start timer (Timer1) and the automatic-mode timer (Timer2).
  virtual void SetTimer1(bool enabled, int intervalMs = 100) { (void)enabled; (void)intervalMs; }
  virtual void SetTimer2(bool enabled, int intervalMs = 1000) { (void)enabled; (void)intervalMs; }
  // The tray icon's animation marks the automatic mode.
  virtual bool TrayAnimating() const { return false; }
  virtual void SetTrayAnimating(bool on) { (void)on; }
  // Closes the main window (runs the closing sequence).
  virtual void CloseMainWindow() {}
  // Refreshes what the window shows of the run (status, statistics, current file).
  virtual void RefreshRunDisplay() {}
  // Repaints the copy's progress item and remaining time (RunDisplay's Copy fields)
  // without processing events; the copier calls it at a bounded rate.
  virtual void RefreshCopyProgress() {}
  // Ends the message loop at once (the application is told to terminate).
  virtual void TerminateApplication() {}
  // The tray start's icon timer (Timer3).
  virtual void SetTimer3(bool enabled, int intervalMs = 1000) { (void)enabled; (void)intervalMs; }
  // "/DAU": the reduced window (only the pages "Auftrag", "Protokoll", "Version" and
  // "Historie"; the other pages, panels, menus and actions hidden).
  virtual void ApplyReducedWindow() {}
  // The page shown in the main page control, and showing one (by its tab name).
  virtual std::string ActivePage() const { return {}; }
  virtual void ShowPage(const std::string& page) { (void)page; }
  virtual void FocusJobList() {}
  virtual void SetToolbarsVisible(bool visible) { (void)visible; }
};

// For tests and for code that runs without a window: remembers what was asked.
class HeadlessWindowHost : public WindowHost {
 public:
  void DisableControls() override { ++disableCalls; controlsEnabled = false; }
  void EnableControls() override { ++enableCalls; controlsEnabled = true; }
  void SetTimer1(bool enabled, int intervalMs) override { timer1 = enabled; timer1Interval = intervalMs; }
  void SetTimer2(bool enabled, int intervalMs) override { timer2 = enabled; timer2Interval = intervalMs; }
  bool TrayAnimating() const override { return trayAnimating; }
  void SetTrayAnimating(bool on) override { trayAnimating = on; }
  void CloseMainWindow() override { closeRequested = true; }
  void TerminateApplication() override { terminateRequested = true; }
  void SetTimer3(bool enabled, int intervalMs) override { timer3 = enabled; timer3Interval = intervalMs; }
  std::string ActivePage() const override { return activePage; }
  void ShowPage(const std::string& page) override { activePage = page; }
  void FocusJobList() override { ++focusJobListCalls; }
  void RefreshRunDisplay() override { ++refreshRunDisplayCalls; }
  void RefreshCopyProgress() override { ++refreshCopyProgressCalls; }
  void SetToolbarsVisible(bool visible) override { toolbarsVisible = visible; }
  void ApplyReducedWindow() override { reducedWindow = true; }

  int disableCalls = 0;
  int refreshCopyProgressCalls = 0;
  int enableCalls = 0;
  bool controlsEnabled = true;
  bool timer1 = false;
  int timer1Interval = 0;
  bool timer2 = false;
  int timer2Interval = 0;
  bool trayAnimating = false;
  bool closeRequested = false;
  bool terminateRequested = false;
  bool timer3 = false;
  int timer3Interval = 0;
  bool reducedWindow = false;
  std::string activePage;
  int focusJobListCalls = 0;
  int refreshRunDisplayCalls = 0;
  bool toolbarsVisible = true;
};

}  // namespace kv
