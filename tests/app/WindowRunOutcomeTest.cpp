// What the status bar says of a run: a failed run shows the error image and its first
// error, never the tick of a good run; a new run clears the previous outcome; the caption
// shows the file a run copies and nothing of it after the run; "Halt" is enabled only while something runs;
// the figures are grouped by thousands.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <filesystem>

#include "WindowTestUtil.h"
#include "app/CopyProgressItem.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::WindowTest;

std::string OneJob(const std::string& src, const std::string& dst) {
  return "[JobList]\r\n0Nachtlauf=1\r\n\r\n[job0]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + dst +
         "\r\nOptSubPfad_Checked=True\r\nSaveKonfig_Checked=True\r\n\r\n[common]\r\nFormVersion=0\r\nSaveKonfig_Checked=True\r\n\r\n";
}

bool ShowsFailure(TKARVENOF& w) { return w.RunStatusImage()->property("RunFailed").toBool(); }

class WindowRunOutcome : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    src = root + "/home/quelle";
    dst = root + "/home/ziel";
    fs::create_directories(src);
    fs::create_directories(dst);
    ASSERT_TRUE(WriteFileAtomic(src + "/a.txt", std::string(136, 'a')));
    in.args = {file};
  }
  // Starts the job and waits until the run is over and its outcome is shown.
  void RunJob(TKARVENOF& w) {
    ended = false;
    w.Action("A_Start")->trigger();
    ASSERT_TRUE(RunUntil([&] { return ended && !w.App().Session.RunActive; }, 180000));
    Pump();
  }
  void WatchRuns(AppState& app) {
    const auto previous = app.RunEnded;
    app.RunEnded = [this, previous](const AppState::RunSummary& s) {
      if (previous) previous(s);
      ended = true;
    };
  }
  std::string src, dst;
  bool ended = false;
};

TEST_F(WindowRunOutcome, AFailedRunShowsItsFirstErrorAndNoTick) {
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(root + "/home/fehlt", dst)));
  AppState app;
  TKARVENOF w(app, in);
  WatchRuns(app);
  w.show();
  Pump();
  EXPECT_FALSE(ShowsFailure(w));
  RunJob(w);
  EXPECT_TRUE(ShowsFailure(w)) << "the error state, not the tick";
  const QString line = w.RunSummaryLabel()->text();
  EXPECT_TRUE(line.startsWith(QStringLiteral("KARVENO: 0 kopiert"))) << line.toStdString();
  // The first error stands before the protocol path, which a narrow bar cuts first.
  const qsizetype first = line.indexOf(QStringLiteral("(erster Fehler: Quellordner wurde nicht gefunden "));
  EXPECT_GT(first, 0) << line.toStdString();
  EXPECT_TRUE(line.contains(QString::fromStdString(root + "/home/fehlt)"))) << line.toStdString();
  const qsizetype protocol = line.indexOf(QStringLiteral("; "));
  EXPECT_TRUE(protocol < 0 || protocol > first) << line.toStdString();
  EXPECT_FALSE(line.contains(QLatin1Char('\n')));
  // On a screen 1024 wide the bar shows the error first and whole, the path's end kept.
  w.resize(1016, 736);
  Pump();
  const QString shown = w.RunSummaryLabel()->ShownText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Erster Fehler: Quellordner wurde nicht gefunden /"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("fehlt"))) << shown.toStdString();
  EXPECT_EQ(w.RunSummaryLabel()->toolTip(), line) << "the hint holds the whole line";

  // The next run clears the outcome as it starts and shows its own.
  app.Session.Opt("SuchPfad").SetText(src);
  std::vector<QString> duringRun;
  std::vector<bool> failureDuringRun;
  const SubscriptionId seen = app.Session.Opt("AktDatei").Subscribe([&](Option& o) {
    if (o.Text().find(".txt") == std::string::npos) return;
    w.RefreshRunDisplay();
    duringRun.push_back(w.RunSummaryLabel()->text());
    failureDuringRun.push_back(ShowsFailure(w));
  });
  RunJob(w);
  app.Session.Opt("AktDatei").Unsubscribe(seen);
  ASSERT_FALSE(duringRun.empty());
  EXPECT_TRUE(duringRun.front().isEmpty()) << duringRun.front().toStdString();
  EXPECT_FALSE(failureDuringRun.front());
  EXPECT_FALSE(ShowsFailure(w));
  EXPECT_TRUE(w.RunSummaryLabel()->text().startsWith(QStringLiteral("KARVENO: 1 kopiert")))
      << w.RunSummaryLabel()->text().toStdString();
  w.close();
}

