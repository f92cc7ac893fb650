// What the window shows of a run besides its summary: the error counters after a failed
// run, the "Protokoll" mark of a failed run gone once the next run starts, a halted run
// without the tick of a good one, and the current archive folder of the job that runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QLabel>
#include <filesystem>
#include <map>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::WindowTest;

// Builds the section of one job. The number must match the one that leads the job's line in the
// list: "0Nachtlauf=1" belongs to [job0]. Extra settings in the last parameter must each end with
// their own line break, since only the blank line after the section is added here.
std::string Job(int n, const std::string& src, const std::string& dst,
                const std::string& more = "") {
  return "[job" + std::to_string(n) + "]\r\nFormVersion=0\r\nSuchPfad_Text=" + src + "\r\nZielPfad_Text=" + dst +
         "\r\nOptSubPfad_Checked=True\r\n" + more + "\r\n";
}

class WindowRunFields : public WindowTest {
 protected:
  // The folder "fehlt" is deliberately not created; a job that reads from it is the failing run.
  void SetUp() override {
    WindowTest::SetUp();
    for (const char* d : {"/home/quelle", "/home/quelle2", "/home/ziel", "/home/archiv"}) fs::create_directories(root + d);
    for (const char* f : {"/home/quelle/a.txt", "/home/quelle/b.txt", "/home/quelle2/zweiter.txt"})
      ASSERT_TRUE(WriteFileAtomic(root + f, std::string(100, 'x')));
    in.args = {file};
  }
  void WriteJobs(const std::string& list, const std::string& jobs) {
    ASSERT_TRUE(WriteFileAtomic(file, "[JobList]\r\n" + list + "\r\n" + jobs + "[common]\r\nFormVersion=0\r\n\r\n"));
  }
  // Runs all jobs and returns once the run is over. The handler already installed is called first,
  // so the window still shows the outcome before the flag is set.
  void RunAll(TKARVENOF& w) {
    bool ended = false;
    const auto previous = w.App().RunEnded;
    w.App().RunEnded = [&, previous](const AppState::RunSummary& s) {
      if (previous) previous(s);
      ended = true;
    };
    w.Action("A_Start")->trigger();
    // The end must have been reported and the session must no longer be active; a next run or a
    // check of the fields relies on both.
    ASSERT_TRUE(RunUntil([&] { return ended && !w.App().Session.RunActive; }, 180000));
    // The handler refers to the local flag, so it must be gone before this method returns.
    w.App().RunEnded = previous;
    Pump();
  }
  std::string Field(TKARVENOF& w, const char* name) { return w.DisplayField(name)->Text().toStdString(); }
};

TEST_F(WindowRunFields, CountersAfterAFailedRunAndTheMarkGoesWithTheNextStart) {
  WriteJobs("0Nachtlauf=1\r\n", Job(0, root + "/home/fehlt", root + "/home/ziel"));
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  RunAll(w);
  EXPECT_EQ(Field(w, "ErrorCount"), "1");
  EXPECT_EQ(Field(w, "ErrorCountAll"), "1");
  EXPECT_EQ(Field(w, "ErrorSize"), "0,000");
  for (const char* zero : {"ErrorExtern", "ErrorHtml", "ErrorSql"}) EXPECT_EQ(Field(w, zero), "0") << zero;
  EXPECT_TRUE(w.Pages()->property("ErrorMark").toBool());

  // The source is mended in the session only; the job file still names the missing folder.
  app.Session.Opt("SuchPfad").SetText(root + "/home/quelle");
  std::vector<bool> markDuringRun;
  // The subscriber looks at the window in the middle of the run. Texts without ".txt" are not the
  // test's files and are skipped, and the display is refreshed first so that the mark read is the
  // current one.
  const SubscriptionId seen = app.Session.Opt("AktDatei").Subscribe([&](Option& o) {
    if (o.Text().find(".txt") == std::string::npos) return;
    w.RefreshRunDisplay();
    markDuringRun.push_back(w.Pages()->property("ErrorMark").toBool());
  });
  RunAll(w);
  app.Session.Opt("AktDatei").Unsubscribe(seen);
  // front() needs an entry; an empty list would mean that the run never reached a file.
  ASSERT_FALSE(markDuringRun.empty());
  EXPECT_FALSE(markDuringRun.front()) << "the failed run's mark goes when the next run starts";
  EXPECT_FALSE(w.Pages()->property("ErrorMark").toBool());
  EXPECT_EQ(Field(w, "ErrorCountAll"), "0");
  w.close();
}

TEST_F(WindowRunFields, AHaltedRunShowsNoTick) {
  WriteJobs("0Nachtlauf=1\r\n", Job(0, root + "/home/quelle", root + "/home/ziel"));
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  // Halts from inside the run, as soon as a file is shown and "Halt" is enabled, so no timing is
  // needed to catch the run while it is active.
  const SubscriptionId seen = app.Session.Opt("AktDatei").Subscribe([&](Option& o) {
    if (o.Text().find(".txt") == std::string::npos || !w.Action("A_Halt")->isEnabled()) return;
    w.Action("A_Halt")->trigger();
  });
  RunAll(w);
  app.Session.Opt("AktDatei").Unsubscribe(seen);
  EXPECT_TRUE(w.RunStatusImage()->property("RunHalted").toBool()) << "the halted image, not the tick";
  // A halt is a state of its own and must not count as a failure.
  EXPECT_FALSE(w.RunStatusImage()->property("RunFailed").toBool());
  EXPECT_TRUE(w.RunSummaryLabel()->text().contains(QStringLiteral(", angehalten"))) << w.RunSummaryLabel()->text().toStdString();
  w.close();
}

// Both jobs run in one start, the one with an archive first, so a folder left over from it would
// show up at the second job's file.
TEST_F(WindowRunFields, TheArchiveFolderShownIsTheRunningJobs) {
  WriteJobs("0Mit Archiv=1\r\n1Ohne Archiv=1\r\n",
            Job(0, root + "/home/quelle", root + "/home/ziel",
                "OptArchiv_Checked=True\r\nArchivPfad_Text=" + root + "/home/archiv\r\n") +
                Job(1, root + "/home/quelle2", root + "/home/ziel"));
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  std::map<std::string, std::string> archiveShown;  // file -> "Aktueller Archivordner"
  const SubscriptionId seen = app.Session.Opt("AktDatei").Subscribe([&](Option& o) {
    const std::string name = o.Text();
    if (name.find(".txt") == std::string::npos) return;
    w.RefreshRunDisplay();
    // The key is the text after the last slash, so ".../quelle2/zweiter.txt" becomes
    // "zweiter.txt". A file reported more than once keeps the last value.
    archiveShown[name.substr(name.rfind('/') + 1)] = Field(w, "AktArchiv");
  });
  RunAll(w);
  app.Session.Opt("AktDatei").Unsubscribe(seen);
  ASSERT_EQ(archiveShown.count("a.txt"), 1U);
  // The entry must be proven first: operator[] would create a missing one as an empty string,
  // which is just what the check of this file expects.
  ASSERT_EQ(archiveShown.count("zweiter.txt"), 1U);
  EXPECT_NE(archiveShown["a.txt"].find(root + "/home/archiv"), std::string::npos) << archiveShown["a.txt"];
  EXPECT_EQ(archiveShown["zweiter.txt"], "") << "the job without an archive shows none";
  w.close();
}

}  // namespace
}  // namespace kv
