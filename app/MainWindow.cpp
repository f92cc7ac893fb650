// The main window: creation (FormCreate), the first show, the timers and clocks, and
// the window host methods that the job side and the engine call.
#include "app/MainWindow.h"
#include "app/TimedNote.h"

#include "app/CopyProgressItem.h"
#include "app/DataPanel.h"
#include "app/MonitorTestBox.h"
#include "app/SaveConflictBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>

#include "app/LayoutCaptions.h"
#include "app/PdfPanel.h"
#include "app/QtDialogHooks.h"
#include "app/UserGuideTexts.h"
#include "app/VersionPage.h"
#include "app/host/HostSteps.h"
#include "controls/kvlbledt.h"
#include "foundation/FoundationLists.h"
#include "foundation/NumberFormat.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "foundation/WaitWindow.h"
#include "jobs/jobfile/JobListCommands.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/state/StatusReport.h"
#include "jobs/window/PageRules.h"
#include "platform/DateTime.h"
#include "platform/ProgramParts.h"
#include "tasks/programs/ExternPage.h"
#include "tasks/protocol/RunProtocol.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 860;

// Wide enough for the two columns of the form pages, and never larger than the screen's
// free area (a 1024 x 768 screen gets a window it can show whole). The allowance is for
// the frame and title bar the window manager adds. The offscreen platform's screen is a
// stand-in of no real size.
QSize StartSize(const QWidget& window) {
  QSize start(kWindowWidth, kWindowHeight);
  const QScreen* s = window.screen();
  if (s && QGuiApplication::platformName() != QLatin1String("offscreen"))
    start = start.boundedTo(s->availableGeometry().size() - QSize(8, 32));
  return start;
}

}  // namespace

TKARVENOF::TKARVENOF(AppState& app, const StartInput& in, QWidget* parent)
    : QMainWindow(parent), app_(app), services_(&channel_, &ShowTimedNote) {
  setObjectName(QStringLiteral("KARVENOF"));
  setWindowTitle(QStringLiteral("KARVENO"));
  app_.SetHost(this);
  engine_ = std::make_unique<Engine>(app_);
  services_.AttachTo(*engine_);
  externPage_ = std::make_unique<ExternPage>(app_.Pages, *engine_);
  autoMode_ = std::make_unique<AutoMode>(app_, EngineAutoModeHooks(*engine_));
  WireRunEntries(app_, *engine_, *autoMode_);
  // Nobody can answer a dialog on the offscreen platform: the commands see a cancel.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    dialogs_ = std::make_unique<QtDialogHooks>(this);
    app_.SetDialogs(dialogs_.get());
  }

  timer1_.setObjectName(QStringLiteral("Timer1"));
  timer2_.setObjectName(QStringLiteral("Timer2"));
  timer3_.setObjectName(QStringLiteral("Timer3"));
  timer1_.setInterval(100);
  timer2_.setInterval(1000);
  timer3_.setInterval(1000);
  connect(&timer1_, &QTimer::timeout, this, &TKARVENOF::Timer1Timer);
  connect(&timer2_, &QTimer::timeout, this, [this] { autoMode_->Timer2Timer(); });
  connect(&timer3_, &QTimer::timeout, this, &TKARVENOF::Timer3Timer);
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &TKARVENOF::ClockTick);
  memoTimer_.setInterval(500);
  connect(&memoTimer_, &QTimer::timeout, this, [this] {
    RefreshMemos();
    // The data and web steps of the pages and the monitors count errors outside a run.
    PaintErrorCounters();
    if (monitorTest_) monitorTest_->Refresh();
    PaintSaveAction();
    RefreshPlanView();
    if (JobListSignature() != shownJobs_) RefreshJobList();
  });
  listSaveTimer_.setInterval(60000);
  connect(&listSaveTimer_, &QTimer::timeout, this, &TKARVENOF::ListSaveTick);

  if (Status st = channel_.Open(); st) {
    channelNotifier_ = new QSocketNotifier(channel_.Fd(), QSocketNotifier::Read, this);
    connect(channelNotifier_, &QSocketNotifier::activated, this, [this] {
      if (channel_.TakeCloseRequest()) OnCloseRequest();
    });
  } else {
    DebugTrace("Programmkopien: " + st.text);
  }
  qApp->installEventFilter(this);
  FormCreate(in);
}

