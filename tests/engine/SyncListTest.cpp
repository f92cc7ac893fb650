// The Sync tab's list without a window: the texts of its columns, the marks of its
// buttons, the search that fills it by a test run, and the start button's walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "EngineFixture.h"
#include "engine/SyncList.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "platform/IniFile.h"

namespace kv::test {
namespace {

// The dates are plain text that no test here parses; an empty one stands for no file on that side.
SyncRow RowOf(const char* name, const char* sourceDate, const char* targetDate, int todo) {
  SyncRow r;
  r.Name = name;
  r.SourceDate = sourceDate;
  r.TargetDate = targetDate;
  r.Todo = todo;
  return r;
}

TEST(SyncListTexts, TodoPictureTexts) {
  EXPECT_EQ(SyncTodoText(0), "Datei vom Quell- zum Zielordner kopieren");
  EXPECT_EQ(SyncTodoText(1), "Datei vom Ziel- zum Quellordner kopieren");
  EXPECT_EQ(SyncTodoText(2), "Zieldatei löschen");
  // A number past the three known directions gives an empty text, not an error.
  EXPECT_EQ(SyncTodoText(3), "");
}

TEST(SyncListTexts, SizesInKbWithThreeDecimals) {
  struct Case {
    const char* what;
    // Held in ten-thousandths of a KB, so one byte (1/1024 KB, about 0.0010) is 10. The last case
    // is 12345678901,2345 KB, exactly halfway between two results: it must go up to ,235, where
    // rounding to even would give ,234.
    Currency kb;
    const char* text;
  };
  const Case cases[] = {
      {"nothing", 0, "0,000"},
      {"one byte", 10, "0,001"},
      {"thousands", 12345678, "1.234,568"},  // 1234,5678 KB rounded to three places
      {"a large file", 123456789012345, "12.345.678.901,235"},
  };
  for (const Case& c : cases) EXPECT_EQ(SyncSizeText(c.kb), c.text) << c.what;
}

TEST(SyncListMarks, EachButtonChangesOnlyTheRowsWithAFileOnItsSide) {
  // Rows: both sides, only the source (new file), only the target (gone in the source).
  struct Case {
    const char* what;
    void (SyncList::*mark)();
    std::vector<int> todos;
  };
  const Case cases[] = {
      {"zum Ziel kopieren", &SyncList::MarkCopyToZiel, {0, 0, 2}},
      {"Zur Quelle kopieren", &SyncList::MarkCopyToQuell, {1, 1, 1}},
      {"Zieldateien löschen", &SyncList::MarkZielDel, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    // A new list for each button, so that the marks set by one case do not become the start of the
    // next.
    SyncList list;
    list.Add(RowOf("both", "01.02.2026 10:00:00", "01.02.2026 09:00:00", 1));
    list.Add(RowOf("source only", "01.02.2026 10:00:00", "", 1));
    list.Add(RowOf("target only", "", "01.02.2026 09:00:00", 2));
    int told = 0;
    // Set after the rows are added, so only the button's own notice is counted: one for the whole
    // list, not one per changed row.
    list.OnMarksChanged = [&] { ++told; };
    (list.*c.mark)();
    std::vector<int> todos;
    for (const SyncRow& r : list.Rows()) todos.push_back(r.Todo);
    EXPECT_EQ(todos, c.todos) << c.what;
    EXPECT_EQ(told, 1) << c.what;
  }
}

TEST(SyncListMarks, NoneAndAllSetTheCheckColumn) {
  SyncList list;
  list.Add(RowOf("a", "x", "", 0));
  list.Add(RowOf("b", "", "y", 2));
  // Both directions are checked, since whatever a new row starts with could satisfy one of them by
  // itself.
  list.SetAllMarked(false);
  for (const SyncRow& r : list.Rows()) EXPECT_FALSE(r.Marked) << r.Name;
  list.SetAllMarked(true);
  for (const SyncRow& r : list.Rows()) EXPECT_TRUE(r.Marked) << r.Name;
}

// Answers each message box at once with 1 and keeps it as "text|type|buttons", so a test can
// compare a whole box as one string.
class RecordingDialogs : public UiHost {
 public:
  int ShowMsgDlg(const std::string& text, int type, int buttons, int) override {
    shown.push_back(text + "|" + std::to_string(type) + "|" + std::to_string(buttons));
    return 1;
  }
  std::vector<std::string> shown;
};

class SyncStartTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUiHost(&dialogs); }
  void TearDown() override {
    // The host is a member of this fixture and the registered pointer outlives the test, so it is
    // cleared before the member goes. SilentMode is global too and would mute the boxes of later
    // tests.
    SetUiHost(nullptr);
    SilentMode = false;
  }
  RecordingDialogs dialogs;
};

TEST_F(SyncStartTest, WalksEveryRowPastAFailingOneThenSaysItIsNotReady) {
  std::vector<int> shownRows;
  SyncStartWalk(3, [&](int i) {
    shownRows.push_back(i);
    // The exception has to be caught per row: row 2 is still shown, and the one message comes
    // after the walk.
    if (i == 1) throw std::runtime_error("row gone");
  });
  EXPECT_EQ(shownRows, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dialogs.shown,
            std::vector<std::string>{std::string(kSyncNotReady) + "|2|" + std::to_string(mbOK)});
}

TEST_F(SyncStartTest, AnEmptyListShowsOnlyTheMessageAndSilentModeNothing) {
  SyncStartWalk(0, [](int) { FAIL() << "no row to show"; });
  EXPECT_EQ(dialogs.shown.size(), 1u);
  SilentMode = true;
  SyncStartWalk(0, [](int) {});
  // Still the one box from the first walk; the silent one added none.
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

// The search: a test run of the selected job that fills the list and copies nothing.
class SyncSearchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RunServices s;
    s.SyncList = &list;
    engine.SetServices(s);
    UncheckPassOptions();
    for (const char* n : {"JobCountLoop", "NoFilesStop", "APV", "APN", "XPV", "XPN", "XMP", "JMP", "SaveLog",
                          "systemLog", "MaxErrorsStopAll", "APW2"})
      Check(n, false);
    Opt("AXX").SetState(CheckState::Unchecked);
    Opt("OptWindows").SetItemIndex(0);
    Check("OptNurNeu");  // equal files are left alone
    app.Session.JobList.Add("Sicherung", CheckState::Checked);
    app.Session.JobList.ItemIndex = 0;
    t = EncodeDateTime(2026, 2, 1, 10, 0, 0);
    Make("src/new.txt", "new", t);
    Make("src/newer.txt", "newer!", t);
    // TDateTime counts days, so this target is one day older than its source and is listed;
    // same.txt has equal times and contents and is not.
    Make("dst/newer.txt", "old", t - 1);
    Make("src/same.txt", "s", t);
    Make("dst/same.txt", "s", t);
  }
  // SyncSearch only arms the timer. No event loop runs here, so the timer's handler is called by
  // hand, and the whole search is over when it returns.
  void Search() {
    SyncSearch(engine);
    EXPECT_TRUE(host.timer1);  // armed: the deferred start runs it
    engine.Timer1Timer();
    EXPECT_FALSE(engine.SyncSearchActive);
    EXPECT_FALSE(app.Session.RunActive);
  }
  // Reads the saved job from disk, not the option in memory. A missing file or key gives an empty
  // text and so counts as off.
  bool JobFileSaysTestOn() {
    IniFile ini(app.Session.JobFileName());
    return ini.ReadString(app.Session.JobSection, "OptTest_Checked", "") == "True";
  }
  SyncList list;
  TDateTime t = 0;
};

