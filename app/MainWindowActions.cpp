// The actions of the main window (toolbars and menus) and what the option editors hand
// to the window: clicks, buttons of button edits and right-clicks.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <tuple>

#include "app/MainWindow.h"
#include "app/TextOverlay.h"
#include "app/VariableMenu.h"
#include "controls/kvlbledt.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/jobfile/JobListCommands.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/state/StatusReport.h"
#include "jobs/window/PageRules.h"
#include "tasks/mail/MailControls.h"
#include "tasks/mail/MailSettingsFile.h"
#include "tasks/programs/ExternPage.h"
#include "foundation/ui/QtText.h"

namespace kv {

void TKARVENOF::BuildActions() {
  auto make = [this](const char* name, const char* caption, auto handler, bool hideRun = false) {
    auto* a = new QAction(U(caption), this);
    a->setObjectName(U(name));
    connect(a, &QAction::triggered, this, handler);
    actions_[name] = a;
    if (hideRun) hideRun_.push_back(a);
    return a;
  };
  // File. Each command reports its own failure to the user, so its Status is not needed here.
  make("A_Neu", "&Neu", [this] { (void)A_NeuExecute(app_); RefreshJobList(); }, true)->setToolTip(U("Neue Auftragsdatei anlegen"));
  make("A_Oeffnen", "&Öffnen", [this] { (void)A_OeffnenExecute(app_); RefreshJobList(); }, true)->setToolTip(U("Konfiguration öffnen"));
  make("A_Sichern", "&Speichern", [this] {
    // With the full-window editor open, the save takes its text first (and closes it).
    if (TTextOverlay* overlay = TextOverlayOf(this); overlay && overlay->IsOpen())
      overlay->TextEditSavePropertiesButtonClick();
    // A failed save says why itself.
    if (A_SichernExecute(app_, SaveOrigin::User)) ReportIdleMonitorAfterSave();
    RefreshJobList();
  }, true)
      ->setToolTip(U("Konfiguration speichern"));
  // The menu shows the key; the window's key handler does what Ctrl+S does (the editor
  // overlay's text when it has the focus), so the shortcut itself never fires outside
  // the menu's own widgets.
  Action("A_Sichern")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Action("A_Sichern")->setShortcutContext(Qt::WidgetShortcut);
  make("A_Unter", "Speichern &unter", [this] { (void)A_UnterExecute(app_); RefreshJobList(); }, true)
      ->setToolTip(U("Konfiguration speichern unter"));
  make("Unter2", "Sicherheitskopie", [this] { Unter2Click(app_); }, true)
      ->setToolTip(U("Erstellt eine Sicherheitskopie der Konfiguration mit Zeitstempel"));
  make("A_Link", "Verknüpfung anlegen", [this] { A_LinkExecute(); }, true);
  make("A_Upgrade", "Karveno aktualisieren", [this] { services_.Web().Update().A_UpgradeExecute(RunEngine()); }, true)
      ->setToolTip(U("Neuere Version vom Update-Server laden und installieren"));
  make("A_Beenden", "&Beenden", [this] {
    if (ConfirmDropChanges()) engine_->A_BeendenExecute();
  });
  // Run.
  make("A_Start", "Sta&rt", [this] { engine_->A_StartExecute(); });
  make("SelectStart", "&Einzelstart", [this] { (void)SelectStartClick(app_); RefreshJobList(); })
      ->setToolTip(U("Startet nur den ausgewählten Auftrag"));
  make("A_Halt", "&Halt", [this] { engine_->A_HaltExecute(); });
  make("A_TIMER", "Au&tomatik", [this] {
    if (TakeChangesBeforeAutomatic()) autoMode_->A_TIMERExecute();
  });
  make("A_Anzeigen", "Anzeigen", [this] { A_AnzeigenExecute(); })->setToolTip(U("Programm anzeigen"));
  QAction* f11 = make("A_AnzeigenHalt", "Anhalten und anzeigen", [this] { A_AnzeigenHaltExecute(); });
  f11->setShortcut(QKeySequence(Qt::Key_F11));
  QAction* f12 = make("A_AnzHaltEnde", "Anhalten und beenden", [this] { A_AnzHaltEndeExecute(); });
  f12->setShortcut(QKeySequence(Qt::Key_F12));
  addAction(f11);
  addAction(f12);
  // Jobs.
  make("A_JobUp", "Vorheriger Auftrag", [this] { (void)A_JobUpExecute(app_); RefreshJobList(); }, true)
      ->setToolTip(U("Auftrag auswählen"));
  make("A_JobDown", "Nächster Auftrag", [this] { (void)A_JobDownExecute(app_); RefreshJobList(); }, true)
      ->setToolTip(U("Auftrag auswählen"));
  // Page tools.
  make("ChangeEinheit", "Anzeigeeinheit", [this] { ChangeEinheitClick(app_); });
  make("SwitchQZ", "Quell- und Ziel-Ordner tauschen", [this] { SwitchQZClick(app_); }, true);
  make("ExplorerAuftragsOrdner", "Explorer Auftragsordner", [this] { ExplorerAuftragsOrdnerClick(); })
      ->setToolTip(U("Auftragsordner im Explorer öffnen"));
  // The presets of the "Einstellung" group: they set the job's options, whose change
  // handlers mark the job as changed.
  const std::pair<const char*, std::pair<const char*, void (*)(JobSession&)>> presets[] = {
      {"OptSetDefault", {"Einstellungen für Datei Update (copy) /K", &OptSetDefaultClick}},
      {"OptSetAbgleich", {"Einstellungen für Datei Abgleich (sync) /KA", &OptSetAbgleichClick}},
      {"OptSetUpdate", {"Einstellungen für Ordner Update (xcopy) /KX", &OptSetUpdateClick}},
      {"OptSetClone", {"Einstellungen für Ordner Abgleich (clone) /KC (/KS)", &OptSetCloneClick}},
      {"OptStandard", {"Globale und Auftragsoptionen auf Standard setzten", &OptStandardClick}},
      {"OptClear", {"Alles zurücksetzen /Xcls", &OptClearClick}},
  };
  for (const auto& [name, preset] : presets)
    make(name, preset.first, [this, apply = preset.second] { apply(app_.Session); }, true);
  make("LogSaveBtn", "Protokoll speichern", [this] { services_.ProtocolStep().SaveProtocol(*engine_); });
  // Mail: the settings file and the test mail of the page "Mail/Login".
  make("OptMailLoad", "Mail laden", [this] { OptMailLoadClick(RunEngine()); }, true)
      ->setToolTip(U("Mail-Einstellungen aus Datei lesen"));
  make("OptMailSave", "Mail speichern", [this] { OptMailSaveClick(RunEngine()); }, true)
      ->setToolTip(U("Mail-Einstellungen in Datei speichern"));
  make("MailSenden", "Test E-Mail senden", [this] { MailSendenClick(); }, true);

  // Three toolbars, as the reduced window and the editor overlay switch them together.
  auto bar = [this](const char* name, const char* title) {
    QToolBar* t = addToolBar(U(title));
    t->setObjectName(U(name));
    toolbars_.push_back(t);
    return t;
  };
  // The file and run actions fill the first row on a screen 1024 wide; the mail
  // settings file has its buttons on the page "Mail/Login".
  QToolBar* file = bar("dxBarManager1Bar1", "Datei");
  for (const char* a : {"A_Sichern", "Unter2", "A_Oeffnen"}) file->addAction(Action(a));
  QToolBar* run = bar("dxBarManager1Bar2", "Ausführen");
  for (const char* a : {"A_Start", "SelectStart", "A_Halt", "A_TIMER"}) run->addAction(Action(a));
  run->addSeparator();
  for (const char* a : {"ChangeEinheit", "LogSaveBtn", "A_Beenden"}) run->addAction(Action(a));
  // The job tools in the second row beside the copy's progress, as pictures (their
  // captions are the hints) so that both fit there.
  addToolBarBreak();
  QToolBar* job = bar("dxBarManager1Bar3", "Auftrag");
  job->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
      {"A_JobUp", QStyle::SP_ArrowUp},
      {"A_JobDown", QStyle::SP_ArrowDown},
      {"SwitchQZ", QStyle::SP_BrowserReload},
      {"ExplorerAuftragsOrdner", QStyle::SP_DirOpenIcon},
  };
  for (const auto& [name, picture] : pictures) Action(name)->setIcon(style()->standardIcon(picture));
  job->addAction(Action("A_JobUp"));
  jobSelector_ = new QComboBox(job);
  jobSelector_->setObjectName(QStringLiteral("Auftragsauswahl"));
  jobSelector_->setToolTip(QStringLiteral("Auftragsauswahl"));
  jobSelector_->setMinimumContentsLength(24);
  connect(jobSelector_, &QComboBox::activated, this, [this](int i) {
    if (fillingJobs_) return;
    AuftragsauswahlChange(app_, i);
    RefreshJobList();
  });
  job->addWidget(jobSelector_);
  job->addAction(Action("A_JobDown"));
  job->addSeparator();
  for (const char* a : {"SwitchQZ", "ExplorerAuftragsOrdner"}) job->addAction(Action(a));
  auftrag2_ = new QLabel(this);
  auftrag2_->setObjectName(QStringLiteral("Auftrag2"));
  // As wide as the name: the run's summary beside it needs the room.
  auftrag2_->setMaximumWidth(320);
  statusBar()->addWidget(auftrag2_);
  panel1_ = new QLabel(this);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  statusBar()->addPermanentWidget(panel1_);
  BuildCopyProgress();
}