TKARVENOF::~TKARVENOF() {
  qApp->removeEventFilter(this);
  // The data panel lets go of the data tasks while they still live (they are a member,
  // the panel a child widget that would be deleted after them).
  delete dataPanel_;
  dataPanel_ = nullptr;
  services_.Data().Expand = nullptr;
  services_.Data().ExpandPieces = nullptr;
  FormDestroy();
  UnwireRunView();
  UnwireRunEntries(app_);
  app_.Session.OnWindowCaption = nullptr;
  app_.Session.OnProgressCaption = nullptr;
  app_.Session.OnSaveConflict = nullptr;
  app_.Pages.OnChanged = nullptr;
  if (dialogs_ && &app_.Dialogs() == dialogs_.get()) app_.SetDialogs(nullptr);
  externPage_.reset();
  app_.Session.Model().UnsubscribeAll(changeSubscription_);
  app_.Session.Opt("AktDatei").Unsubscribe(aktDateiSubscription_);
  services_.Detach();
  engine_.reset();
  binder_.reset();
  app_.SetHost(nullptr);
}

void TKARVENOF::FormCreate(const StartInput& in) {
  DebugTrace("KARVENO FormCreate");
  resize(StartSize(*this));
  binder_ = std::make_unique<OptionBinder>(app_.Session.Model(), this);
  changeSubscription_ = app_.Session.Model().SubscribeAll([this](Option&) {
    QueueSaveActionPaint();
    QueueMonitorIdlePaint();
  });
  BuildActions();
  BuildRunView();
  BuildMenus();
  BuildPages();
  BuildSyncPage();
  BuildExternButtons();
  BuildDataPanel();
  WireOptionEvents();
  QueueMonitorIdlePaint();
  app_.Session.OnWindowCaption = [this](const std::string& c) { setWindowTitle(Q(c)); };
  app_.Session.OnProgressCaption = [this](const std::string& c) { kopieren_->SetCaption(c); };
  app_.Session.OnSaveConflict = [this](const std::string& file, const std::vector<std::string>& what) {
    return AskSaveConflict(this, file, what);
  };
  app_.Pages.OnChanged = [this](const std::string& field) { PaintDisplay(field); };

  // The option pages' rules hold for every change, a job load and the switches included.
  // Both sets are attached once per AppState.
  if (!app_.PageRulesAttached) AttachProtocolOptionRules(app_.Session);
  AttachPageRules(app_);
  externPage_->Wire();
  startResult_ = FormNew(app_, in);
  if (startResult_.twoArgumentForm) ShowPage("Auswahl");

  // The version facts; the command line in them shows no password.
  ProgramVersionInfo(&progInfo, true);
  if (QPlainTextEdit* v = Memo("VersionInfo")) v->setPlainText(Q(VersionPageText(progInfo)));
  app_.Session.RunStartTime = Now();
  for (const PageDisplayField& f : DisplayFields()) PaintDisplay(f.name);
  PaintErrorCounters();
  for (const char* f : {"Panel1", "Auftragsauswahl", "Auftrag2", "doitFile.Label", "doitByte.Label", "copyByte.Label"})
    PaintDisplay(f);
  RefreshJobList();
  RefreshMemos();
  PaintLock();
  memoTimer_.start();
  listSaveTimer_.start();
}

QPlainTextEdit* TKARVENOF::Memo(const std::string& name) const {
  auto it = memos_.find(name);
  return it == memos_.end() ? nullptr : it->second;
}

