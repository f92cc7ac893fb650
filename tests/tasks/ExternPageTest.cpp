// The Extern page without its widgets: buttons, overview fields, hints.
#include <gtest/gtest.h>

#include "ProgramTestUtil.h"
#include "foundation/UiHost.h"
#include "jobs/state/DialogHooks.h"
#include "tasks/programs/ExternPage.h"

namespace kv::test {
namespace {

// Drives the Extern page directly through ButtonClick, ShowHint and the option values, then checks
// what reaches the message boxes, the log memos and the options. The fixture puts a recording host
// behind the yes/no and info boxes and a queue of scripted answers behind the file dialogs, so a
// test sets the answer first, clicks, and then reads what was asked or shown. The host is
// installed through a free function and not owned by the page, so TearDown has to take it out
// again.
class Boxes : public UiHost {
 public:
  bool ShowYesNoBox(const std::string& text) override {
    asked.push_back(text);
    return yes;
  }
  bool ShowInfoBox(const std::string& text) override {
    shown.push_back(text);
    return true;
  }
  std::vector<std::string> asked, shown;
  bool yes = true;
};

class ExternPageTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetUiHost(&boxes);
    app.SetDialogs(&dialogs);
    page.Wire();
  }
  void TearDown() override {
    // boxes is a member of this fixture and dies with it, so the pointer handed out in SetUp is
    // withdrawn first.
    SetUiHost(nullptr);
    ProgramTest::TearDown();
  }
  Boxes boxes;
  ScriptedDialogHooks dialogs;
  ExternPage page{app.Pages, engine};
};

TEST_F(ExternPageTest, OverviewFieldsShowTheRawLine) {
  Set("XPAV", "%quelle% -v");
  EXPECT_EQ(app.Pages.Text("XPRV2"), " %quelle% -v");  // a leading blank for the empty program
  // The same join seen from the other side: with no parameters the blank stays behind the program.
  Set("APRN", "prog");
  EXPECT_EQ(app.Pages.Text("APRN2"), "prog ");
}

TEST_F(ExternPageTest, RunNowUsesTheOptionsOfItsOwnLine) {
  const std::string marker = tmp.Path("ran");
  Set("APRV", "/bin/sh");
  // The script would reach touch after three seconds, but APZ1 allows one, so it is ended while
  // sleep still runs.
  Set("APAV", "-c 'sleep 3; touch " + marker + "'");
  Check("APW1");
  Opt("APZ1").SetValue(1);
  Check("APX1");
  Check("APW", false);  // the page after the job would not wait
  // Answering no still counts as a handled click (true), but the empty memo shows that no start
  // was even logged.
  boxes.yes = false;
  EXPECT_TRUE(page.ButtonClick("APRV", 2));
  EXPECT_EQ(boxes.asked, (std::vector<std::string>{"Externes Programm starten ?"}));
  EXPECT_TRUE(app.Log.dxMemoAll.Empty());

  boxes.yes = true;
  EXPECT_TRUE(page.ButtonClick("APRV", 2));
  // Waited one second and ended: the line's own wait and end options.
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( 1 ) Sekunden auf Programmende warten"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " ... ) wurde nach Wartezeit beendet"));
  EXPECT_FALSE(FileExists(marker));
  EXPECT_FALSE(app.kvnBreak);
  EXPECT_FALSE(app.Session.RunActive);

  // While a run is active nothing is started from the page.
  app.Log.dxMemoAll.Clear();
  app.Session.RunActive = true;
  EXPECT_TRUE(page.ButtonClick("APRV", 2));
  EXPECT_TRUE(app.Log.dxMemoAll.Empty());
  app.Session.RunActive = false;
}

