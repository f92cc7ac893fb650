#pragma once
// The main window TKARVENOF: the job list, the option pages built from the option
// catalogue with their labelled editors, the log book, the run actions, the tray icon
// and the timers. It is the window host of the job side and the engine, and it drives
// the start: FormCreate (FormNew), the first show (FormShow2), the deferred start on
// Timer1, and the close: FormCloseQuery, FormClose, FormDestroy.
#include <cstdint>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/HtmlBrowserView.h"
#include "app/OptionBinder.h"
#include "app/StatusLineLabel.h"
#include "app/host/AppRunServices.h"
#include "app/host/LinkCommands.h"
#include "engine/Engine.h"
#include "foundation/DateUtils.h"
#include "jobs/state/AppState.h"
#include "jobs/auto/AutoMode.h"
#include "jobs/lifecycle/FirstShow.h"
#include "jobs/lifecycle/InstanceChannel.h"
#include "jobs/lifecycle/ProgramStart.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSocketNotifier;
class QSystemTrayIcon;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;

namespace kv {

// The captions of the pages the window finds by name: the log book and the version page.
inline constexpr const char* kLogPage = "Protokoll";
inline constexpr const char* kVersionPage = "Version";

class CopyProgressItem;
class MonitorTestBox;
class DialogHooks;
class SyncPage;
class ExternPage;
class OptionPageLayout;
class PdfPanel;
struct FormGroup;
struct PageDisplayField;
struct ListButton;
struct PageForm;
class TkvButtonEdit;
class TkvTextEdit;

class TKARVENOF : public QMainWindow, public WindowHost
{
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
  AutoMode& Automatic() { return *autoMode_; }
  OptionBinder& Binder() { return *binder_; }
  QTabWidget* Pages() const { return PageControl1; }
  QPlainTextEdit* Memo(const std::string& name) const;
  // "/check" found the job file held by another copy.
  bool CheckRefused() const { return checkRefused_; }
  // The page that shows a catalogue page ("Auftrag", "Einstellung", ...), or null.
  QWidget* Page(const std::string& name) const;
  // The tabs of the page "Version", in their order: the version listing, the usage
  // notes, the short guide and the manual.
  enum class VersionTab { Version, UsageNotes, ShortGuide, Manual };
  void ShowVersionTab(VersionTab tab);
  QTabWidget* VersionPages() const { return versionPages_; }
  // The panel BenutzerPDF that shows the manual.
  PdfPanel* ManualPanel() const { return pdfPanel_; }
  // The manual the first show opened; empty when none could be shown (the panel then
  // says why).
  const std::string& ManualFile() const { return manualFile_; }
  // The page "Historie" with the page file (the program's ".HTM" file, which the first
  // show passes when it is there); nothing when the file is missing.
  void ShowHistoryPage(const std::string& file);
  // A read-only field of the pages (AktArchiv, SuchPfad2, doitFile, ...), or null.
  TkvTextEdit* DisplayField(const std::string& name) const;
  QAction* Action(const std::string& name) const;
  QListWidget* JobListWidget() const { return jobList_; }
  QListWidget* FolderListWidget() const { return folderList_; }
  QTreeWidget* PlanViewWidget() const { return planView_; }
  QLabel* PlanStateLabel() const { return planState_; }
  TkvTextEdit* EditJobWidget() const { return editJob_; }
  QLabel* ModePanel() const { return panel1_; }
  QComboBox* JobSelector() const { return jobSelector_; }
  // The tool bar's progress item, the status bar's remaining time and the page "Sync".
  CopyProgressItem* ProgressItem() const { return kopieren_; }
  QLabel* Status1() const { return status1_; }
  // The run time and the last run's summary in the status bar.
  QLabel* RunTimeLabel() const { return runTime_; }
  StatusLineLabel* RunSummaryLabel() const { return runSummary_; }
  QLabel* RunStatusImage() const { return statusImage_; }
  SyncPage* SyncTab() const { return syncPage_; }
  // The folder monitors' test box on page "Monitor".
  MonitorTestBox* MonitorTest() const { return monitorTest_; }
  // Fills the job list, the folder list and EditJob from the session.
  void RefreshJobList();