QWidget* TKARVENOF::Page(const std::string& name) const {
  auto it = pages_.find(name);
  return it == pages_.end() ? nullptr : it->second;
}

TkvTextEdit* TKARVENOF::DisplayField(const std::string& name) const {
  auto it = displays_.find(name);
  return it == displays_.end() ? nullptr : it->second;
}

QAction* TKARVENOF::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TKARVENOF::RefreshMemos() {
  for (auto& [name, memo] : memos_) {
    const StringList* list = nullptr;
    if (name == "dxMemoAll") list = &app_.Log.dxMemoAll;
    else if (name == "dxMemoErr") list = &app_.Log.dxMemoErr;
    else if (name == "dxMemoDir") list = &app_.Log.dxMemoDir;
    else if (name == "dxMemoFile") list = &app_.Log.dxMemoFile;
    else if (name == "dxMemoExt") list = &app_.Log.dxMemoExt;
    else if (name == "dxMemoHtml") list = &app_.Log.dxMemoHtml;
    else if (name == "dxMemoSql") list = &app_.Log.dxMemoSql;
    else if (name == "dxMemoMonitor") list = &app_.Log.dxMemoMonitor;
    else if (name == "dxMemoSystem") list = &app_.Log.dxMemoSystem;
    if (!list) continue;
    int& shown = memoCounts_[name];
    if (list->Count() < shown || shown == 0) {
      memo->clear();
      shown = 0;
    }
    for (int i = shown; i < list->Count(); ++i) memo->appendPlainText(Q((*list)[i]));
    shown = list->Count();
  }
}

void TKARVENOF::StartInTray() {
  // On a desktop without a tray the icon would never appear and the program would run
  // unseen: the window is shown instead (the offscreen platform shows nothing anyway).
  if (QGuiApplication::platformName() != QLatin1String("offscreen") && !QSystemTrayIcon::isSystemTrayAvailable()) {
    if (app_.Notice)
      app_.Notice("Kein Infobereich (System Tray) auf diesem Desktop: /tray zeigt stattdessen das Fenster.");
    show();
    return;
  }
  SetTimer3(true, 1000);
  RunFirstShow();
}

FirstShowOutcome TKARVENOF::RunFirstShow() {
  FirstShowWindow w;
  w.beforeSwitches = [this] {
    ShowUserDocuments();
    clock_.start();
    binder_->RefreshAll();
  };
  w.afterSwitches = [this] { ShowHistoryPage(ProgramDocumentPath(ExtractFileName(GetHtmFileName()))); };
  w.finish = [this] { resize(StartSize(*this)); };
  const FirstShowOutcome outcome = FormShow2(app_, w);
  // The other copy works on the job file: this one never writes or deletes it.
  if (outcome == FirstShowOutcome::CheckRefused) checkRefused_ = true;
  binder_->RefreshAll();
  RefreshJobList();
  RefreshMemos();
  if (outcome == FirstShowOutcome::CheckRefused && QGuiApplication::platformName() == QLatin1String("offscreen")) {
    // Nobody could see or close a window on a server: end at once, touching nothing.
    ReportCheckRefused(app_);
    CloseMainWindow();
  }
  return outcome;
}

void TKARVENOF::ShowUserDocuments() {
  if (QPlainTextEdit* m = Memo("Nutzunginfo")) m->setPlainText(Q(UsageNotesText()));
  if (QPlainTextEdit* m = Memo("Benutzerinfo")) m->setPlainText(Q(ShortGuideText()));
  if (!pdfPanel_) return;
  const std::string manual = ProgramDocumentPath("karveno.pdf");
  std::string error;
  if (ShowPdf(manual, *pdfPanel_, error)) {
    manualFile_ = manual;
    return;
  }
  manualFile_.clear();
  DebugTrace("ShowPdf : " + error);
  pdfPanel_->ShowNote("Das Handbuch kann nicht angezeigt werden:\n" + error +
                      "\n\nDas Handbuch \u201Ekarveno.pdf\u201C wird mit dem Programm gebaut und liegt neben ihm,\n"
                      "in einer Installation in share/doc/karveno.\n"
                      "Die Kurzanleitung steht auf dem Reiter \u201EKurzanleitung\u201C, "
                      "alle Schalter zeigt \u201Ekarveno --help\u201C.");
}

