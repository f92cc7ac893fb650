// A run the user can follow in the window: the pass mode colours the file tool bar, the
// run time runs in the status bar and stays there after the run with the run's summary
// line, a run with errors marks "Protokoll"; typed digits set time and date fields; and
// "Beenden" asks before it drops unsaved changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"
#include "foundation/Stopwatch.h"
#include "jobs/options/OptionCatalog.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::WindowTest;

std::string OneJob(const std::string& src, const std::string& dst, bool saveOnClose) {
  const char* save = saveOnClose ? "True" : "False";
  return "[JobList]\r\n0Nachtlauf=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src +
         "\r\nZielPfad_Text=" + dst + "\r\nOptSubPfad_Checked=True\r\nSaveKonfig_Checked=" + save + "\r\n\r\n[common]\r\nFormVersion=0\r\nSaveKonfig_Checked=" +
         save + "\r\n\r\n";
}

QColor ToolBarColor(TKARVENOF& w) {
  auto* bar = w.findChild<QToolBar*>(QStringLiteral("dxBarManager1Bar1"));
  return bar ? bar->property("StatusColor").value<QColor>() : QColor();
}

bool ProtocolTabMarked(TKARVENOF& w) {
  const int i = w.Pages()->indexOf(w.Page("Protokoll"));
  return i >= 0 && w.Pages()->tabBar()->tabTextColor(i) == QColor(Qt::red) && !w.Pages()->tabIcon(i).isNull();
}

class WindowRunView : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    src = root + "/home/quelle";
    dst = root + "/home/ziel";
    fs::create_directories(src + "/sub");
    fs::create_directories(dst);
    ASSERT_TRUE(WriteFileAtomic(src + "/a.txt", "a"));
    ASSERT_TRUE(WriteFileAtomic(src + "/sub/b.txt", "bb"));
    in.args = {file};
  }
  void TearDown() override {
    SetStopwatchClockForTesting({});
    WindowTest::TearDown();
  }
  // Starts the job and waits until the window shows the run's summary.
  static void RunJob(TKARVENOF& w) {
    w.RunSummaryLabel()->clear();
    w.Action("A_Start")->trigger();
    ASSERT_TRUE(RunUntil([&] { return !w.RunSummaryLabel()->text().isEmpty() && !w.App().Session.RunActive; }));
    Pump();
  }
  static void ShowOn(TKARVENOF& w, const char* page) {
    w.show();
    Pump();
    w.ShowPage(page);
    Pump();
  }
  std::string src, dst;
};

TEST_F(WindowRunView, ModeColourRunTimeAndSummaryDuringAndAfterTheRun) {
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(src, dst, true)));
  // A clock the test moves: every file takes a minute.
  std::int64_t nowMs = 1000;
  SetStopwatchClockForTesting([&] { return nowMs; });
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  EXPECT_EQ(w.RunTimeLabel()->text(), QStringLiteral("Laufzeit 000:00:00:00"));
  const QColor idle = ToolBarColor(w);
  EXPECT_EQ(idle, QColor(230, 230, 250));

  std::vector<QColor> colours;
  std::vector<QString> times;
  const SubscriptionId seen = app.Session.Opt("AktDatei").Subscribe([&](Option& o) {
    if (o.Text().find(".txt") == std::string::npos) return;
    nowMs += 60000;
    w.RefreshRunDisplay();
    colours.push_back(ToolBarColor(w));
    times.push_back(w.RunTimeLabel()->text());
  });
  RunJob(w);
  app.Session.Opt("AktDatei").Unsubscribe(seen);

  ASSERT_TRUE(fs::exists(dst + "/sub/b.txt"));
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.front(), QColor(204, 255, 204)) << "the copy pass shows light green";
  EXPECT_NE(times.front(), QStringLiteral("Laufzeit 000:00:00:00")) << "the run time runs during the run";
  // After the run: the idle colour, the run's own time, its summary, no error mark.
  EXPECT_EQ(ToolBarColor(w), idle);
  const QString after = w.RunTimeLabel()->text();
  EXPECT_TRUE(after.startsWith(QStringLiteral("Laufzeit 000:00:0"))) << after.toStdString();
  EXPECT_NE(after, QStringLiteral("Laufzeit 000:00:00:00"));
  nowMs += 3600000;  // a later tick of the clock does not change what the run took
  Pump();
  EXPECT_EQ(w.RunTimeLabel()->text(), after);
  EXPECT_TRUE(w.RunSummaryLabel()->text().startsWith(QStringLiteral("KARVENO: 2 kopiert, 0 übersprungen")))
      << w.RunSummaryLabel()->text().toStdString();
  EXPECT_TRUE(w.RunSummaryLabel()->text().contains(QStringLiteral(" 0 Fehler")));
  EXPECT_FALSE(ProtocolTabMarked(w));
  w.close();
}

