// The plan of the automatic mode on "Planung": empty and "aus" until the automatic mode
// runs, then the job schedule's row and the next start.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include "WindowTestUtil.h"

namespace kv {
namespace {

using test::WindowTest;

// The job's own schedule is on and the program-wide one off, so the plan row the test waits for
// belongs to this job. Its name is the text expected in both the row and the state label.
constexpr const char* kScheduledJob =
    "[JobList]\r\n0Nachtsicherung=1\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=/daten\r\nJobZeitsteuerung_State=cbsChecked\r\n"
    "JobWochentag_EditValue=127\r\nJobStartzeit_Time=0.99\r\n\r\n"
    "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n";

class WindowPlanView : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(WriteFileAtomic(file, kScheduledJob));
    in.args = {file};
  }
};

TEST_F(WindowPlanView, AutomaticModeShowsItsPlanAndTheNextStart) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  w.ShowPage("Planung");
  Pump();
  QTreeWidget* plan = w.PlanViewWidget();
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->topLevelItemCount(), 0);
  EXPECT_TRUE(w.PlanStateLabel()->text().startsWith(QStringLiteral("Automatik ist aus")));

  // The plan fills only while events are processed, so the test waits for a first row. The
  // assertion also guards topLevelItem(0), which is null on an empty tree.
  w.Action("A_TIMER")->trigger();
  ASSERT_TRUE(RunUntil([&] { return plan->topLevelItemCount() > 0; }, 5000));
  EXPECT_EQ(plan->topLevelItem(0)->text(4).toStdString(), "Nachtsicherung");
  // Only the start and the end of the label are compared, because the next start between them
  // depends on the day the test runs.
  EXPECT_TRUE(w.PlanStateLabel()->text().startsWith(QStringLiteral("Automatik läuft, nächster Start:")))
      << w.PlanStateLabel()->text().toStdString();
  EXPECT_TRUE(w.PlanStateLabel()->text().endsWith(QStringLiteral("Nachtsicherung")));

  // QAction::trigger does nothing on a disabled action, so the test enables "Halt" itself and does
  // not depend on the state the window gave it.
  w.Action("A_Halt")->setEnabled(true);
  w.Action("A_Halt")->trigger();
  ASSERT_TRUE(RunUntil([&] { return plan->topLevelItemCount() == 0; }, 5000));
  EXPECT_TRUE(w.PlanStateLabel()->text().startsWith(QStringLiteral("Automatik ist aus")));
  w.close();
}

}  // namespace
}  // namespace kv