  // ---- life cycle ----
  // The tray icon (RxTray) is active: the window is hidden in the tray.
  bool TrayActive() const { return trayActive_; }
  void A_AnzeigenExecute();
  void A_AnzeigenHaltExecute();
  void A_AnzHaltEndeExecute();
  // Prepares the closing (shows the window, halts); always allows it.
  bool FormCloseQuery();
  // The close sequence: restart launcher, leave the tray, report, stop timers and
  // clocks, disconnect, save, delete an empty or temporary job file.
  void FormClose();
  // Frees the folder monitors (the automatic mode).
  void FormDestroy();
  // The Tag of A_Link: 0 the shortcut dialog; 1, 2, 3 the restart launcher on the
  // desktop, in the user's or the system's autostart folder.
  int A_LinkTag = 0;
  void A_LinkExecute();
  // The keys of the window (Ctrl+S, Esc, F2, F3, F4) with the focused widget; true when
  // the key was used.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers, QWidget* focused);
  void B_SystemInfoPropertiesButtonClick();
  void ExplorerAuftragsOrdnerClick();
  // The button "Test E-Mail senden": the protocol mail with the log book as it is.
  void MailSendenClick();

  // Dialogs of the window that tests answer: the shortcut dialog (false: cancelled) and
  // the seconds calculator of F2.
  std::function<bool(LinkChoices&)> LinkDialog;
  std::function<bool(DhmsParts&)> SecondsDialog;
  std::function<bool(const std::string&)> SetClipboardText;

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
  void RefreshCopyProgress() override;
  void TerminateApplication() override;
  void ApplyReducedWindow() override;
  std::string ActivePage() const override;
  void ShowPage(const std::string& page) override;
  void FocusJobList() override;
  void SetToolbarsVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const StartInput& in);
  void BuildActions();
  void BuildMenus();
  void BuildPages();
  // The page as its form lays it out (app/forms/); the options of the page the form
  // does not name are added in catalogue order after it.
  QWidget* BuildForm(const PageForm& form, const std::vector<Option*>& pageOptions);
  QWidget* BuildFormGroup(const FormGroup& group, const std::string& page);
  // The editor of a control of a form (an option or a display field), or null.
  using EditorMaker = std::function<QWidget*(const std::string& name, QWidget* parent)>;
  QWidget* BuildFormGrid(const FormGroup& group, QWidget* frame, const EditorMaker& editorOf);
  // A command button a form names with "@" (FormWindowWidget), or null.
  QWidget* FormCommandButton(const std::string& name, QWidget* parent);
  QWidget* BuildJobPanel();
  QPushButton* MakeListButton(const ListButton& b, const QString& name, QWidget* parent);
  // The progress item and Status1 (MainWindowSync.cpp), the page "Sync" after "Extern".
  void BuildCopyProgress();
  // The pass mode, run time and run summary in the tool bar and the status bar
  // (MainWindowRunView.cpp).
  void BuildRunView();
  void UnwireRunView();
  void PaintRunStatus();
  void PaintRunTime();
  void OnRunEnded(const AppState::RunSummary& summary);
  // A run began: the previous run's outcome goes from the status bar.
  void OnRunShownStarting();
  void MarkProtocolTab(long long errors);
  // Before the user's closing drops unsaved changes: true to close (saved or dropped).
  bool ConfirmDropChanges();
  bool ClosingSaveAnswered();
  // Before the automatic mode reads the job file: false when the user keeps it off.
  bool TakeChangesBeforeAutomatic();
  void BuildSyncPage();
  void AktDateiChange();
  QWidget* BuildFolderPanel();
  QWidget* BuildLogPages();
  // The page "Version" with its tabs (VersionTab).
  QWidget* BuildVersionPages();
  // The first show's texts and documents: the usage memos and the manual in its panel.
  void ShowUserDocuments();
  // The page "Html": the buttons of the query, download and export and the browser.
  QWidget* BuildHtmlPanel();
  // A step of the web part as a button of its group on the page "Html".
  QPushButton* HtmlStepButton(const std::string& name, QWidget* parent);
  // The plan of the automatic mode (TimeView) on "Planung", and what it says.
  QWidget* BuildPlanView();
  void RefreshPlanView();
  // A monitor that would never start its job says so (MainWindowMonitorNotes.cpp):
  // beside its switch on "Monitor", after the user's save in the test memo and the
  // status line, and in the status line when the automatic mode plans such a monitor.
  void PaintMonitorIdle();
  void QueueMonitorIdlePaint();
  void ReportIdleMonitorAfterSave();
  void ReportIdleMonitorsOfPlan();
  void ShowStatusNote(const QString& note);
  TkvTextEdit* AddDisplayField(const PageDisplayField& field, QWidget* parent);
  // The error counters of the run in their fields on "Auftrag".
  void PaintErrorCounters();
  // The Extern page's edits get their buttons: choose, variable menu, run or show.
  void BuildExternButtons();
  void WireOptionEvents();
  void FormShow();
  void Timer1Timer();
  void Timer3Timer();
  void ClockTick();
  void ListSaveTick();
  void RefreshMemos();
  void PaintDisplay(const std::string& field);
  void PaintLock();
  // "Speichern" is enabled while the job has unsaved changes and no run locks the window.
  void PaintSaveAction();
  void QueueSaveActionPaint();
  void OnJobClicked(int row);
  void OnCloseRequest();
  void ActivateTray(bool on);
  void RunListCommand(Status (*command)(AppState&));
  void OnOptionClick(Option& o);
  // The data page's buttons, statement editor and result grid (below its options).
  void BuildDataPanel();
  void OnOptionButton(Option& o, int index);
  void OnOptionContext(Option& o);
  void ShowSettingsPage(const std::string& item);
  bool RunLinkDialog(LinkChoices& choices);
  bool RunSecondsDialog(DhmsParts& parts);
  std::string JobListSignature() const;