void TKARVENOF::MailSendenClick() {
  // The test mail sends what a run would: the texts as the log book holds them now.
  services_.Protocol().BuildTexts(RunEngine());
  services_.Mail().SendProtocolMail(*engine_);
  RefreshRunDisplay();
}

void TKARVENOF::BuildMenus() {
  QMenu* file = menuBar()->addMenu(U("&Datei"));
  for (const char* a : {"A_Neu", "A_Oeffnen", "A_Sichern", "A_Unter", "Unter2"}) file->addAction(Action(a));
  file->addSeparator();
  file->addAction(Action("A_Link"));
  file->addAction(Action("A_Upgrade"));
  file->addSeparator();
  file->addAction(Action("A_Beenden"));

  auftrag1_ = menuBar()->addMenu(U("&Auftrag"));
  auftrag1_->setObjectName(QStringLiteral("Auftrag1"));
  for (const char* a : {"A_Start", "SelectStart", "A_Halt", "A_TIMER"}) auftrag1_->addAction(Action(a));
  auftrag1_->addSeparator();
  for (const char* a : {"A_JobUp", "A_JobDown"}) auftrag1_->addAction(Action(a));
  auftrag1_->addSeparator();
  for (const char* a : {"A_Anzeigen", "A_AnzeigenHalt", "A_AnzHaltEnde"}) auftrag1_->addAction(Action(a));
  auftrag1_->addSeparator();
  QMenu* presets = auftrag1_->addMenu(U("&Voreinstellungen"));
  presets->setObjectName(QStringLiteral("Voreinstellungen"));
  for (const char* a : {"OptSetDefault", "OptSetAbgleich", "OptSetUpdate", "OptSetClone"}) presets->addAction(Action(a));
  presets->addSeparator();
  for (const char* a : {"OptStandard", "OptClear"}) presets->addAction(Action(a));

  // "Ein&stellungen": a page and a control on it.
  QMenu* settings = menuBar()->addMenu(U("Ein&stellungen"));
  const std::pair<const char*, const char*> items[] = {
      {"m_e_A", "&A - Auftrag"},          {"m_e_B", "&B - Auswahl"},
      {"m_e_C", "&C - Einstellung"},      {"m_e_D", "&D - Ordnerfilter"},
      {"m_e_E", "&E - Mail/Login"},       {"m_e_F", "&F - Planung"},
      {"m_e_G", "&G - Monitor"},          {"m_e_H", "&H - Externe Programme"},
      {"m_e_I", "&I - HTML - Funktionen"}, {"m_e_J", "&J - Datenbank - Funktionen"},
      {"m_e_K", "&K - Sync - Voransicht"}, {"m_e_L", "&L - Protokolle"},
      {"m_e_M", "&M - Versionsinfos"},
      {"m_e_N", "&N - Historie"},
  };
  for (const auto& [name, caption] : items) {
    QAction* a = settings->addAction(U(caption));
    a->setObjectName(U(name));
    actions_[name] = a;
    connect(a, &QAction::triggered, this, [this, item = std::string(name)] { ShowSettingsPage(item); });
  }
  // The page "Historie" is there only when the program's ".HTM" file is.
  Action("m_e_N")->setVisible(false);

  // "&Hilfe": the tabs of the page "Version"; F1 opens the manual.
  QMenu* help = menuBar()->addMenu(U("&Hilfe"));
  const std::tuple<const char*, const char*, VersionTab> helpItems[] = {
      {"A_Handbuch", "&Handbuch", VersionTab::Manual},
      {"A_Kurzanleitung", "&Kurzanleitung", VersionTab::ShortGuide},
      {"A_Hinweise", "Hinweise zur &Nutzung", VersionTab::UsageNotes},
      {"A_Versionsinfos", "&Versionsinfos", VersionTab::Version},
  };
  for (const auto& [name, caption, tab] : helpItems) {
    QAction* a = help->addAction(U(caption));
    a->setObjectName(U(name));
    actions_[name] = a;
    connect(a, &QAction::triggered, this, [this, tab = tab] { ShowVersionTab(tab); });
  }
  Action("A_Handbuch")->setShortcut(QKeySequence(Qt::Key_F1));
}

