// What the window shows of a run besides the pages: the pass mode in the file tool bar
// and beside the job name, the run time in the status bar during a run and after it,
// the run's summary line after it, and a mark on "Protokoll" when it had errors. And
// the question before the window drops unsaved changes.
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "app/CopyProgressItem.h"
#include "app/MainWindow.h"
#include "app/RunStatusLook.h"
#include "app/StatusLineLabel.h"
#include "controls/kvlbledt.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SilentMode.h"
#include "foundation/Stopwatch.h"
#include "foundation/UiHost.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/jobfile/JobFileSync.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

constexpr const char* kRunTimePrefix = "Laufzeit ";

}  // namespace

void TKARVENOF::BuildRunView() {
  statusImage_ = new QLabel(this);
  statusImage_->setObjectName(QStringLiteral("Auftrag2Bild"));
  statusBar()->insertWidget(0, statusImage_);
  // The summary is long (it names the protocol file): it takes what room there is and
  // shows the rest in its hint.
  runSummary_ = new StatusLineLabel(this);
  runSummary_->setObjectName(QStringLiteral("Laufergebnis"));
  runSummary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  runSummary_->setMinimumWidth(40);
  statusBar()->addWidget(runSummary_, 2);
  runTime_ = new QLabel(this);
  runTime_->setObjectName(QStringLiteral("Laufzeit"));
  runTime_->setToolTip(QString::fromUtf8("Dauer des laufenden oder des letzten Laufs (Tage:Stunden:Minuten:Sekunden)"));
  runTime_->setText(QString::fromUtf8(kRunTimePrefix) + Q(DayTimeText(0, false)));
  statusBar()->addPermanentWidget(runTime_);
  PaintRunStatus();
  previousRunEnded_ = app_.RunEnded;
  app_.RunEnded = [this](const AppState::RunSummary& summary) {
    if (previousRunEnded_) previousRunEnded_(summary);
    OnRunEnded(summary);
  };
}

void TKARVENOF::UnwireRunView() {
  app_.RunEnded = previousRunEnded_;
  previousRunEnded_ = nullptr;
}

void TKARVENOF::OnRunShownStarting() {
  lastRun_ = RunOutcome::Good;
  shownStatusMode_.reset();  // the image changes with the failure mark
  runSummary_->Clear();
  // The mark on "Protokoll" belongs to the run before; this one's comes at its end.
  MarkProtocolTab(0);
}

void TKARVENOF::PaintRunStatus() {
  const PassMode mode = engine_->Shown().StatusMode;
  // Every run begins by clearing the log book.
  if (mode == PassMode::ClearLog && shownStatusMode_ != PassMode::ClearLog) OnRunShownStarting();
  if (mode == shownStatusMode_) return;
  shownStatusMode_ = mode;
  const RunStatusLook look = StatusLook(mode);
  for (QToolBar* t : toolbars_) {
    if (t->objectName() != QLatin1String("dxBarManager1Bar1")) continue;
    t->setStyleSheet(QStringLiteral("QToolBar { background-color: rgb(%1, %2, %3); }")
                         .arg(look.color.r)
                         .arg(look.color.g)
                         .arg(look.color.b));
    t->setProperty("StatusColor", QColor(look.color.r, look.color.g, look.color.b));
  }
  const int h = statusBar()->fontMetrics().height();
  // Idle after a run with errors or a halt: their image, never the tick of a good run.
  const bool failed = lastRun_ == RunOutcome::Failed && mode == PassMode::DeleteTargets;
  const bool halted = lastRun_ == RunOutcome::Halted && mode == PassMode::DeleteTargets;
  const QIcon icon = failed   ? style()->standardIcon(QStyle::SP_MessageBoxCritical)
                     : halted ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                              : StatusIcon(*style(), mode);
  statusImage_->setPixmap(icon.pixmap(h, h));
  statusImage_->setProperty("ImageIndex", look.imageIndex);
  statusImage_->setProperty("RunFailed", failed);
  statusImage_->setProperty("RunHalted", halted);
  statusImage_->setToolTip(failed   ? QString::fromUtf8("Der letzte Lauf meldete Fehler")
                           : halted ? QString::fromUtf8("Der letzte Lauf wurde angehalten")
                                    : Q(engine_->Shown().RunStatusText));
}

void TKARVENOF::PaintRunTime() {
  if (!StopwatchState(0).running) return;
  runTime_->setText(QString::fromUtf8(kRunTimePrefix) + Q(StopUhrDHMS(0)));
  const RunDisplay& d = engine_->Shown();
  if (TkvTextEdit* f = DisplayField("doitTime")) f->SetText(Q(d.doitTime));
  if (TkvTextEdit* f = DisplayField("copyTime")) f->SetText(Q(d.copyTime));
}