  AppState& app_;
  std::unique_ptr<OptionBinder> binder_;
  std::unique_ptr<DialogHooks> dialogs_;
  InstanceChannel channel_;
  AppRunServices services_;
  // Declared after the services so that it is destroyed first; its widget belongs to
  // the page.
  std::unique_ptr<HtmlBrowserView> htmlBrowser_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ExternPage> externPage_;
  std::unique_ptr<AutoMode> autoMode_;
  FormNewResult startResult_;

  QTimer timer1_, timer2_, timer3_, clock_, memoTimer_, listSaveTimer_;
  QSocketNotifier* channelNotifier_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  bool trayActive_ = false;
  bool trayAnimating_ = false;
  QTabWidget* PageControl1 = nullptr;
  QTabWidget* PageControlLogbuch = nullptr;
  QListWidget* jobList_ = nullptr;
  QListWidget* folderList_ = nullptr;
  QTreeWidget* planView_ = nullptr;
  QLabel* planState_ = nullptr;
  std::string shownPlan_;
  // The note beside the monitor's switch as the page has it, and what the status line
  // last said of the plan's monitors that cannot start their jobs.
  QLabel* monitorNote_ = nullptr;
  QString monitorNoteText_;
  bool monitorPaintQueued_ = false;
  QString shownIdleMonitors_;
  // The note of the last save that found the job's monitor idle, and that job (-1: none).
  QString idleSaveNote_;
  int idleSaveNoteJob_ = -1;
  TkvTextEdit* editJob_ = nullptr;
  TkvButtonEdit* editExcludeDir_ = nullptr;
  QLabel* panel1_ = nullptr;
  QLabel* auftrag2_ = nullptr;
  QComboBox* jobSelector_ = nullptr;
  CopyProgressItem* kopieren_ = nullptr;
  QLabel* status1_ = nullptr;
  QLabel* statusImage_ = nullptr;
  StatusLineLabel* runSummary_ = nullptr;
  QLabel* runTime_ = nullptr;
  std::optional<PassMode> shownStatusMode_;  // none: the next status is painted
  // How the last run ended: the tick only for a good one, else the error image, or the
  // warning image for a run that was halted.
  enum class RunOutcome { Good, Failed, Halted };
  RunOutcome lastRun_ = RunOutcome::Good;
  // The progress item's bytes belong to an earlier file than the one it names (no copy
  // event came since the name changed): CopyCnt when the name changed.
  bool bytesStale_ = false;
  std::int64_t bytesAtPrefix_ = 0;
  std::function<void(const AppState::RunSummary&)> previousRunEnded_;
  SyncPage* syncPage_ = nullptr;
  MonitorTestBox* monitorTest_ = nullptr;
  std::string progressPrefix_;
  SubscriptionId aktDateiSubscription_ = 0;
  QMenu* auftrag1_ = nullptr;
  std::map<std::string, QPlainTextEdit*> memos_;
  std::map<std::string, int> memoCounts_;
  std::map<std::string, QWidget*> pages_;
  QTabWidget* versionPages_ = nullptr;
  PdfPanel* pdfPanel_ = nullptr;
  std::string manualFile_;
  QTextBrowser* historyView_ = nullptr;
  class DataPanel* dataPanel_ = nullptr;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, TkvTextEdit*> displays_;
  // The actions of the toolbar group HideRun (off during a run) besides the run actions.
  std::vector<QAction*> hideRun_;
  std::vector<QWidget*> hideRunWidgets_;
  std::vector<QToolBar*> toolbars_;
  std::string shownJobs_;
  int lastMinute_ = -1;
  bool fillingJobs_ = false;
  bool savePaintQueued_ = false;
  SubscriptionId changeSubscription_ = 0;
  bool checkRefused_ = false;
  bool closing_ = false;
  bool destroyed_ = false;
};

}  // namespace kv