void TKARVENOF::FormShow() {
  GuardedFirstShow(
      app_, [this] { RunFirstShow(); },
      [this] {
        ShowPage(kLogPage);
        PageControlLogbuch->setCurrentIndex(1);
      });
}

void TKARVENOF::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (app_.Session.FirstTime && !closing_) FormShow();
}

void TKARVENOF::Timer1Timer() {
  kv::Timer1Timer(app_);
  RefreshMemos();
  RefreshJobList();
}

void TKARVENOF::Timer3Timer() {
  SetTimer3(false, 1000);
  ActivateTray(true);
}

void TKARVENOF::ClockTick() {
  kv::ClockTick(*autoMode_, lastMinute_);
  // A long copy of one file refreshes nothing else for a while.
  PaintRunTime();
}

void TKARVENOF::ListSaveTick() { kv::ListSaveTick(); }

void TKARVENOF::OnCloseRequest() {
  // Another copy asks this one to close: halt what runs, then close.
  DebugTrace("Programmkopie: Beenden angefordert");
  engine_->A_HaltExecute();
  CloseMainWindow();
}

// ---- WindowHost ----

void TKARVENOF::DisableControls() { PaintLock(); }

void TKARVENOF::EnableControls() { PaintLock(); }

void TKARVENOF::PaintLock() {
  const RunLockState& lock = app_.Lock;
  auto enable = [this](const char* name, bool on) {
    if (QAction* a = Action(name)) a->setEnabled(on);
  };
  enable("A_Start", app_.A_Start.Enabled && lock.HideRun);
  enable("A_Beenden", app_.A_Beenden.Enabled);
  enable("A_TIMER", app_.A_TIMER.Enabled);
  // Halt only while there is something to halt: a run, or the automatic mode waiting.
  const bool running = (app_.A_Halt.Enabled && (lock.Locked || app_.Session.RunActive)) || app_.AutomatikActive;
  enable("A_Halt", lock.ShowRun && running);
  enable("SelectStart", lock.SelectStart && lock.HideRun);
  enable("ChangeEinheit", lock.ChangeEinheit);
  for (QAction* a : hideRun_) a->setEnabled(lock.HideRun);
  for (QWidget* w : hideRunWidgets_) w->setEnabled(lock.HideRun);
  PaintSaveAction();
  if (auftrag1_) auftrag1_->setEnabled(lock.Auftrag1);
  if (editJob_) editJob_->setEnabled(lock.EditJob);
  if (jobList_) jobList_->setEnabled(app_.Session.Opt("JobList").Enabled());
  if (folderList_) folderList_->setEnabled(!lock.Locked);
  if (editExcludeDir_) editExcludeDir_->setEnabled(!lock.Locked);
  if (jobSelector_) jobSelector_->setEnabled(lock.HideRun);
}

void TKARVENOF::PaintSaveAction() {
  savePaintQueued_ = false;
  if (QAction* a = Action("A_Sichern")) a->setEnabled(app_.Lock.HideRun && app_.Session.SaveActionEnabled);
}

void TKARVENOF::QueueSaveActionPaint() {
  // The change handler that marks the job runs among the option's subscribers: paint
  // once they all ran.
  if (savePaintQueued_) return;
  savePaintQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { PaintSaveAction(); }, Qt::QueuedConnection);
}

void TKARVENOF::SetTimer1(bool enabled, int intervalMs) { SwitchTimer(timer1_, enabled, intervalMs); }