void TKARVENOF::ShowSettingsPage(const std::string& item) {
  static const std::map<std::string, std::pair<const char*, const char*>> kPages = {
      {"m_e_A", {"Auftrag", "EditJob"}},     {"m_e_B", {"Auswahl", "SuchPfad"}},
      {"m_e_C", {"Einstellung", "OptTest"}}, {"m_e_D", {"Filter", "OptDirInclude"}},
      {"m_e_E", {"Mail/Login", "XAM"}},      {"m_e_F", {"Planung", "ProgZeitsteuerung"}},
      {"m_e_G", {"Monitor", "optFolderMon1"}}, {"m_e_H", {"Extern", "XPV"}},
      {"m_e_I", {"Html", "OptHtmlSelect"}},  {"m_e_J", {"Daten", "OptConnectionHold"}},
      {"m_e_K", {"Sync", ""}},               {"m_e_L", {"Protokoll", ""}},
      {"m_e_M", {"Version", "VersionInfo"}},
      {"m_e_N", {"Historie", "WebBrowser1"}},
  };
  auto it = kPages.find(item);
  if (it == kPages.end()) return;
  ShowPage(it->second.first);
  if (item == "m_e_M") ShowVersionTab(VersionTab::Version);
  const std::string focus = it->second.second;
  // A control that cannot take the focus (hidden, disabled) is left as it is.
  QWidget* w = focus == "EditJob"       ? editJob_
               : focus == "VersionInfo" ? Memo("VersionInfo")
               : focus == "WebBrowser1" ? static_cast<QWidget*>(historyView_)
                                        : binder_->Editor(focus);
  if (w && w->isEnabled()) w->setFocus();
  if (item == "m_e_L" && PageControlLogbuch) PageControlLogbuch->setCurrentIndex(0);
}

