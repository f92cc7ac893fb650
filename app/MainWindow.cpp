#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>

#include "foundation/DateUtils.h"
#include "foundation/FoundationLists.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "jobs/FirstShow.h"
#include "jobs/JobFileCommands.h"
#include "jobs/JobListCommands.h"
#include "jobs/OptionCatalog.h"
#include "jobs/OptionString.h"
#include "jobs/PageRules.h"
#include "jobs/ProgramClose.h"
#include "platform/DateTime.h"

namespace kv {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The catalogue page of an option: the part before " / ", and the sub-page after it.
std::pair<std::string, std::string> SplitPage(const std::string& page) {
  const std::size_t sep = page.find(" / ");
  if (sep == std::string::npos) return {page, {}};
  return {page.substr(0, sep), page.substr(sep + 3)};
}

struct MemoPage {
  const char* name;
  const char* caption;
  StringList LogBook::*list;
};

constexpr MemoPage kMemoPages[] = {
    {"dxMemoAll", "  Zusammenfassung", &LogBook::dxMemoAll}, {"dxMemoErr", "Fehler", &LogBook::dxMemoErr},
    {"dxMemoDir", "Ordner", &LogBook::dxMemoDir},            {"dxMemoFile", "Dateien", &LogBook::dxMemoFile},
    {"dxMemoExt", "Extern", &LogBook::dxMemoExt},            {"dxMemoHtml", "Html", &LogBook::dxMemoHtml},
    {"dxMemoSql", "SQL", &LogBook::dxMemoSql},               {"dxMemoMonitor", "Monitor", &LogBook::dxMemoMonitor},
    {"dxMemoSystem", "System", &LogBook::dxMemoSystem},
};

constexpr const char* kLogPage = "Protokoll";
constexpr const char* kVersionPage = "Version";

}  // namespace

TKARVENOF::TKARVENOF(AppState& app, const StartInput& in, QWidget* parent)
    : QMainWindow(parent), app_(app), services_(app, &channel_) {
  setObjectName(QStringLiteral("KARVENOF"));
  setWindowTitle(QStringLiteral("KARVENO"));
  app_.SetHost(this);
  engine_ = std::make_unique<Engine>(app_, &services_);
  services_.AttachTo(*engine_);
  autoMode_ = std::make_unique<AutoMode>(app_);
  engine_->OnStopMonitors = [this] { autoMode_->Halt(); };
  app_.StartRun = [this] { engine_->A_StartExecute(); };
  app_.HaltRun = [this] { engine_->A_HaltExecute(); };
  app_.CloseAll = [this] { engine_->A_CloseAllExecute(); };
  app_.EnterAutomatic = [this] { autoMode_->A_TIMERExecute(); };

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
  connect(&memoTimer_, &QTimer::timeout, this, &TKARVENOF::RefreshMemos);

  if (Status st = channel_.Open(); st) {
    channelNotifier_ = new QSocketNotifier(channel_.Fd(), QSocketNotifier::Read, this);
    connect(channelNotifier_, &QSocketNotifier::activated, this, [this] {
      if (channel_.TakeCloseRequest()) OnCloseRequest();
    });
  } else {
    DebugTrace("Programmkopien: " + st.text);
  }
  FormCreate(in);
}

TKARVENOF::~TKARVENOF() {
  app_.StartRun = nullptr;
  app_.HaltRun = nullptr;
  app_.CloseAll = nullptr;
  app_.EnterAutomatic = nullptr;
  app_.Session.OnWindowCaption = nullptr;
  app_.Session.OnProgressCaption = nullptr;
  autoMode_.reset();
  engine_.reset();
  app_.SetHost(nullptr);
}

void TKARVENOF::FormCreate(const StartInput& in) {
  DebugTrace("KARVENO FormCreate");
  (void)LoadSslLibraries();
  resize(800, 600);
  binder_ = std::make_unique<OptionBinder>(app_.Session.Model(), this);
  BuildActions();
  BuildPages();
  app_.Session.OnWindowCaption = [this](const std::string& c) { setWindowTitle(Q(c)); };
  app_.Session.OnProgressCaption = [this](const std::string& c) { statusBar()->showMessage(Q(c)); };

  // The option pages' rules hold for every change, a job load and the switches included.
  AttachPageRules(app_);
  startResult_ = FormNew(app_, in);
  if (startResult_.twoArgumentForm) ShowPage("Auswahl");

  // The version listing; the command line in it shows no password.
  ProgramVersionInfo(&progInfo, true);
  std::string text;
  for (int i = 0; i < progInfo.Count(); ++i) text += progInfo[i] + "\n";
  for (char& c : text)
    if (c == '=') c = '\t';
  if (QPlainTextEdit* v = Memo("VersionInfo")) v->setPlainText(Q(MaskPasswordSwitches(text, " ,\t\r\n")));
  app_.Session.RunStartTime = Now();
  RefreshJobList();
  RefreshMemos();
  memoTimer_.start();
}

