/*
 * Checks the rules behind the wait window and the periodic saving of the log lists, without
 * opening a window. The first tests feed flag values, widths, seconds and texts to free functions
 * and compare the exact strings or positions that come back; WaitCountdown is stepped by hand
 * instead of by a timer. The last test calls the timer's handler directly and looks for the file
 * on disk. It runs in a fixture because the lists, file names, SilentMode and ListSaveBusy are
 * globals that would otherwise carry over into other tests.
 */
#include "foundation/WaitWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FoundationLists.h"
#include "foundation/ListSave.h"
#include "foundation/LogFiles.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

TEST(WaitWindowRules, TextsByFlags) {
  struct Case {
    const char* name;
    int flags;
    const char* kind;
    const char* word;
    const char* first;
    const char* second;
  };
  // The value 4 picks OK and Abbruch over Ja and Nein. 16 picks the information texts and beats 8,
  // which picks the continue texts; with neither of them set the repeat texts come out, as for 3.
  const Case cases[] = {
      {"message list pop-up", kWaitPopupFlags, "Information ...", " Information", "&OK", "&Abbruch"},
      {"yes and no", 3, "Wiederholen ...", " Wiederholung", "&Ja", "&Nein"},
      {"continue", 8 | 4 | 1, "Fortsetzen ...", " Fortsetzen", "&OK", "&Abbruch"},
      {"information wins", 16 | 8, "Information ...", " Information", "&Ja", "&Nein"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitKindLine(c.flags), c.kind) << c.name;
    EXPECT_EQ(WaitResultWord(c.flags), c.word) << c.name;
    EXPECT_EQ(WaitButtonCaptions(c.flags).first, c.first) << c.name;
    EXPECT_EQ(WaitButtonCaptions(c.flags).second, c.second) << c.name;
  }
}

TEST(WaitWindowRules, ButtonsMeetAtTheMiddleOrShareTheCentre) {
  struct Case {
    const char* name;
    int flags;
    WaitButtonPlace place;
  };
  // 1 shows the first button and 2 the second. In a width of 432 the middle is 216: a pair of
  // buttons 90 wide meets there, at 216 - 90 = 126 and at 216, while a lone one sits at (432 - 90)
  // / 2 = 171. 21 is 16 + 4 + 1, so the second stays hidden, yet its left value is filled in too.
  const Case cases[] = {
      {"both", 3, {true, true, 126, 216}},
      {"first only", 21, {true, false, 171, 171}},
      {"second only", 2, {false, true, 171, 171}},
  };
  for (const Case& c : cases) {
    const WaitButtonPlace p = PlaceWaitButtons(c.flags, 432, 90);
    EXPECT_EQ(p.firstVisible, c.place.firstVisible) << c.name;
    EXPECT_EQ(p.secondVisible, c.place.secondVisible) << c.name;
    EXPECT_EQ(p.firstLeft, c.place.firstLeft) << c.name;
    EXPECT_EQ(p.secondLeft, c.place.secondLeft) << c.name;
  }
}

TEST(WaitWindowRules, SecondsAsHoursMinutesSeconds) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // 3725 is 1 * 3600 + 2 * 60 + 5. The hours have two digits and wrap at 100: 359999 is the last
  // value before that, and 360000 shows zero again.
  const Case cases[] = {{0, "00 : 00 : 00"}, {5, "00 : 00 : 05"}, {3725, "01 : 02 : 05"},
                        {360000, "00 : 00 : 00"}, {359999, "99 : 59 : 59"}};
  for (const Case& c : cases) EXPECT_EQ(SecondsToHMS(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(WaitCaption("00 : 00 : 05"), "warten ... 00 : 00 : 05 ... warten");
}

TEST(WaitWindowRules, CountdownOfFiveClosesAtTheSixthTick) {
  WaitCountdown c(5);
  EXPECT_TRUE(c.Runs());
  EXPECT_EQ(c.ShowText(), "00 : 00 : 05");
  std::vector<std::string> shown;
  // Tick counts down before it writes the text, so the 5 is seen through ShowText alone. The tick
  // that reaches zero still returns true; the sixth finds nothing left, returns false and leaves
  // Left at 0.
  std::string s;
  while (c.Tick(&s)) shown.push_back(s);
  EXPECT_EQ(shown, (std::vector<std::string>{"00 : 00 : 04", "00 : 00 : 03", "00 : 00 : 02", "00 : 00 : 01",
                                             "00 : 00 : 00"}));
  EXPECT_EQ(c.Left(), 0);
}

TEST(WaitWindowRules, WithoutSecondsNoCountdownAndAQuestionMark) {
  WaitCountdown c(0);
  EXPECT_FALSE(c.Runs());
  EXPECT_EQ(c.ShowText(), "?");
}

TEST(WaitWindowRules, ResultLinesGoOnTopOfTheLogBook) {
  LogBox box;
  WaitLogResult(box, "Kopie fertig", true, kWaitPopupFlags);
  WaitLogResult(box, "Kopie fertig", false, kWaitPopupFlags);
  WaitLogResult(box, "nochmal?", true, 3);
  // Results are inserted at the top, so the lines read in reverse order of the calls, and
  // ItemIndex selects the newest. A negative answer ends in abgebrochen instead of the word its
  // flags would give.
  EXPECT_EQ(box.Items, StringList({"nochmal? Wiederholung", "Kopie fertig abgebrochen", "Kopie fertig Information"}));
  EXPECT_EQ(box.ItemIndex, 0);
}

TEST(WaitWindowRules, ColumnizePadsEveryCellToTheWidestPlusTwo) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // One width serves the whole table, not one per column: the longest cell plus 2, with one space
  // in front of the text. In the example Mayer gives 5 + 2 = 7, so Ort is padded to 7 as well,
  // though Bonn is the longest in its column. Lines may end in LF or CRLF and come out with CRLF.
  const std::vector<Case> cases = {
      {"example", "Name$Ort\r\nMayer$Bonn", " Name   Ort   \r\n Mayer  Bonn  \r\n"},
      {"no dollar", "ab\nabcd\n", " ab   \r\n abcd \r\n"},
      {"trailing dollar adds no cell", "a$\nbb", " a  \r\n bb \r\n"},
      {"two dollars give an empty cell", "a$$b", " a     b \r\n"},
      {"umlauts count as one", "Köln$x", " Köln  x    \r\n"},
  };
  for (const Case& c : cases) {
    const Result<std::string> r = ColumnizeText(c.in);
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(*r, c.out) << c.name;
  }
}