void TKARVENOF::OnRunEnded(const AppState::RunSummary& summary) {
  // The stopwatches still run here: the run's own time, not that of a later reading.
  runTime_->setText(QString::fromUtf8(kRunTimePrefix) + Q(StopUhrDHMS(0)));
  if (TkvTextEdit* f = DisplayField("doitTime")) f->SetText(Q(StopUhrDHMST(0)));
  if (TkvTextEdit* f = DisplayField("copyTime")) f->SetText(Q(StopUhrDHMST(1)));
  // A failed run names its first error after the counts, before the protocol; where the
  // bar is narrow, the error comes first (StatusLineLabel).
  const QString first = Q(summary.firstError).simplified();
  runSummary_->SetSummary(Q(RunSummaryLine(summary, Figures::Grouped)), summary.errors > 0 ? first : QString());
  PaintErrorCounters();
  // As the exit status says it: a halt first, then errors.
  lastRun_ = summary.halted ? RunOutcome::Halted : summary.errors > 0 ? RunOutcome::Failed : RunOutcome::Good;
  shownStatusMode_.reset();
  PaintRunStatus();
  // The caption says what the run copies now: after it, neither the last copied file
  // nor a name without a copy of its own ("*" of a pass that found nothing) stays.
  progressPrefix_.clear();
  bytesAtPrefix_ = engine_->Shown().CopyCnt;
  bytesStale_ = true;
  if (kopieren_) kopieren_->SetCaption(std::string());
  MarkProtocolTab(summary.errors);
}

void TKARVENOF::MarkProtocolTab(long long errors) {
  const QString mark = errors > 0 ? QString::fromUtf8("Der letzte Lauf meldete %1 Fehler (Protokoll, Seite Fehler)").arg(errors)
                                  : QString();
  auto paint = [&](QTabWidget* tabs, QWidget* page) {
    const int i = tabs ? tabs->indexOf(page) : -1;
    if (i < 0) return;
    tabs->tabBar()->setTabTextColor(i, errors > 0 ? QColor(Qt::red) : QColor());
    tabs->setTabIcon(i, errors > 0 ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    tabs->setTabToolTip(i, mark);
  };
  paint(PageControl1, Page("Protokoll"));
  if (QPlainTextEdit* err = Memo("dxMemoErr")) paint(PageControlLogbuch, err);
  if (PageControl1) PageControl1->setProperty("ErrorMark", errors > 0);
}

namespace {

// The question before the unsaved changes could be lost; Yes saves them as the user's
// "Speichern" does (Save as for a temporary job file). True to go on: saved, or No.
bool AskToSaveChanges(AppState& app, const char* before) {
  const int answer = ShowMsgDlg(std::string("Die Änderungen am Auftrag sind nicht gespeichert.\r\n\r\n") + before, 3,
                                mbYes | mbNo | mbAbort, 0);
  // Nothing is dropped when the save failed (it says why itself): the window stays.
  if (answer == kMrYes) return static_cast<bool>(A_SichernExecute(app, SaveOrigin::User));
  return answer == kMrNo;
}

}  // namespace

bool TKARVENOF::ConfirmDropChanges() {
  JobSession& s = app_.Session;
  if (SilentMode) return true;
  // A temporary job file goes at exit, saved or not: what only it holds is asked for
  // like an unsaved change. Otherwise "Konfiguration bei Programmende speichern" has
  // the closing save the changes itself.
  if (!ChangesOnlyInTempJobFile(app_) && (s.Opt("SaveKonfig").Checked() || !s.SaveActionEnabled))
    return s.Opt("SaveKonfig").Checked() ? ClosingSaveAnswered() : true;
  return AskToSaveChanges(app_, "Vor dem Beenden speichern?");
}

bool TKARVENOF::ClosingSaveAnswered() {
  JobSession& s = app_.Session;
  // The closing saves the changes without a question of its own: where another program
  // changed the same settings since the load, the user says first whose stay.
  const std::vector<std::string> met = ChangesMetElsewhere(s);
  if (met.empty() || !s.OnSaveConflict) return true;
  switch (s.OnSaveConflict(s.JobFileName(), met)) {
    case ConflictAnswer::Overwrite:
      return true;
    case ConflictAnswer::Reload:
      // The window closes: the file stays as the other program left it.
      s.HasChanged = false;
      s.SaveActionEnabled = false;
      return true;
    case ConflictAnswer::Cancel:
      return false;
  }
  return false;
}

bool TKARVENOF::TakeChangesBeforeAutomatic() {
  JobSession& s = app_.Session;
  // What only a temporary job file holds goes at exit: asked for as at "Beenden". "Nein"
  // keeps the changes in that file for the automatic mode (which saves them itself).
  if (ChangesOnlyInTempJobFile(app_) && !SilentMode)
    return AskToSaveChanges(app_, "Vor dem Start der Automatik speichern?");
  // The mode reads its jobs from the job file: the changes are saved as a change of the
  // job is; a save that fails says so and offers "Speichern unter", and the mode waits.
  // Where another program changed the same settings, the user is asked as at "Speichern":
  // after "Neu laden" the mode reads the file as it is.
  if (!s.HasChanged && !s.SaveActionEnabled) return true;
  const AskingSaves asking(s);
  const Status st = A_SichernExecute(app_, SaveOrigin::Program);
  return st || st.code == kSaveReloadAsked;
}

}  // namespace kv
