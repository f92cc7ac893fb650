// "Automatik" plans what the window shows: the current job's unsaved monitor tick and
// schedule and the unsaved program schedule go into the job file first and stay in the
// window. A temporary job file is asked for as at "Beenden"; a save that fails keeps the
// automatic mode off and the window as it is.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>

#include "WindowTestUtil.h"
#include "controls/kvlbledt.h"
#include "foundation/MessageBoxes.h"
#include "foundation/UiHost.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/OptionCatalog.h"
#include "jobs/state/DialogHooks.h"

namespace kv {
namespace {

using test::WindowTest;

using test::AnsweringBoxes;

// Shows the page that holds an option, so that its editor can be clicked. Only the part before " /
// " counts: "A / B" shows "A", and a page without the separator is used whole. The option must be
// in the catalog, as the result of Find is used unchecked.
void ShowPageOf(TKARVENOF& w, const std::string& option) {
  const std::string page = OptionCatalog::Instance().Find(option)->page;
  w.ShowPage(page.substr(0, page.find(" / ")));
  WindowTest::Pump();
}

// The user's click on a check box, and every weekday of a week list ticked by the keyboard.
void Tick(TKARVENOF& w, const char* option) {
  ShowPageOf(w, option);
  QWidget* box = w.Binder().Editor(option);
  ASSERT_NE(box, nullptr) << option;
  // Aims 8 pixels from the left edge at half height, at the tick mark itself; the middle of a wide
  // check box may lie beside its caption.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  WindowTest::Pump();
}
void TickWeek(TKARVENOF& w, const char* option) {
  ShowPageOf(w, option);
  auto* list = qobject_cast<TkvCheckListBox*>(w.Binder().Editor(option));
  ASSERT_NE(list, nullptr) << option;
  list->setFocus();
  // Space toggles a row, so the list must start with no day ticked. Seven ticked days give
  // 1+2+4+8+16+32+64 = 127, the EditValue the cases expect.
  for (int day = 0; day < 7; ++day) {
    list->setCurrentRow(day);
    QTest::keyClick(list, Qt::Key_Space);
  }
  WindowTest::Pump();
}

// The plan's rows as "Nr:Tag" ("1:--" the monitor of job 1, "0:Mo" the program schedule).
std::vector<std::string> PlanRows(TKARVENOF& w) {
  std::vector<std::string> rows;
  // Every row that is no monitor reads "Tag" whatever its weekday, so the expected rows don't
  // depend on the day the test runs.
  const PlanList& plan = w.Automatic().TimeView;
  for (int k = 0; k < plan.Count(); ++k)
    rows.push_back(plan.Row(k).Nr + ":" + (plan.Row(k).IsMonitor() ? "--" : "Tag"));
  return rows;
}

// SetUp replaces %SRC% and %DST% with real folders. The cases change only the first job; the
// second has no monitor or schedule and must stay out of the plan. Section job0 appears in the
// plan as number 1, since 0 stands for the program schedule.
constexpr const char* kTwoJobs =
    "[JobList]\r\n0Eingang=1\r\n1Nachtlauf=1\r\n\r\n"
    "[job0]\r\nFormVersion=0\r\nSuchPfad_Text=%SRC%\r\nZielPfad_Text=%DST%\r\n\r\n"
    "[job1]\r\nFormVersion=0\r\nSuchPfad_Text=%SRC%\r\nZielPfad_Text=%DST%\r\n\r\n"
    "[common]\r\nFormVersion=0\r\n\r\n";

// One case: setUp acts on the shown window, planned is compared with PlanRows including the order,
// and each stored entry is looked up both in the job file and in the window's options.
struct SetUpCase {
  const char* name;
  std::function<void(TKARVENOF&)> setUp;
  std::vector<std::string> planned;
  std::vector<std::pair<const char*, const char*>> stored;  // section, key=value
  // Found by GoogleTest when it prints the parameter, so a failure names the case instead of
  // dumping bytes.
  friend void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }
};

// The stored values differ in form by option: "True" under _Checked, "cbsChecked" under _State,
// and a number under _EditValue for the week lists.
const SetUpCase kSetUps[] = {
    {"MonitorTicked",
     [](TKARVENOF& w) {
       Tick(w, "optFolderMon1");
       Tick(w, "OptFolderMonFileName");
     },
     {"1:--"},
     {{"job0", "optFolderMon1_Checked=True"}, {"job0", "OptFolderMonFileName_Checked=True"}}},
    {"JobScheduleAsTheGuideSays",
     [](TKARVENOF& w) {
       Tick(w, "JobZeitsteuerung");
       TickWeek(w, "JobWochentag");
     },
     {"1:Tag"},
     {{"job0", "JobZeitsteuerung_State=cbsChecked"}, {"job0", "JobWochentag_EditValue=127"}}},
    {"MonitorAndProgramSchedule",
     [](TKARVENOF& w) {
       Tick(w, "optFolderMon1");
       Tick(w, "ProgZeitsteuerung");
       TickWeek(w, "ProgWochentag");
     },
     {"0:Tag", "1:--"},
     {{"job0", "optFolderMon1_Checked=True"},
      {"common", "ProgZeitsteuerung_Checked=True"},
      {"common", "ProgWochentag_EditValue=127"}}},
};

// Shared by both parameterised suites: message boxes are answered by `answering`, which also
// records the questions, and the job file holds two jobs on real paths before a window opens it.
class WindowAutomaticTakesChanges : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // `answering` belongs to the fixture and so outlives the windows, which are locals of the
    // tests.
    SetUiHost(&answering);
    src = root + "/home/eingang";
    std::filesystem::create_directories(src);
    std::string text = kTwoJobs;
    // The search starts again from the beginning after each replacement until the mark is gone,
    // which covers both jobs. A value must therefore not contain its own mark, or the loop would
    // not end.
    for (const auto& [mark, value] : {std::pair{std::string("%SRC%"), src}, {"%DST%", root + "/home/ziel"}})
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    ASSERT_TRUE(WriteFileAtomic(file, text));
    in.args = {file};
  }
  // Returns the entry in the same "key=value" form as the expectation, so that a mismatch shows
  // what is really there. For "optFolderMon1_Checked=True" with no such key it gives
  // "optFolderMon1_Checked=(fehlt)".
  static std::string Stored(const IniFile& ini, const std::string& section, const std::string& keyValue) {
    const std::string key = keyValue.substr(0, keyValue.find('='));
    return key + "=" + ini.ReadString(section, key, "(fehlt)");
  }
  AnsweringBoxes answering;
  std::string src;
};