TEST_F(WindowRunOutcome, NothingOfTheLastCopyStaysAndHaltOnlyWhileRunning) {
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(src, dst)));
  AppState app;
  TKARVENOF w(app, in);
  WatchRuns(app);
  w.show();
  Pump();
  QAction* halt = w.Action("A_Halt");
  EXPECT_FALSE(halt->isEnabled()) << "nothing runs after the start";
  std::vector<bool> haltDuringRun;
  std::vector<QString> captionDuringRun;
  const SubscriptionId seen = app.Session.Opt("AktDatei").Subscribe([&](Option& o) {
    if (o.Text().find(".txt") == std::string::npos) return;
    Pump();
    haltDuringRun.push_back(halt->isEnabled());
    captionDuringRun.push_back(w.ProgressItem()->Caption());
  });
  RunJob(w);
  app.Session.Opt("AktDatei").Unsubscribe(seen);
  ASSERT_TRUE(fs::exists(dst + "/a.txt"));
  ASSERT_FALSE(haltDuringRun.empty());
  EXPECT_TRUE(haltDuringRun.front()) << "a run can be halted";
  EXPECT_TRUE(captionDuringRun.front().startsWith(QStringLiteral("a.txt"))) << "the run shows its file";
  EXPECT_FALSE(halt->isEnabled()) << "nothing to halt after the run";
  EXPECT_TRUE(w.ProgressItem()->Caption().isEmpty())
      << "nothing of the last copied file stays after a good run: " << w.ProgressItem()->Caption().toStdString();
  // A run that copies nothing names no file with the bytes of the last one ("* = 136").
  app.Session.Opt("SuchPfad").SetText(root + "/home/fehlt");
  RunJob(w);
  EXPECT_FALSE(w.ProgressItem()->Caption().contains(QStringLiteral("136")))
      << w.ProgressItem()->Caption().toStdString();
  EXPECT_TRUE(w.ProgressItem()->Caption().isEmpty()) << w.ProgressItem()->Caption().toStdString();
  w.close();
}

struct FigureCase {
  const char* name;
  long long copied, skipped, deleted, errors;
  const char* line;
  friend void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }
};

const FigureCase kFigures[] = {
    {"Small", 3, 0, 1, 0, "KARVENO: 3 kopiert, 0 übersprungen, 1 gelöscht, 0 Fehler"},
    {"TenThousand", 10000, 1234567, 0, 0, "KARVENO: 10.000 kopiert, 1.234.567 übersprungen, 0 gelöscht, 0 Fehler"},
    {"ManyErrors", 0, 0, 0, 2500, "KARVENO: 0 kopiert, 0 übersprungen, 0 gelöscht, 2.500 Fehler"},
};

class WindowRunFigures : public WindowRunOutcome, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(WindowRunFigures, GroupedByThousands) {
  const FigureCase& c = GetParam();
  ASSERT_TRUE(WriteFileAtomic(file, OneJob(src, dst)));
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  AppState::RunSummary s;
  s.copied = c.copied;
  s.skipped = c.skipped;
  s.deleted = c.deleted;
  s.errors = c.errors;
  s.protocolFile = "/p/x_V.LOG";
  app.RunEnded(s);
  Pump();
  EXPECT_TRUE(w.RunSummaryLabel()->text().startsWith(QString::fromUtf8(c.line))) << w.RunSummaryLabel()->text().toStdString();
  EXPECT_EQ(ShowsFailure(w), c.errors > 0);
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowRunFigures, ::testing::ValuesIn(kFigures),
                         [](const ::testing::TestParamInfo<FigureCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
