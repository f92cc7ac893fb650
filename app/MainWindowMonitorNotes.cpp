// What the window says of a folder monitor that would never start its job (no change
// kind or no event filter ticked): beside its switch on page "Monitor", after the user's
// save in the test memo and the status line, and in the status line when the automatic
// mode plans such a monitor. The monitors' own line in the test memo is the automatic
// mode's (FolderMonStart).
#include <QLabel>
#include <QMetaObject>

#include "app/MainWindow.h"
#include "app/MonitorTestBox.h"
#include "foundation/DateUtils.h"
#include "foundation/ui/QtText.h"
#include "jobs/auto/AutoMode.h"
#include "jobs/auto/MonitorOptionRules.h"

namespace kv {

namespace {

// Why the loaded job's monitor, switched on, would never start the job.
MonitorIdle SwitchedOnIdle(const OptionModel& m) {
  return m.Checked("optFolderMon1") ? MonitorIdleReason(m) : MonitorIdle::None;
}

}  // namespace

void TKARVENOF::QueueMonitorIdlePaint() {
  // Once after a job load or a preset, which change many options at a time.
  if (monitorPaintQueued_) return;
  monitorPaintQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { PaintMonitorIdle(); }, Qt::QueuedConnection);
}

void TKARVENOF::PaintMonitorIdle() {
  monitorPaintQueued_ = false;
  if (!monitorNote_) {
    monitorNote_ = findChild<QLabel*>(QStringLiteral("optFolderMon1Note"));
    if (!monitorNote_) return;
    monitorNoteText_ = monitorNote_->text();
  }
  const MonitorIdle why = SwitchedOnIdle(app_.Session.Model());
  // Mended: the save's note on this job leaves the status line.
  if (why == MonitorIdle::None && idleSaveNoteJob_ == app_.Session.JobIndex) {
    runSummary_->ClearNote(idleSaveNote_);
    idleSaveNoteJob_ = -1;
  }
  const QString text =
      why == MonitorIdle::None ? monitorNoteText_ : monitorNoteText_ + QString::fromUtf8(" – inaktiv: ") + Q(MonitorIdleText(why));
  if (monitorNote_->text() == text) return;
  monitorNote_->setText(text);
  monitorNote_->setToolTip(why == MonitorIdle::None ? QString() : Q(MonitorIdleRemedy(why)));
  monitorNote_->setStyleSheet(why == MonitorIdle::None ? QString() : QStringLiteral("color: rgb(192, 0, 0);"));
}

void TKARVENOF::ReportIdleMonitorAfterSave() {
  const MonitorIdle why = SwitchedOnIdle(app_.Session.Model());
  if (why == MonitorIdle::None) return;
  // The reason first: where the status line is narrow, it is what stays.
  const std::string line = "Ordnermonitor inaktiv: " + MonitorIdleText(why) + " (" + MonitorIdleRemedy(why) +
                           ") \u2013 Auftrag " + std::to_string(app_.Session.JobIndex + 1) + " \u201E" +
                           app_.Session.EditJob + "\u201C";
  autoMode_->MonitorLog(DateTimeStampText(Now()) + " " + line, false);
  if (monitorTest_) monitorTest_->Refresh();
  idleSaveNote_ = Q(line);
  idleSaveNoteJob_ = app_.Session.JobIndex;
  ShowStatusNote(idleSaveNote_);
}

void TKARVENOF::ReportIdleMonitorsOfPlan() {
  if (!app_.AutomatikActive) {
    // The mode's note leaves with the mode; the next entry into it says it again.
    if (!shownIdleMonitors_.isEmpty()) runSummary_->ClearNote(shownIdleMonitors_);
    shownIdleMonitors_.clear();
    return;
  }
  QString note;
  int idle = 0;
  for (const PlanRow& r : autoMode_->TimeView.Rows()) {
    if (r.Idle.empty()) continue;
    if (idle++ == 0)
      note = QString::fromUtf8("Automatik: Ordnermonitor ") + Q(r.Idle) + QString::fromUtf8(" \u2013 Auftrag ") + Q(r.Nr) +
             QLatin1Char(' ') + Q(r.Auftrag);
  }
  if (idle > 1) note += QString::fromUtf8(" (und %1 weitere)").arg(idle - 1);
  // Said once when it changes, not again at every rebuild of the plan after a run.
  if (note == shownIdleMonitors_) return;
  if (!shownIdleMonitors_.isEmpty()) runSummary_->ClearNote(shownIdleMonitors_);
  shownIdleMonitors_ = note;
  if (!note.isEmpty()) ShowStatusNote(note);
}

void TKARVENOF::ShowStatusNote(const QString& note) { runSummary_->SetNote(note); }

}  // namespace kv