void TKARVENOF::BuildActions() {
  QToolBar* bar = addToolBar(QStringLiteral("Ausführen"));
  bar->setObjectName(QStringLiteral("ToolbarRun"));
  toolbars_.push_back(bar);
  auto add = [&](const char* name, const char* caption, auto handler) {
    QAction* a = bar->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    connect(a, &QAction::triggered, this, handler);
    actions_[name] = a;
    return a;
  };
  add("A_Start", "Sta&rt", [this] { engine_->A_StartExecute(); });
  add("A_Halt", "&Halt", [this] { engine_->A_HaltExecute(); });
  add("A_TIMER", "Au&tomatik", [this] { autoMode_->A_TIMERExecute(); });
  add("A_Sichern", "&Speichern", [this] { A_SichernExecute(app_); });
  add("A_Beenden", "&Beenden", [this] { engine_->A_BeendenExecute(); });
}

QWidget* TKARVENOF::BuildJobPanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  editJob_ = new QLineEdit(panel);
  editJob_->setObjectName(QStringLiteral("EditJob"));
  connect(editJob_, &QLineEdit::textEdited, this, [this](const QString& t) { app_.Session.EditJob = t.toStdString(); });
  jobList_ = new QListWidget(panel);
  jobList_->setObjectName(QStringLiteral("JobList"));
  connect(jobList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!fillingJobs_) OnJobClicked(row);
  });
  connect(jobList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    if (fillingJobs_) return;
    const int row = jobList_->row(it);
    if (row < 0 || row >= app_.Session.JobList.Count()) return;
    app_.Session.JobList.SetState(row, it->checkState() == Qt::Checked ? CheckState::Checked : CheckState::Unchecked);
    JobListClickCheck(app_);
    RefreshJobList();
  });
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* caption, Status (*command)(AppState&)) {
    auto* b = new QPushButton(QString::fromUtf8(caption), panel);
    connect(b, &QPushButton::clicked, this, [this, command] {
      command(app_);
      RefreshJobList();
    });
    buttons->addWidget(b);
  };
  button("Neu", &JobListEntryNewClick);
  button("kopieren", &A_ListeAddExecute);
  button("löschen", &A_ListeDelExecute);
  button("nach oben", &A_ListeUpExecute);
  button("nach unten", &A_ListeDownExecute);
  button("Übernehmen", &A_ListeSaveExecute);
  layout->addWidget(editJob_);
  layout->addWidget(jobList_);
  layout->addLayout(buttons);
  return panel;
}

QWidget* TKARVENOF::BuildLogPages() {
  PageControlLogbuch = new QTabWidget;
  PageControlLogbuch->setObjectName(QStringLiteral("PageControlLogbuch"));
  for (const MemoPage& m : kMemoPages) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromUtf8(m.name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memos_[m.name] = memo;
    PageControlLogbuch->addTab(memo, QString::fromUtf8(m.caption));
  }
  return PageControlLogbuch;
}