class WindowAutomaticPlans : public WindowAutomaticTakesChanges, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(WindowAutomaticPlans, WhatTheWindowShowsUnsaved) {
  const SetUpCase& c = GetParam();
  AppState app;
  TKARVENOF w(app, in);
  w.show();
  Pump();
  c.setUp(w);
  ASSERT_TRUE(app.Session.SaveActionEnabled) << "the set-up is unsaved";
  w.Action("A_TIMER")->trigger();
  // The plan may fill some time after the trigger, hence up to 10 seconds of waiting.
  ASSERT_TRUE(RunUntil([&] { return !w.Automatic().TimeView.Empty(); }, 10000));
  EXPECT_TRUE(app.AutomatikActive);
  EXPECT_EQ(PlanRows(w), c.planned);
  EXPECT_TRUE(answering.questions.empty()) << "a job file of the user's is saved without a question";
  // The job file holds the set-up, and the window still shows it.
  const IniFile ini(file);
  // Written from the session's options and not read from disk, so window and job file can be
  // compared key by key.
  IniFile shown;
  ASSERT_TRUE(WriteStorageSection(app.Session.Model(), Storage::Job, shown, "job0"));
  ASSERT_TRUE(WriteStorageSection(app.Session.Model(), Storage::Common, shown, "common"));
  for (const auto& [section, keyValue] : c.stored) {
    EXPECT_EQ(Stored(ini, section, keyValue), keyValue) << "in the job file";
    EXPECT_EQ(Stored(shown, section, keyValue), keyValue) << "in the window";
  }
  // The mode is ended and its end awaited before the window closes.
  w.Action("A_Halt")->trigger();
  ASSERT_TRUE(RunUntil([&] { return !app.AutomatikActive; }, 5000));
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowAutomaticPlans, ::testing::ValuesIn(kSetUps),
                         [](const ::testing::TestParamInfo<SetUpCase>& p) { return std::string(p.param.name); });

// The two starting points: no job file named at all, or the user's own file that can't be written
// when the mode starts.
enum class Start { TempJobFile, ReadOnlyJobFile };

// modeOn decides most of what is expected: the plan's rows, whether the job file holds the
// monitor, and whether the window still counts as unsaved.
struct AskCase {
  const char* name;
  Start start;
  int answer;              // to the question before the mode (temporary job file)
  bool savedAs;            // "Speichern unter" chooses the default job file
  bool modeOn;
  friend void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }
};

