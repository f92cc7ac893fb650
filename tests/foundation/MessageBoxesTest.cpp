/*
 * Tests the message boxes: what the user sees, what is returned and which line goes to the message
 * list. ScriptedHost stands in for the window, is installed by the fixture and is asked whenever
 * silent mode is off. The tests compare its record with the last line of the global list
 * MeldeInfo, and also cover the cursor routines and the answers given with no window at all.
 */
#include "foundation/MessageBoxes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/FoundationLists.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"

namespace kv {
namespace {

// Answers every box with the given answer and records what it showed.
class ScriptedHost : public UiHost {
 public:
  bool answer = true;
  bool fail = false;
  std::vector<std::string> shown;
  int normalized = 0, restored = 0;
  CursorShape cursor = CursorShape::Default;

  bool Show(const std::string& kind, const std::string& text) {
    // Recorded before the throw, so a failing box still counts as shown.
    shown.push_back(kind + ":" + text);
    if (fail) throw std::runtime_error("kaputt");
    return answer;
  }
  bool ShowWarningBox(const std::string& t) override { return Show("W", t); }
  bool ShowErrorBox(const std::string& t) override { return Show("E", t); }
  bool ShowContinueBox(const std::string& t) override { return Show("C", t); }
  bool ShowYesNoBox(const std::string& t) override { return Show("Y", t); }
  bool ShowInfoBox(const std::string& t) override { return Show("I", t); }
  // Counted separately, so a test can tell whether each call was paired with its counterpart.
  void NormalizeTopMosts() override { ++normalized; }
  void RestoreTopMosts() override { ++restored; }
  void SetScreenCursor(CursorShape s) override { cursor = s; }
  CursorShape ScreenCursor() const override { return cursor; }
};

class MessageBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateList(MeldeInfo);
    SetUiHost(&host);
    SilentMode = false;
  }
  void TearDown() override {
    // The global host pointer refers to a member of this fixture and has to be withdrawn before
    // that member is destroyed.
    SetUiHost(nullptr);
    SilentMode = false;
    FreeList(MeldeInfo);
    CursorDefault();
  }
  // The message list's last line ends with the text and holds the class text.
  void ExpectLogged(const std::string& tail, const std::string& classText) {
    // Stops here on an empty list, where the index below would be -1.
    ASSERT_GT(MeldeInfo.Count(), 0);
    const std::string& line = MeldeInfo[MeldeInfo.Count() - 1];
    EXPECT_NE(line.find(tail), std::string::npos) << line;
    EXPECT_NE(line.find(classText), std::string::npos) << line;
  }
  ScriptedHost host;
};

TEST_F(MessageBoxesTest, AnswersAndLogLinesOfTheFiveBoxes) {
  struct Case {
    bool (*box)(const std::string&);
    bool answer;
    bool silent;
    bool expect;
    std::string suffix, classText;
    std::string shownKind;
  };
  // The question boxes log the answer as -JA or -NEIN; the others log -OK even when they return
  // false, as the MsgError row shows. In the silent rows the host would say no but yes is
  // expected, which proves that it was not asked.
  const std::vector<Case> cases = {
      {MsgWarning, true, false, true, "-OK", " ! Warnung", "W"},
      {MsgError, false, false, false, "-OK", " ! Warnung", "E"},
      {AskContinue, false, false, false, "-NEIN", " ! Warnung", "C"},
      {AskContinue, false, true, true, "-JA", " ! Warnung", ""},
      {AskYesNo, false, false, false, "-NEIN", " + Meldung", "Y"},
      {AskYesNo, false, true, true, "-JA", " + Meldung", ""},
      {MsgInfo, true, false, true, "-OK", " + Meldung", "I"},
      {MsgWarning, false, true, true, "-OK", " ! Warnung", ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    host.shown.clear();
    host.answer = c.answer;
    SilentMode = c.silent;
    // A different number for each row, so a line left by an earlier row cannot match.
    const std::string text = "Text " + std::to_string(i++);
    EXPECT_EQ(c.box(text), c.expect);
    ExpectLogged(text + c.suffix, c.classText);
    if (c.shownKind.empty()) {
      EXPECT_TRUE(host.shown.empty());
    } else {
      ASSERT_EQ(host.shown.size(), 1u);
      EXPECT_EQ(host.shown[0].substr(0, 2), c.shownKind + ":");
    }
  }
}

TEST_F(MessageBoxesTest, ContinueQuestionIsShownButNotLogged) {
  host.answer = true;
  AskContinue("Kopie misslungen");
  ASSERT_EQ(host.shown.size(), 1u);
  // The question is added for the box alone; the log keeps just the caller's text.
  EXPECT_EQ(host.shown[0], "C:Kopie misslungen\r\n\r\n\tVorgang fortsetzen ?");
  const std::string& line = MeldeInfo[MeldeInfo.Count() - 1];
  EXPECT_EQ(line.find("fortsetzen"), std::string::npos);
}

TEST_F(MessageBoxesTest, FailingBoxRestoresTopMostsAndWritesNoLine) {
  host.fail = true;
  const int before = MeldeInfo.Count();
  // The exception passes through to the caller, but the top-most windows must be restored on the
  // way, and no answer is logged because there was none.
  EXPECT_THROW(MsgInfo("x"), std::runtime_error);
  EXPECT_EQ(MeldeInfo.Count(), before);
  EXPECT_EQ(host.normalized, 1);
  EXPECT_EQ(host.restored, 1);
}

TEST_F(MessageBoxesTest, WithoutMessageListNothingIsWritten) {
  FreeList(MeldeInfo);
  // The box is still shown and answered without a list; just the log line is dropped.
  EXPECT_TRUE(AskYesNo("ohne Liste"));
  EXPECT_EQ(MeldeInfo.Count(), 0);
  CreateList(MeldeInfo);
}

TEST_F(MessageBoxesTest, CursorRoutines) {
  // Set without saving, so the restore has no earlier cursor to return to. After
  // CursorHourglassSave the same call brings the default back.
  CursorHourglass();
  CursorRestore();
  EXPECT_TRUE(CursorIsHourglass());  // the hourglass stays
  CursorDefault();
  CursorHourglassSave();
  EXPECT_TRUE(CursorIsHourglass());
  CursorRestore();
  EXPECT_FALSE(CursorIsHourglass());
  {
    HourglassScope outer;
    {
      HourglassScope inner;
      EXPECT_TRUE(CursorIsHourglass());
    }
    EXPECT_TRUE(CursorIsHourglass());  // the outer scope keeps its hourglass
  }
  EXPECT_FALSE(CursorIsHourglass());
}

TEST_F(MessageBoxesTest, MsgDlgWithoutWindowAnswersYesOrOk) {
  SetUiHost(nullptr);
  // Yes is chosen when it is among the buttons; a box with a single button returns that one.
  EXPECT_EQ(ShowMsgDlg("?", 3, mbYes | mbNo | mbCancel, 0), kMrYes);
  EXPECT_EQ(ShowMsgDlg("i", 2, mbOK, 0), kMrOk);
  EXPECT_EQ(ShowMsgDlg("n", 1, mbNo, 0), kMrNo);
}

}  // namespace
}  // namespace kv