TEST(WaitWindowRules, ColumnizeRefusesWhatIsBeyondItsLimits) {
  std::string manyLines;
  for (int i = 0; i < 257; ++i) manyLines += "x\n";
  // 256 dollars close 256 empty cells, and the x after them is the 257th.
  std::string manyCells(256, '$');
  manyCells += "x";
  struct Case {
    const char* name;
    std::string in;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"empty line between", "a\r\n\r\nb"},
      {"257 lines", manyLines},
      {"257 cells", manyCells},
      {"cell of 254", std::string(254, 'x')},
  };
  for (const Case& c : cases) EXPECT_FALSE(ColumnizeText(c.in).ok()) << c.name;
  // 253 + 2 = 255 still fits; a cell of 254 would need 256.
  EXPECT_TRUE(ColumnizeText(std::string(253, 'x')).ok());
  EXPECT_TRUE(IsColumnizeHotKey(0xC0C0) && IsColumnizeHotKey(0xC0C1) && !IsColumnizeHotKey(0xC0C2));
}

TEST(WaitWindowRules, AboutBoxTakesLinesThreeToElevenOfTheVersionInformation) {
  StringList info;
  for (int i = 0; i < 12; ++i) info.Add("L" + std::to_string(i));
  const std::string address = "\r\n   www.karveno.example \r\n\r\n   support@karveno.example \r\n";
  EXPECT_EQ(InfoBoxText(info),
            "L3\r\nVersion : L4\r\nKurzname : L5\r\n\r\nL6\r\nL7\r\nL8\r\n\r\nL11\r\n" + address);
  // Ten entries are too few for the block, which reaches to index 11, so it is dropped as a whole
  // and the contact lines stand alone. In the full list above, entries 9 and 10 are skipped.
  StringList shortInfo;
  for (int i = 0; i < 10; ++i) shortInfo.Add("L");
  EXPECT_EQ(InfoBoxText(shortInfo), address);
}

class ListSaveTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetListSaveState();
    for (StringList* l : {&DebugInfo, &MeldeInfo, &SQLInfo, &SQLJournal}) CreateList(*l);
    DebugLogFile = dir.Path("Debug.Log");
    MeldeLogFile = dir.Path("Melde.Log");
    SqlLogFile = dir.Path("SQL.Log");
    SqlJournalFile = dir.Path("SQL.SQL");
    DebugInfo.Add("neu");
  }
  void TearDown() override {
    for (StringList* l : {&DebugInfo, &MeldeInfo, &SQLInfo, &SQLJournal}) FreeList(*l);
    SetLogFileNames(LogFileNames{});
    ResetListSaveState();
    SilentMode = false;
  }
  test::TempDir dir;
};

TEST_F(ListSaveTickTest, SavesUnlessSilentOrBusy) {
  struct Case {
    const char* name;
    bool silent;
    bool busy;
    bool written;
  };
  const Case cases[] = {{"normal", false, false, true}, {"silent", true, false, false}, {"busy", false, true, false}};
  for (const Case& c : cases) {
    std::filesystem::remove(DebugLogFile);
    // The reset comes before the two flags are set, so that it cannot undo the values of the case.
    ResetListSaveState();
    SilentMode = c.silent;
    ListSaveBusy = c.busy;
    ListSaveTimerTimer();
    EXPECT_EQ(FileExists(DebugLogFile), c.written) << c.name;
    // A tick leaves the busy mark as it found it: clear after its own save, still set where a save
    // was already under way.
    EXPECT_EQ(ListSaveBusy, c.busy) << c.name;
  }
}

}  // namespace
}  // namespace kv