// With a temporary file, No starts the mode on that file and Yes needs a name from "Speichern
// unter"; aborting or cancelling keeps the mode off. In the read-only case no question comes, so
// its answer is never used.
const AskCase kAsks[] = {
    {"TempJobFileKeptForTheMode", Start::TempJobFile, kMrNo, false, true},
    {"TempJobFileSavedAs", Start::TempJobFile, kMrYes, true, true},
    {"TempJobFileQuestionAborted", Start::TempJobFile, kMrAbort, false, false},
    {"TempJobFileSaveAsCancelled", Start::TempJobFile, kMrYes, false, false},
    {"ReadOnlyJobFileSaveAsCancelled", Start::ReadOnlyJobFile, kMrYes, false, false},
};

class WindowAutomaticAsks : public WindowAutomaticTakesChanges, public ::testing::WithParamInterface<AskCase> {};

TEST_P(WindowAutomaticAsks, OrKeepsTheModeOffAndTheWindowAsItIs) {
  const AskCase& c = GetParam();
  // Without an argument the window starts on a temporary job file, which the assertion on
  // TempJobFile confirms.
  if (c.start == Start::TempJobFile) in.args = {};
  answering.answer = c.answer;
  AppState app;
  TKARVENOF w(app, in);
  ASSERT_EQ(app.TempJobFile, c.start == Start::TempJobFile);
  ScriptedDialogHooks dialogs;
  const std::string chosen = root + "/data/karveno.kvc";
  // With no answer queued, "Speichern unter" counts as cancelled.
  if (c.savedAs) dialogs.saveAnswers.push_back(chosen);
  app.SetDialogs(&dialogs);
  w.show();
  Pump();
  if (c.start == Start::ReadOnlyJobFile) {
    // Write permission goes only after the window has loaded the file, so that the save before the
    // mode is what fails.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  }
  // The source typed as a new user would, the monitor ticked.
  ShowPageOf(w, "SuchPfad");
  QWidget* source = w.Binder().Editor("SuchPfad");
  source->setFocus();
  // Ctrl+A selects what is there, so the typing replaces it; Tab then leaves the edit as a user
  // would.
  QTest::keyClick(source, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(source, QString::fromStdString(src));
  QTest::keyClick(source, Qt::Key_Tab);
  Tick(w, "optFolderMon1");

  w.Action("A_TIMER")->trigger();
  Pump();
  if (c.start == Start::TempJobFile) {
    ASSERT_EQ(answering.questions.size(), 1U);
    EXPECT_NE(answering.questions[0].find("Vor dem Start der Automatik speichern?"), std::string::npos)
        << answering.questions[0];
  } else {
    EXPECT_TRUE(answering.questions.empty());
    EXPECT_EQ(dialogs.saveRequests.size(), 1U) << "the failed save offers \"Speichern unter\"";
  }
  EXPECT_EQ(app.AutomatikActive, c.modeOn);
  EXPECT_EQ(PlanRows(w), c.modeOn ? std::vector<std::string>{"1:--"} : std::vector<std::string>{});
  // Nothing of the set-up is lost: in the window, and in the job file the mode reads.
  EXPECT_TRUE(app.Session.Opt("optFolderMon1").Checked());
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), src);
  if (c.modeOn) {
    const IniFile ini(app.Session.JobFileName());
    EXPECT_EQ(ini.ReadString("job0", "optFolderMon1_Checked", ""), "True");
    // True on both sides only for the saved-as case; when the answer was No, the session must
    // still be on a file other than the chosen one.
    EXPECT_EQ(app.Session.JobFileName() == chosen, c.savedAs);
  } else {
    EXPECT_TRUE(app.Session.SaveActionEnabled) << "still shown as unsaved";
  }
  if (app.AutomatikActive) {
    w.Action("A_Halt")->trigger();
    ASSERT_TRUE(RunUntil([&] { return !app.AutomatikActive; }, 5000));
  }
  // `dialogs` is declared after `app` and is destroyed before it, so the pointer must be taken
  // back first.
  app.SetDialogs(nullptr);
  ::chmod(file.c_str(), 0644);
  answering.answer = kMrNo;  // the closing drops what is left
  w.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowAutomaticAsks, ::testing::ValuesIn(kAsks),
                         [](const ::testing::TestParamInfo<AskCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv
