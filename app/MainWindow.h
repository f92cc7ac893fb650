#pragma once
// The main window TKARVENOF: the job list, the option pages built from the option
// catalogue, the log book, the run actions, the tray icon and the timers. It is the
// window host of the job side and the engine, and it drives the start: FormCreate
// (FormNew), the first show (FormShow2), the deferred start on Timer1 and the close.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "app/AppRunServices.h"
#include "app/OptionBinder.h"
#include "engine/Runner.h"
#include "jobs/AppState.h"
#include "jobs/AutoMode.h"
#include "jobs/FirstShow.h"
#include "jobs/InstanceChannel.h"
#include "jobs/ProgramStart.h"

class QAction;
class QListWidget;
class QPlainTextEdit;
class QSocketNotifier;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QLineEdit;

namespace kv {

class TKARVENOF : public QMainWindow, public WindowHost {
  Q_OBJECT

 public:
  // Creates the window and runs FormCreate (FormNew included).
  TKARVENOF(AppState& app, const StartInput& in, QWidget* parent = nullptr);
  ~TKARVENOF() override;

  const FormNewResult& StartResult() const { return startResult_; }
  // The tray start: the window stays hidden, Timer3 shows the tray icon, the first
  // show's work runs at once.
  void StartInTray();
  // The first show's work (FormShow2 with the window's parts); the result of the last call.
  FirstShowOutcome RunFirstShow();
  AppState& App() { return app_; }
  Engine& RunEngine() { return *engine_; }
  OptionBinder& Binder() { return *binder_; }
  QTabWidget* Pages() const { return PageControl1; }
  QPlainTextEdit* Memo(const std::string& name) const;
  // "/check" found the job file held by another copy.
  bool CheckRefused() const { return checkRefused_; }
  // The page that shows a catalogue page ("Auftrag", "Einstellung", ...), or null.
  QWidget* Page(const std::string& name) const;

  // ---- WindowHost ----
  void DisableControls() override;
  void EnableControls() override;
  void SetTimer1(bool enabled, int intervalMs) override;
  void SetTimer2(bool enabled, int intervalMs) override;
  void SetTimer3(bool enabled, int intervalMs) override;
  bool TrayAnimating() const override { return trayAnimating_; }
  void SetTrayAnimating(bool on) override;
  void CloseMainWindow() override;
  void RefreshRunDisplay() override;
  void TerminateApplication() override;
  void ApplyReducedWindow() override;
  std::string ActivePage() const override;
  void ShowPage(const std::string& page) override;
  void FocusJobList() override;
  void SetToolbarsVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate(const StartInput& in);
  void BuildActions();
  void BuildPages();
  QWidget* BuildJobPanel();
  QWidget* BuildLogPages();
  void FormShow();
  void Timer1Timer();
  void Timer3Timer();
  void ClockTick();
  void RefreshMemos();
  void RefreshJobList();
  void OnJobClicked(int row);
  void OnCloseRequest();
  void ActivateTray(bool on);
  void FormClose();

  AppState& app_;
  std::unique_ptr<OptionBinder> binder_;
  InstanceChannel channel_;
  AppRunServices services_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<AutoMode> autoMode_;
  FormNewResult startResult_;

  QTimer timer1_, timer2_, timer3_, clock_, memoTimer_;
  QSocketNotifier* channelNotifier_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  bool trayAnimating_ = false;
  QTabWidget* PageControl1 = nullptr;
  QTabWidget* PageControlLogbuch = nullptr;
  QListWidget* jobList_ = nullptr;
  QLineEdit* editJob_ = nullptr;
  std::map<std::string, QPlainTextEdit*> memos_;
  std::map<std::string, int> memoCounts_;
  std::map<std::string, QWidget*> pages_;
  std::map<std::string, QAction*> actions_;
  std::vector<QToolBar*> toolbars_;
  int lastMinute_ = -1;
  bool fillingJobs_ = false;
  bool checkRefused_ = false;
  bool closing_ = false;
};

}  // namespace kv