void TKARVENOF::WireOptionEvents() {
  binder_->OnClick = [this](Option& o) { OnOptionClick(o); };
  binder_->OnButtonClick = [this](Option& o, int index) { OnOptionButton(o, index); };
  binder_->OnContextPopup = [this](Option& o) { OnOptionContext(o); };
  // A stored option without change tracking (negative Tag: the schedule switches) is
  // still the user's change when made in its editor: it must reach the job file.
  binder_->OnUserEdit = [this](Option& o) {
    if (!o.Tracked() && o.Spec().stored()) FormChange(app_.Session, &o);
  };
  WireVariableMenu(*this, [this](const std::string& edit) { return externPage_->VariableButton(edit); });
  WireTextOverlay(*this);
  // A click on the label "[Passwort]" shows or masks the login passwords.
  if (LabelledEditor* xamp = binder_->Labelled("XAMP"); xamp && xamp->Label1()) {
    xamp->Label1()->setObjectName(QStringLiteral("XAMPSubLabel"));
    xamp->Label1()->installEventFilter(this);
  }
  // A click on the label "[Agent]" steps through the browser agents.
  if (LabelledEditor* agent = binder_->Labelled("OptUserAgent"); agent && agent->Label1()) {
    agent->Label1()->setObjectName(QStringLiteral("OptUserAgentSubLabel"));
    agent->Label1()->installEventFilter(this);
  }
}

void TKARVENOF::OnOptionClick(Option& o) {
  const std::string& n = o.Name();
  if (n == "OptGrpPfad") OptGrpPfadClick(app_);
  else if (n == "OptArchiv" || n == "OptVersion" || n == "OptArchiv2") OptArchivMouseUp(app_);
  else if (n == "ProgDashboard") (void)ProgDashboardClick(app_.Session, app_.Log.dxMemoSystem);  // shown or not: nothing to report
}

void TKARVENOF::OnOptionButton(Option& o, int index) {
  const std::string& n = o.Name();
  // The "%" button opens the variable menu (app/VariableMenu).
  if (IsVariableButton(binder_->Editor(n), index)) return;
  if (externPage_->ButtonClick(n, index)) return;
  if (n == "htmlExpFolder") return htmlExpFolderPropertiesButtonClick(app_, index);
  if (n == "htmlExpFile") return htmlExpFilePropertiesButtonClick(app_, index);
  if (IsAttachmentSlot(n)) {
    XMADPropertiesButtonClick(*engine_, o, index);
    return;
  }
  if (n == "SuchPfad" || n == "ZielPfad" || n == "ArchivPfad" || n == "ArchivPfad2" || n == "VersionPfad" ||
      n == "LogPfad")
    FolderButtonClick(app_, n);
  else if (n == "SuchDatei") SuchDateiButtonClick(app_);
  else if (n == "FilterDatei") FilterDateiButtonClick(app_);
  else if (n == "Opt_QLW_Label") Opt_QLW_LabelPropertiesButtonClick(app_);
  else if (n == "Opt_QLW_Serial") Opt_QLW_SerialPropertiesButtonClick(app_);
  else if (n == "Opt_ZLW_Label") Opt_ZLW_LabelPropertiesButtonClick(app_);
  else if (n == "Opt_ZLW_Serial") Opt_ZLW_SerialPropertiesButtonClick(app_);
}

void TKARVENOF::OnOptionContext(Option& o) {
  const std::string& n = o.Name();
  if (n == "ProgZeitsteuerung" || n == "JobZeitsteuerung" || n == "OptFreigabe" || n == "OptMonat" ||
      n == "OptArchivBit")
    SwitchBoxContextPopup(app_, n);
}

}  // namespace kv
