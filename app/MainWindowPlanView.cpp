// The plan of the automatic mode (TimeView) on "Planung": its rows and what it says
// about the next start.
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MainWindow.h"
#include "foundation/ui/QtText.h"

namespace kv {

namespace {

// A row's job with what keeps a monitor row from ever starting it.
std::string Shown(const PlanRow& r) { return r.Idle.empty() ? r.Auftrag : r.Auftrag + " " + r.Idle; }

}  // namespace

QWidget* TKARVENOF::BuildPlanView() {
  auto* group = new QGroupBox(QStringLiteral("Plan der Automatik"));
  group->setObjectName(QStringLiteral("Group_TimeView"));
  auto* layout = new QVBoxLayout(group);
  planState_ = new QLabel(group);
  planState_->setObjectName(QStringLiteral("TimeViewState"));
  planView_ = new QTreeWidget(group);
  planView_->setObjectName(QStringLiteral("TimeView"));
  planView_->setRootIsDecorated(false);
  planView_->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Tag"),
                              QStringLiteral("Nr"), QStringLiteral("Auftrag"), QStringLiteral("Flag")});
  planView_->setMinimumHeight(100);
  layout->addWidget(planState_);
  layout->addWidget(planView_);
  RefreshPlanView();
  return group;
}

void TKARVENOF::RefreshPlanView() {
  if (!planView_) return;
  const PlanList& plan = autoMode_->TimeView;
  std::string sig = app_.AutomatikActive ? "1|" : "0|";
  for (const PlanRow& r : plan.Rows())
    sig += r.Datum + "|" + r.Zeit + "|" + r.Nr + "|" + r.Auftrag + "|" + r.Flag + "|" + r.Idle + "\n";
  if (sig == shownPlan_) return;
  shownPlan_ = sig;
  planView_->clear();
  for (const PlanRow& r : plan.Rows())
    new QTreeWidgetItem(planView_, {Q(r.Datum), Q(r.Zeit), Q(r.Tag), Q(r.Nr), Q(Shown(r)), Q(r.Flag)});
  for (int c = 0; c < planView_->columnCount(); ++c) planView_->resizeColumnToContents(c);
  // The first dated row is the next start (the plan is sorted, monitor rows last).
  QString state;
  if (!app_.AutomatikActive) {
    state = QStringLiteral("Automatik ist aus (Start mit \"Automatik\").");
  } else if (plan.Empty()) {
    state = QStringLiteral("Automatik läuft, nichts geplant.");
  } else {
    const PlanRow& next = plan.Row(0);
    state = next.IsMonitor() ? QStringLiteral("Automatik läuft: Ordnerüberwachung %1").arg(Q(Shown(next)))
                             : QStringLiteral("Automatik läuft, nächster Start: %1 %2 %3")
                                   .arg(Q(next.Datum), Q(next.Zeit), Q(next.Auftrag));
  }
  planState_->setText(state);
  ReportIdleMonitorsOfPlan();
}

}  // namespace kv