void TKARVENOF::BuildPages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  setCentralWidget(PageControl1);
  // One tab per catalogue page, in catalogue order; sub-pages become groups.
  std::map<std::string, QFormLayout*> forms;
  std::vector<std::string> order;
  for (const OptionSpec& spec : OptionCatalog::Instance().Specs()) {
    const auto [page, sub] = SplitPage(spec.page);
    const std::string key = sub.empty() ? page : page + " / " + sub;
    if (!pages_.count(page)) {
      auto* scroll = new QScrollArea;
      scroll->setWidgetResizable(true);
      auto* inner = new QWidget;
      auto* box = new QVBoxLayout(inner);
      if (page == "Auftrag") box->addWidget(BuildJobPanel());
      scroll->setWidget(inner);
      scroll->setObjectName(Q("TS_" + page));
      pages_[page] = scroll;
      PageControl1->addTab(scroll, Q(page));
      forms[page] = new QFormLayout;
      box->addLayout(forms[page]);
    }
    if (!forms.count(key)) {
      auto* group = new QGroupBox(Q(sub));
      forms[key] = new QFormLayout(group);
      static_cast<QVBoxLayout*>(static_cast<QScrollArea*>(pages_[page])->widget()->layout())->addWidget(group);
    }
    Option& o = app_.Session.Opt(spec.name);
    QWidget* editor = binder_->CreateEditor(o, nullptr);
    if (!editor) continue;
    if (o.IsCheckBox()) forms[key]->addRow(editor);
    else forms[key]->addRow(Q(o.Caption().empty() ? o.Name() : o.Caption()), editor);
  }
  for (auto& [page, w] : pages_)
    if (auto* scroll = qobject_cast<QScrollArea*>(w))
      static_cast<QVBoxLayout*>(scroll->widget()->layout())->addStretch(1);

  QWidget* log = BuildLogPages();
  log->setObjectName(QStringLiteral("TS_Logbuch"));
  pages_[kLogPage] = log;
  PageControl1->addTab(log, QString::fromUtf8(kLogPage));

  auto* version = new QPlainTextEdit;
  version->setObjectName(QStringLiteral("VersionInfo"));
  version->setReadOnly(true);
  memos_["VersionInfo"] = version;
  pages_[kVersionPage] = version;
  PageControl1->addTab(version, QString::fromUtf8(kVersionPage));
  PageControl1->setCurrentIndex(0);
}

QPlainTextEdit* TKARVENOF::Memo(const std::string& name) const {
  auto it = memos_.find(name);
  return it == memos_.end() ? nullptr : it->second;
}

QWidget* TKARVENOF::Page(const std::string& name) const {
  auto it = pages_.find(name);
  return it == pages_.end() ? nullptr : it->second;
}

void TKARVENOF::RefreshMemos() {
  for (const MemoPage& m : kMemoPages) {
    const StringList& list = app_.Log.*(m.list);
    QPlainTextEdit* memo = memos_[m.name];
    int& shown = memoCounts_[m.name];
    if (list.Count() < shown || shown == 0) {
      memo->clear();
      shown = 0;
    }
    for (int i = shown; i < list.Count(); ++i) memo->appendPlainText(Q(list[i]));
    shown = list.Count();
  }
}

void TKARVENOF::RefreshJobList() {
  if (!jobList_) return;
  fillingJobs_ = true;
  const CheckList& jobs = app_.Session.JobList;
  jobList_->clear();
  for (int i = 0; i < jobs.Count(); ++i) {
    auto* it = new QListWidgetItem(Q(jobs.Items[static_cast<std::size_t>(i)].text), jobList_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(jobs.Checked(i) ? Qt::Checked : Qt::Unchecked);
  }
  jobList_->setCurrentRow(jobs.ItemIndex);
  editJob_->setText(Q(app_.Session.EditJob));
  fillingJobs_ = false;
}

void TKARVENOF::OnJobClicked(int row) {
  if (row < 0 || row >= app_.Session.JobList.Count()) return;
  app_.Session.JobList.ItemIndex = row;
  JobListeClick(app_);
  RefreshJobList();
}

void TKARVENOF::StartInTray() {
  SetTimer3(true, 1000);
  RunFirstShow();
}

FirstShowOutcome TKARVENOF::RunFirstShow() {
  FirstShowWindow w;
  w.beforeSwitches = [this] {
    clock_.start();
    binder_->RefreshAll();
  };
  w.finish = [this] { resize(800, 600); };
  const FirstShowOutcome outcome = FormShow2(app_, w);
  // The other copy works on the job file: this one never writes or deletes it.
  if (outcome == FirstShowOutcome::CheckRefused) checkRefused_ = true;
  binder_->RefreshAll();
  RefreshJobList();
  RefreshMemos();
  if (outcome == FirstShowOutcome::CheckRefused && QGuiApplication::platformName() == QLatin1String("offscreen")) {
    // Nobody could see or close a window on a server: end at once, touching nothing.
    std::fprintf(stderr, "KARVENO: Die Auftragsdatei %s wird von einem anderen KARVENO benutzt (/check).\n",
                 app_.Session.JobFileName().c_str());
    app_.ExitCode = 3;
    CloseMainWindow();
  }
  return outcome;
}

void TKARVENOF::FormShow() {
  app_.SelectStartTag = 0;
  try {
    RunFirstShow();
  } catch (const std::exception& e) {
    app_.SelectStartTag = 0;
    app_.Log.dxMemoErr.Add(std::string("FormShow : ") + e.what());
    ShowPage(kLogPage);
    PageControlLogbuch->setCurrentIndex(1);
  }
}

void TKARVENOF::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (app_.Session.FirstTime) FormShow();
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
  autoMode_->kvn_timeSecondChange();
  const int minute = QTime::currentTime().minute();
  if (minute != lastMinute_) {
    if (lastMinute_ >= 0) autoMode_->kvn_timeMinuteChange();
    lastMinute_ = minute;
  }
}