void TKARVENOF::SetTimer2(bool enabled, int intervalMs) { SwitchTimer(timer2_, enabled, intervalMs); }

void TKARVENOF::SetTimer3(bool enabled, int intervalMs) { SwitchTimer(timer3_, enabled, intervalMs); }

void TKARVENOF::SetTrayAnimating(bool on) {
  trayAnimating_ = on;
  // The automatic mode starts or stops with it: "Halt" follows.
  PaintLock();
}

void TKARVENOF::CloseMainWindow() {
  QTimer::singleShot(0, this, [this] { close(); });
}

void TKARVENOF::RefreshRunDisplay() {
  RefreshMemos();
  // What the run works on besides the options AktPfad, AktZiel and AktDatei.
  const RunDisplay& d = engine_->Shown();
  if (app_.Session.RunActive) {
    const std::pair<const char*, const std::string*> current[] = {
        {"AktArchiv", &d.AktArchiv}, {"AktArchiv2", &d.AktArchiv2}, {"AktVersion", &d.AktVersion}};
    for (const auto& [name, text] : current)
      if (TkvTextEdit* f = DisplayField(name)) f->SetText(Q(*text));
  }
  const std::pair<const char*, std::int64_t> rates[] = {
      {"doitFile", d.doitFile}, {"doitByte", d.doitByte}, {"copyByte", d.copyByte}};
  for (const auto& [name, value] : rates)
    if (TkvTextEdit* f = DisplayField(name)) f->SetText(Q(FormatThousands(value)));
  PaintErrorCounters();
  PaintRunStatus();
  PaintRunTime();
  // The bar also shows the HTML part's downloads.
  RefreshCopyProgress();
}

void TKARVENOF::PaintErrorCounters() {
  const std::pair<const char*, std::string> counters[] = {
      {"ErrorCount", FormatThousands(app_.ErrorCount)},
      {"ErrorSize", FormatCurrWidth(0, 3, app_.ErrorSize)},
      {"ErrorCountAll", FormatThousands(app_.ErrorCountAll)},
      {"ErrorExtern", FormatThousands(app_.ErrorExtern)},
      {"ErrorHtml", FormatThousands(app_.ErrorHtml)},
      {"ErrorSql", FormatThousands(app_.ErrorSql)},
  };
  for (const auto& [name, text] : counters) {
    TkvTextEdit* f = DisplayField(name);
    if (!f || f->Text() == Q(text)) continue;
    f->setAlignment(Qt::AlignRight);
    f->SetText(Q(text));
  }
}

void TKARVENOF::TerminateApplication() { CloseMainWindow(); }

void TKARVENOF::ApplyReducedWindow() {
  ShowPage("Auftrag");
  for (int i = 0; i < PageControl1->count(); ++i) {
    const QString name = PageControl1->tabText(i);
    const bool keep = name == QLatin1String("Auftrag") || name == QLatin1String(kLogPage) ||
                      name == QLatin1String(kVersionPage) || name == QLatin1String("Historie");
    PageControl1->setTabVisible(i, keep);
  }
  if (PageControlLogbuch) PageControlLogbuch->setCurrentIndex(0);
  if (QAction* a = Action("A_Beenden")) a->setVisible(false);
}

std::string TKARVENOF::ActivePage() const {
  return PageControl1 ? PageControl1->tabText(PageControl1->currentIndex()).toStdString() : std::string();
}

void TKARVENOF::ShowPage(const std::string& page) {
  for (int i = 0; i < PageControl1->count(); ++i)
    if (PageControl1->tabText(i).toStdString() == page) PageControl1->setCurrentIndex(i);
}

void TKARVENOF::FocusJobList() {
  if (jobList_) jobList_->setFocus();
}

void TKARVENOF::SetToolbarsVisible(bool visible) {
  for (QToolBar* t : toolbars_) t->setVisible(visible);
}

}  // namespace kv
