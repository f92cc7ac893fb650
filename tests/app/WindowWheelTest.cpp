// The mouse wheel over a page scrolls it: an editor that has no focus keeps its value,
// a focused one steps, and no number of a job goes below 0.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"
#include "jobs/options/OptionCatalog.h"

namespace kv {
namespace {

using test::WindowTest;

void Wheel(QWidget* w, int steps) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

struct WheelCase {
  const char* name;
  const char* option;
  friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
};

const WheelCase kWheelCases[] = {
    {"RetryMinutesOfTheProgram", "ProgRetry"},
    {"RetryMinutesOfTheJob", "JobRetry"},
    {"AgeInMinutes", "sollMinuten"},
    {"TimeDifferenceSeconds", "diffSekunden"},
    {"SizeFilterFrom", "VonGroesse"},
    {"MonitorDelay", "OptFolderMonWait"},
};

class WindowWheel : public WindowTest, public ::testing::WithParamInterface<WheelCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    in.args = {file};
  }
};

TEST_P(WindowWheel, OnlyTheFocusedEditorTakesTheWheelAndNothingGoesBelowZero) {
  const WheelCase& c = GetParam();
  AppState app;
  TKARVENOF w(app, in);
  w.resize(1280, 600);
  w.show();
  const std::string page = OptionCatalog::Instance().Find(c.option)->page;
  w.ShowPage(page.substr(0, page.find(" / ")));
  Pump();
  auto* spin = qobject_cast<TkvSpinEdit*>(w.Binder().Editor(c.option));
  ASSERT_NE(spin, nullptr);
  w.JobListWidget()->setFocus();
  app.Session.Opt(c.option).SetValue(3);
  Pump();
  Wheel(spin, -5);
  Wheel(spin, 2);
  Pump();
  EXPECT_EQ(app.Session.Opt(c.option).Value(), 3);
  EXPECT_FALSE(spin->hasFocus());

  spin->setFocus();
  Pump();
  Wheel(spin, 1);
  Pump();
  EXPECT_EQ(app.Session.Opt(c.option).Value(), 3 + spin->Increment());
  for (int i = 0; i < 10; ++i) QTest::keyClick(spin, Qt::Key_Down);
  Pump();
  EXPECT_EQ(app.Session.Opt(c.option).Value(), 0);
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Spins, WindowWheel, ::testing::ValuesIn(kWheelCases),
                         [](const ::testing::TestParamInfo<WheelCase>& i) { return std::string(i.param.name); });

// The wheel over an unfocused editor scrolls the page instead.
TEST_F(WindowWheel, WheelOverAnUnfocusedEditorScrollsThePage) {
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  // Lower than the page, after the first show has given the window its start size.
  w.resize(1280, 500);
  w.ShowPage("Einstellung");
  Pump();
  auto* area = qobject_cast<QScrollArea*>(w.Page("Einstellung"));
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
  const int before = area->verticalScrollBar()->value();
  Wheel(w.Binder().Editor("CopyBlockSize"), -3);
  Pump();
  EXPECT_GT(area->verticalScrollBar()->value(), before);
  EXPECT_EQ(app.Session.Opt("CopyBlockSize").Value(), 0);
  w.close();
}

}  // namespace
}  // namespace kv