TEST_F(SyncSearchTest, ListsWhatDiffersCopiesNothingAndRestoresAnUncheckedTestOption) {
  // Must be gone after the search, or the count below would be 3.
  list.Add(RowOf("from an earlier search", "x", "y", 0));
  Search();
  ASSERT_EQ(list.Count(), 2) << (list.Count() > 2 ? list.Rows()[2].Name : "");
  std::map<std::string, SyncRow> rows;
  for (const SyncRow& r : list.Rows()) rows[r.Name] = r;
  // Asserted before the lookups below, because operator[] would quietly insert an empty row for a
  // missing name.
  ASSERT_TRUE(rows.count("new.txt"));
  ASSERT_TRUE(rows.count("newer.txt"));
  const SyncRow& fresh = rows["new.txt"];
  EXPECT_TRUE(fresh.Marked);
  EXPECT_EQ(fresh.Todo, SyncRow::CopyToTarget);
  EXPECT_EQ(fresh.TargetDate, "");  // a new file has no counterpart
  EXPECT_EQ(fresh.TargetSize, 0);
  EXPECT_FALSE(fresh.SourceDate.empty());
  EXPECT_FALSE(rows["newer.txt"].TargetDate.empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("dst/new.txt")));
  EXPECT_EQ(ReadFile(tmp.Path("dst/newer.txt")), "old");
  // The test option was off: it is off again and the job was saved so.
  EXPECT_FALSE(Opt("OptTest").Checked());
  EXPECT_EQ(Opt("OptTest").Tag(), 0);
  // Without this check a job that was never saved would pass the next line as well.
  ASSERT_TRUE(std::filesystem::exists(app.Session.JobFileName()));
  EXPECT_FALSE(JobFileSaysTestOn());
}

TEST_F(SyncSearchTest, ACheckedTestOptionStaysChecked) {
  Check("OptTest");
  Search();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(Opt("OptTest").Checked());
  EXPECT_EQ(Opt("OptTest").Tag(), 0);
  // Only the job's end saved it, with the option as the user left it.
  EXPECT_TRUE(JobFileSaysTestOn());
}

}  // namespace
}  // namespace kv::test