void TKARVENOF::ActivateTray(bool on) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (!tray_) {
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveHDIcon), this);
    tray_->setToolTip(QStringLiteral("KARVENO"));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Beenden"), this, [this] { engine_->A_BeendenExecute(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Halt"), this, [this] { engine_->A_HaltExecute(); });
    menu->addAction(QStringLiteral("Sta&rt"), this, [this] { engine_->A_StartExecute(); });
    menu->addAction(QStringLiteral("Au&tomatik"), this, [this] { autoMode_->A_TIMERExecute(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Anzeigen"), this, [this] {
      ActivateTray(false);
      show();
      raise();
    });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::DoubleClick) {
        ActivateTray(false);
        show();
        raise();
      }
    });
  }
  tray_->setVisible(on);
}

void TKARVENOF::OnCloseRequest() {
  // Another copy asks this one to close: halt what runs, then close.
  DebugTrace("Programmkopie: Beenden angefordert");
  engine_->A_HaltExecute();
  CloseMainWindow();
}

void TKARVENOF::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    closing_ = true;
    setWindowTitle(QStringLiteral("KAR.VENO wird beendet ..."));
    try {
      engine_->A_HaltExecute();
    } catch (const std::exception& ex) {
      DebugTrace(std::string("FormCloseQuery : ") + ex.what());
    }
    FormClose();
  }
  e->accept();
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void TKARVENOF::FormClose() {
  DebugTrace("FormClose : Start");
  ActivateTray(false);
  timer1_.stop();
  timer2_.stop();
  timer3_.stop();
  clock_.stop();
  memoTimer_.stop();
  // A start that "/check" refused leaves the other copy's job file alone.
  if (!checkRefused_) CloseJobFile(app_);
  delete channelNotifier_;
  channelNotifier_ = nullptr;
  channel_.Close();
}

// ---- WindowHost ----

void TKARVENOF::DisableControls() {
  binder_->RefreshEnabled();
  if (jobList_) jobList_->setEnabled(false);
  for (const char* a : {"A_Start", "A_TIMER", "A_Beenden"}) actions_[a]->setEnabled(false);
  actions_["A_Halt"]->setEnabled(true);
}

void TKARVENOF::EnableControls() {
  binder_->RefreshEnabled();
  if (jobList_) jobList_->setEnabled(true);
  for (const char* a : {"A_Start", "A_TIMER", "A_Beenden"}) actions_[a]->setEnabled(true);
  actions_["A_Halt"]->setEnabled(app_.A_Halt.Enabled);
}

void TKARVENOF::SetTimer1(bool enabled, int intervalMs) {
  timer1_.setInterval(intervalMs);
  if (enabled) timer1_.start();
  else timer1_.stop();
}

void TKARVENOF::SetTimer2(bool enabled, int intervalMs) {
  timer2_.setInterval(intervalMs);
  if (enabled) timer2_.start();
  else timer2_.stop();
}

void TKARVENOF::SetTimer3(bool enabled, int intervalMs) {
  timer3_.setInterval(intervalMs);
  if (enabled) timer3_.start();
  else timer3_.stop();
}

void TKARVENOF::SetTrayAnimating(bool on) { trayAnimating_ = on; }

void TKARVENOF::CloseMainWindow() {
  QTimer::singleShot(0, this, [this] { close(); });
}

void TKARVENOF::RefreshRunDisplay() { RefreshMemos(); }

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
  for (const char* a : {"A_Beenden"}) actions_[a]->setVisible(false);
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
