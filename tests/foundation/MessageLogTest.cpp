/*
 * Tests how messages become lines of a list or items of a logbook box, and which classes also open
 * a pop-up. The class number drives everything: it selects the texts, the layout and the pop-up.
 * The pure formatting functions are checked by tables first, then the functions that insert the
 * result, run the message pump and notify the host. A fixed clock makes the time stamps
 * comparable.
 */
#include "foundation/MessageLog.h"

#include <gtest/gtest.h>


#include <cerrno>
#include <string>
#include <vector>

#include "TraceTestSupport.h"
#include "foundation/FoundationLists.h"
#include "foundation/SilentMode.h"
#include "platform/EventPump.h"

namespace kv {
namespace {

// Has to agree with the moment that ClockFixed sets.
const std::string kStamp = "14.12.2026 - 15:04:05 Mo";

class MessageLogTest : public ::testing::Test {
 protected:
  // The callback captures the fixture, so TearDown must remove it before the fixture is gone.
  void SetUp() override { SetMessagePump([this] { ++pumps; }); }
  void TearDown() override {
    SetMessagePump({});
    SilentMode = false;
  }
  test::ClockFixed clock;
  int pumps = 0;
};

TEST_F(MessageLogTest, ClassTexts) {
  struct Case {
    int cls;
    std::string box, list;
    bool popup;
  };
  // Only classes 0 to 3 pop up. An unknown class such as -1 gives empty texts and no error.
  const std::vector<Case> cases = {
      {0, " ! KritFehl", " ! Kritischer Fehler", true},
      {1, " ! ProgFehl", " ! Programm Fehler", true},
      {2, " ! I/O-Fehl", " ! Ein/Ausgabe Fehler", true},
      {3, " ! DataFehl", " ! Datenformat Fehler", true},
      {4, " ! UserFehl", " ! Bedienungs Fehler", false},
      {5, " ! Warnung:", " ! Warnung", false},
      {6, " = Meldung:", " + Meldung", false},
      {7, "", " =  Info", false},
      {9, "", " =  Info", false},
      {10, "", "", false},
      {11, "", "", false},
      {20, " + Debugger", ":", false},
      {-1, "", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageClassBoxText(c.cls), c.box) << c.cls;
    EXPECT_EQ(MessageClassListText(c.cls), c.list) << c.cls;
    EXPECT_EQ(MessageClassPopsUp(c.cls), c.popup) << c.cls;
  }
}

TEST_F(MessageLogTest, ListLines) {
  struct Case {
    std::string text;
    int number, cls;
    std::string line;
  };
  // Class 10 passes the text through bare. Otherwise the fields are separated by tabs, and a
  // number of 0 leaves out its whole field, while -3 is printed. Class 11 has no text but keeps
  // its field, hence the two tabs in a row.
  const std::vector<Case> cases = {
      {"roh", 5, 10, "roh"},
      {"Info", 0, 8, kStamp + "\t(FU)\t =  Info\tInfo"},
      {"Box-OK", 0, 5, kStamp + "\t(FU)\t ! Warnung\tBox-OK"},
      {"kaputt", 7, 1, kStamp + "\t(FU)\t ! Programm Fehler\t#7\tkaputt"},
      {"dbg", 1, 20, kStamp + "\t(FU)\t:\t#1\tdbg"},
      {"ohne", 0, 11, kStamp + "\t(FU)\t\tohne"},
      {"neg", -3, 6, kStamp + "\t(FU)\t + Meldung\t#-3\tneg"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogListLine(c.text, c.number, c.cls), c.line) << c.text;
}

TEST_F(MessageLogTest, LogbookItems) {
  const std::string h = kStamp + " : (FU)";
  struct Case {
    std::string text;
    int number, cls;
    std::string item;
  };
  // Unlike in the list lines, a number of 0 is printed here as #0. A closing line break, as in
  // "eins\nzwei\n", does not produce a third header. Class 8 drops the number, while class 20
  // keeps it.
  const std::vector<Case> cases = {
      {"roh\r\nzwei", 3, 10, "roh\r\nzwei"},
      // Below class 7 every line gets the header, with nothing between the parts.
      {"eins\r\nzwei", 7, 1, h + " ! ProgFehl#7 - eins" + h + " ! ProgFehl#7 - zwei"},
      {"eins\nzwei\n", 0, 5, h + " ! Warnung:#0 - eins" + h + " ! Warnung:#0 - zwei"},
      // From class 7 on the whole text follows one header; info has no class text.
      {"eins\r\nzwei", 2, 8, h + " - eins\r\nzwei"},
      {"dbg", 4, 20, h + " + Debugger#4 - dbg"},
      {"x", 1, 15, h + " - x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LogbuchItem(c.text, c.number, c.cls), c.item) << c.text << " " << c.cls;
}

TEST_F(MessageLogTest, LogListAddPlacesTheLineAndPumps) {
  StringList list({"alt"});
  // The flag true inserts at the front, false appends; LogListAddTo always appends.
  LogListAdd(&list, "oben", 0, true, 10);
  LogListAdd(&list, "unten", 0, false, 10);
  LogListAddTo(&list, "dazu", 0, 10);
  EXPECT_EQ(list, StringList({"oben", "alt", "unten", "dazu"}));
  EXPECT_EQ(pumps, 3);
}

TEST_F(MessageLogTest, MissingListsAndBoxesAreLeftAlone) {
  // Class 2 would normally pop up, but without a target the call ends before the pop-up and before
  // the pump.
  LogListAdd(nullptr, "x", 0, false, 2);
  LogListAddTo(nullptr, "x", 0, 2);
  LogbuchAdd(nullptr, "x", 0, false, 2);
  LogbuchAddTo(nullptr, "x", 0, 2);
  // A foundation list before the start-up made it.
  FreeList(MeldeInfo);
  test::RecordingHost host;
  LogListAddTo(&MeldeInfo, "x", 0, 2);
  EXPECT_TRUE(MeldeInfo.Empty());
  EXPECT_TRUE(host.popups.empty());
  EXPECT_EQ(pumps, 0);
}

TEST_F(MessageLogTest, LogbuchAddSelectsTheNewItem) {
  LogBox box;
  LogbuchAdd(&box, "a", 0, false, 10);
  LogbuchAdd(&box, "b", 0, false, 10);
  EXPECT_EQ(box.ItemIndex, 1);
  LogbuchAdd(&box, "c", 0, true, 10);
  EXPECT_EQ(box.ItemIndex, 0);
  // LogbuchAddTo puts the item at the top, the opposite of LogListAddTo, and the selection follows
  // it.
  LogbuchAddTo(&box, "d", 0, 10);
  EXPECT_EQ(box.Items, StringList({"d", "c", "a", "b"}));
  EXPECT_EQ(box.ItemIndex, 0);
  EXPECT_EQ(pumps, 4);
}

TEST_F(MessageLogTest, ErrorClassesPopUpInTheWaitWindow) {
  test::RecordingHost host;
  StringList list;
  LogBox box;
  // Runs through all classes in order, so the four pop-ups belong to classes 0 to 3 and popups[2]
  // to class 2.
  for (int cls = 0; cls <= 20; ++cls) LogListAddTo(&list, "m", 0, cls);
  ASSERT_EQ(host.popups.size(), 4u);
  EXPECT_EQ(host.popups[2].text, kStamp + "\t(FU)\t ! Ein/Ausgabe Fehler\tm");
  EXPECT_EQ(host.popups[2].flags, 21);
  EXPECT_EQ(host.popups[2].seconds, 5);

  // Silent mode does not suppress the pop-up, but shortens it from 5 to 3 seconds.
  SilentMode = true;
  LogbuchAdd(&box, "b", 9, false, 3);
  ASSERT_EQ(host.popups.size(), 5u);
  EXPECT_EQ(host.popups[4].text, kStamp + " : (FU) ! DataFehl#9 - b");
  EXPECT_EQ(host.popups[4].seconds, 3);
}

TEST_F(MessageLogTest, WithoutAWindowNothingPopsUp) {
  StringList list;
  // Class 0 would pop up, but no host is installed; the line must still be added.
  LogListAddTo(&list, "m", 0, 0);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace kv