TEST_F(WindowRunView, ARunWithAMissingSourceSaysSoAndMarksProtocol) {
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(root + "/home/fehlt", dst, true)));
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  RunJob(w);
  const QString line = w.RunSummaryLabel()->text();
  EXPECT_TRUE(line.startsWith(QStringLiteral("KARVENO: 0 kopiert"))) << line.toStdString();
  EXPECT_FALSE(line.contains(QStringLiteral(" 0 Fehler"))) << line.toStdString();
  EXPECT_TRUE(ProtocolTabMarked(w));
  EXPECT_FALSE(w.Pages()->tabToolTip(w.Pages()->indexOf(w.Page("Protokoll"))).isEmpty());
  // A run without errors takes the mark away again.
  app.Session.Opt("SuchPfad").SetText(src);
  RunJob(w);
  EXPECT_FALSE(ProtocolTabMarked(w));
  w.close();
}

// A message box host that records the three-button question and answers it.
class AnsweringBoxes : public test::RecordingBoxes {
 public:
  int ShowMsgDlg(const std::string& text, int, int, int) override {
    asked.push_back(text);
    return answer;
  }
  std::vector<std::string> asked;
  int answer = kMrAbort;
};

struct CloseCase {
  const char* name;
  bool saveOnClose;
  int answer;
  bool asks;
  bool closes;
  bool saved;
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class WindowCloseAsks : public WindowRunView, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowCloseAsks, BeendenWithUnsavedChanges) {
  const CloseCase& c = GetParam();
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(src, dst, c.saveOnClose)));
  AnsweringBoxes ask;
  ask.answer = c.answer;
  SetUiHost(&ask);
  {
    AppState app;
    TKARVENOF w(app, in);
    w.show();
    Pump();
    w.ShowPage("Auswahl");
    Pump();
    QWidget* target = w.Binder().Editor("ZielPfad");
    target->setFocus();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, QStringLiteral("/anderswo"));
    QTest::keyClick(target, Qt::Key_Tab);
    Pump();
    ASSERT_TRUE(w.Action("A_Sichern")->isEnabled());
    w.Action("A_Beenden")->trigger();
    if (c.closes) ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }));
    else Pump();
    EXPECT_EQ(w.isVisible(), !c.closes);
    EXPECT_EQ(ask.asked.size(), c.asks ? 1U : 0U);
    if (!c.closes) {
      EXPECT_TRUE(w.Action("A_Sichern")->isEnabled()) << "the changes are still there";
      // The second "Beenden" is answered with "Nein".
      ask.answer = kMrNo;
      w.Action("A_Beenden")->trigger();
      ASSERT_TRUE(RunUntil([&] { return !w.isVisible(); }));
    }
  }
  SetUiHost(&boxes);
  EXPECT_EQ(IniFile(file).ReadString("job0", "ZielPfad_Text", "") == "/anderswo", c.saved);
}

const CloseCase kCloseCases[] = {
    {"SavedByTheOptionWithoutAQuestion", true, kMrAbort, false, true, true},
    {"AnsweredYesSaves", false, kMrYes, true, true, true},
    {"AnsweredNoDrops", false, kMrNo, true, true, false},
    {"CancelledStaysOpen", false, kMrAbort, true, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, WindowCloseAsks, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

// Digits typed into a date field type over the day, and the half-typed day is not
// written back into the field while the second digit is still to come.
TEST_F(WindowRunView, DateFieldTakesTypedDigits) {
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(src, dst, true)));
  AppState app;
  TKARVENOF w(app, in);
  ShowOn(w, "Planung");
  QWidget* date = w.Binder().Editor("JobStopDatum");
  ASSERT_NE(date, nullptr);
  const double before = app.Session.Opt("JobStopDatum").Date();
  date->setFocus();
  QTest::keyClick(date, Qt::Key_Home);
  QTest::keyClick(date, Qt::Key_1);
  Pump();
  QTest::keyClick(date, Qt::Key_5);
  Pump();
  EXPECT_EQ(qobject_cast<QAbstractSpinBox*>(date)->text(), QStringLiteral("15.12.2100"));
  EXPECT_EQ(app.Session.Opt("JobStopDatum").Date(), before - 16) << "31.12. becomes 15.12.";
  w.close();
}

// Typed digits count at once: "Speichern" from the tool bar (which takes no focus) saves
// the time while its field still has the focus.
TEST_F(WindowRunView, TimeStillBeingTypedIsSaved) {
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(src, dst, false)));
  AppState app;
  TKARVENOF w(app, in);
  ShowOn(w, "Planung");
  QWidget* time = w.Binder().Editor("FreigabeVon");
  ASSERT_NE(time, nullptr);
  time->setFocus();
  QTest::keyClick(time, Qt::Key_Home);
  QTest::keyClicks(time, QStringLiteral("2230"));
  Pump();
  ASSERT_TRUE(time->hasFocus());
  ASSERT_TRUE(w.Action("A_Sichern")->isEnabled()) << "the typed digits count at once";
  w.Action("A_Sichern")->trigger();
  Pump();
  EXPECT_EQ(IniFile(file).ReadString("job0", "FreigabeVon_Time", ""), "0.9375");
  w.close();
}

}  // namespace
}  // namespace kv