TEST_F(ExternPageTest, ChooseFileAndCancel) {
  Set("XPLV", "alt.log");
  // nullopt stands for a cancelled dialog: the option must keep its old text.
  dialogs.openAnswers.push_back(std::nullopt);
  page.ButtonClick("XPLV", 0);
  EXPECT_EQ(Opt("XPLV").Text(), "alt.log");
  dialogs.openAnswers.push_back(std::vector<std::string>{"/pfad/neu.exe"});
  page.ButtonClick("XPRN", 0);
  EXPECT_EQ(Opt("XPRN").Text(), "/pfad/neu.exe");
  ASSERT_EQ(dialogs.openRequests.size(), 2u);
  EXPECT_EQ(dialogs.openRequests[0].title, "Datei/Ordner auswählen");
}

struct TagRow {
  const char* name;
  const char* edit;
  int button;
  int tag;
};

// Each row clicks one button of one edit and expects the tag of its variable menu, with the edit's
// name passed to the callback.
class VariableTags : public ExternPageTest, public ::testing::WithParamInterface<TagRow> {};

TEST_P(VariableTags, ButtonSetsTheMenuTag) {
  std::string opened;
  page.OnVariableMenu = [&](const std::string& e) { opened = e; };
  EXPECT_TRUE(page.ButtonClick(GetParam().edit, GetParam().button));
  EXPECT_EQ(page.VariableTag, GetParam().tag);
  EXPECT_EQ(opened, GetParam().edit);
}

INSTANTIATE_TEST_SUITE_P(Rows, VariableTags,
                         ::testing::Values(TagRow{"GlobalProgram", "XPRV", 1, 20}, TagRow{"GlobalParams", "XPAN", 0, 7},
                                           TagRow{"JobProtocol", "APLV", 1, 16},
                                           TagRow{"FileParamsAfter", "APNDPP", 1, 28},
                                           TagRow{"FileProtocolBefore", "APVDPL", 1, 19},
                                           TagRow{"FileProgramAfter", "APNDPR", 1, 25}),
                         [](const ::testing::TestParamInfo<TagRow>& i) { return i.param.name; });

TEST_F(ExternPageTest, PerFileParamsPutTheDataCommand) {
  // The button sits on the parameter field APVDPP, but the command goes into the program field
  // APVDPR.
  page.ButtonClick("APVDPP", 0);
  EXPECT_EQ(Opt("APVDPR").Text(), "xDaten");
  EXPECT_FALSE(page.ButtonClick("SuchPfad", 0));
}

TEST_F(ExternPageTest, ShowTheExpandedLineWordByWord) {
  vars["quelle"] = "/daten/q";
  Set("XPRV", "prog");
  Set("XPAV", "-a %quelle%");
  page.ButtonClick("XPAV", 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  // One line per word, each ended by CR LF, with the placeholder already replaced.
  EXPECT_EQ(boxes.shown[0], "prog\r\n-a\r\n/daten/q\r\n");
}

TEST(WaitTimeHint, SecondsMinutesHours) {
  const std::string h = "Wartezeit für Programmende (F2 Umrechnung Sek.Min.Std)";
  // 90 / 60 = 1,5 minutes and 90 / 3600 = 0,025 hours, written with a decimal comma.
  EXPECT_EQ(WaitTimeHint("XPZ", h, 90), h + " 90 Sek. | 1,5 Min. |0,025 Std.");
  EXPECT_EQ(WaitTimeHint("APZ", h, 0), h + " 0 Sek. | 0 Min. |0 Std.");
  EXPECT_EQ(WaitTimeHint("APZ1", h, 90), h);
}

TEST_F(ExternPageTest, HintNotesTheControlInTheSystemMemo) {
  Opt("APZ").SetValue(3600);
  EXPECT_EQ(page.ShowHint("APZ", "x"), "x 3600 Sek. | 60 Min. |1 Std.");
  EXPECT_EQ(page.ShowHint("XPV", "y"), "y");
  EXPECT_TRUE(HasPart(app.Log.dxMemoSystem, "ApplicationEvents1ShowHint APZ"));
}

}  // namespace
}  // namespace kv::test
