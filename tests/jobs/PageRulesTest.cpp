#include "jobs/window/PageRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobCommandsTestUtil.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/options/OptionDefaults.h"
#include "jobs/state/AppState.h"
#include "jobs/state/RunLock.h"

namespace kv {
namespace {

class PageRules : public test::JobCommandsTest {
 protected:
  void SetUp() override {
    JobCommandsTest::SetUp();
    Write(test::kThreeJobs);
    OpenApp(0);
    AttachPageRules(app);
  }
  bool On(const char* name) { return app.Session.Opt(name).Checked(); }
  void Set(const char* name, bool on) { app.Session.Opt(name).SetChecked(on); }
};

// Checking one box (as a switch or an editor does) unchecks the boxes it excludes.
TEST_F(PageRules, CheckedModesExcludeEachOther) {
  struct Case {
    const char* box;
    std::vector<const char*> off;
  };
  const std::vector<Case> cases = {
      {"OptAbgleich", {"OptSync", "OptDelete", "OptDelete2", "OptMove"}},
      {"OptSync", {"OptAbgleich", "OptDelete", "OptDelete2", "OptMove"}},
      {"OptMove", {"OptAbgleich", "OptSync", "OptDelete", "OptDelete2"}},
      {"OptDelete", {"OptDelete2", "OptAbgleich", "OptSync", "OptMove"}},
      {"OptDelete2", {"OptDelete", "OptAbgleich", "OptSync", "OptMove"}},
      {"OptSubPfad", {"OptZielAll"}},
      {"OptOnePfad", {"OptZielAll"}},
      {"OptQuelPfad", {"OptQuellAll", "OptZielAll"}},
      {"OptQuellAll", {"OptQuelPfad", "OptZielAll"}},
      {"OptZielAll", {"OptSubPfad", "OptOnePfad", "OptQuelPfad", "OptQuellAll"}},
      {"OptAlter", {"OptNeuer"}},
      {"OptNeuer", {"OptAlter"}},
      {"OptSqlScript", {"OptSqlQuery", "OptSqlScriptZeilen"}},
      {"OptSqlScriptZeilen", {"OptSqlQuery", "OptSqlScript"}},
      {"XME0", {"XME1"}},
      {"XME1", {"XME0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Set(c.box, false);
    for (const char* o : c.off) Set(o, true);
    Set(c.box, true);
    EXPECT_TRUE(On(c.box));
    for (const char* o : c.off) EXPECT_FALSE(On(o)) << o;
  }
}

TEST_F(PageRules, ThePresetsAndTheJobLoadGoThroughTheRules) {
  Set("OptSync", true);
  OptSetAbgleichClick(app.Session);
  EXPECT_TRUE(On("OptAbgleich"));
  EXPECT_FALSE(On("OptSync"));
  EXPECT_EQ(app.Pages.ModeImage(), 82);

  // A job whose grouping mode is 2: the box follows the mode after the load, and the
  // load marks nothing as changed.
  app.Session.HasChanged = false;
  app.Session.SaveActionEnabled = false;
  Write("[JobList]\r\n0G=1\r\n\r\n[job0]\r\nFormVersion=0\r\nOptGrpPfad_Tag=2\r\n\r\n"
        "[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n");
  OpenApp(0);
  EXPECT_TRUE(On("OptGrpPfad"));
  EXPECT_TRUE(On("OptOnePfad"));
  EXPECT_EQ(app.Session.Opt("OptGrpPfad").Caption(), "Dateien gruppieren nach Jahr\\Monat\\");
  EXPECT_FALSE(app.Session.HasChanged);
  // Clearing the options leaves no checked box without a mode.
  OptClearClick(app.Session);
  EXPECT_FALSE(On("OptGrpPfad"));
}

TEST_F(PageRules, TheVersionMirrorSwitchesItsModesAndUndoesGroupingAndUpdate) {
  OptGrpPfadClick(app);
  Set("OptZielAll", true);
  Set("OptMove", true);
  Set("OptVersAbgleich", true);
  for (const char* off : {"OptZielAll", "OptMove", "OptGrpPfad", "OptSync", "OptDelete", "OptDelete2", "OptOnePfad", "OptUpdate"})
    EXPECT_FALSE(On(off)) << off;
  EXPECT_TRUE(On("OptAbgleich"));
  EXPECT_TRUE(On("OptVersion"));
  EXPECT_EQ(app.Session.Opt("OptGrpPfad").Caption(), "Dateien im Ziel nach Datum gruppieren aus");

  OptGrpPfadClick(app);
  EXPECT_FALSE(On("OptGrpPfad"));
  Set("OptUpdate", true);
  EXPECT_FALSE(On("OptUpdate"));
  EXPECT_EQ(app.Session.Opt("OptUpdate").Caption(), "Im Ziel vorhandenen Dateien \xC3\xBC" "berschreiben");
}

TEST_F(PageRules, GroupingClicksCycleThroughTheFourModes) {
  const std::vector<std::string> captions = {"Dateien gruppieren nach Jahr\\", "Dateien gruppieren nach Jahr\\Monat\\",
                                             "Dateien gruppieren nach Jahr\\Monat\\Tag\\",
                                             "Dateien im Ziel nach Datum gruppieren aus"};
  for (int i = 0; i < 4; ++i) {
    OptGrpPfadClick(app);
    EXPECT_EQ(app.Session.Opt("OptGrpPfad").Tag(), (i + 1) % 4);
    EXPECT_EQ(On("OptGrpPfad"), i < 3);
    EXPECT_EQ(app.Session.Opt("OptGrpPfad").Caption(), captions[static_cast<std::size_t>(i)]);
    if (i == 0) {
      EXPECT_TRUE(On("OptOnePfad"));
    }
  }
  EXPECT_TRUE(app.Session.HasChanged);
}

TEST_F(PageRules, UpdateCaptionAndModePanelFollowTheirBoxes) {
  app.Session.Opt("OptUpdate").SetState(CheckState::Grayed);
  EXPECT_EQ(app.Session.Opt("OptUpdate").Caption(), "Im Ziel vorhandenen Dateien nicht \xC3\xBC" "berschreiben");
  Set("OptUpdate", true);
  EXPECT_EQ(app.Session.Opt("OptUpdate").Caption(), "Nur im Ziel vorhandenen Dateien kopieren");

  struct Case {
    const char* box;
    Rgb color;
    int image;
  };
  for (const Case& c : {Case{"OptTest", {128, 128, 128}, 6}, Case{"OptExtern", {128, 128, 128}, 6},
                        Case{"OptDelete", {255, 204, 204}, 9}, Case{"OptMove", {255, 255, 204}, 8},
                        Case{"OptAbgleich", {204, 204, 255}, 82}}) {
    SCOPED_TRACE(c.box);
    for (const char* b : {"OptTest", "OptExtern", "OptDelete", "OptMove", "OptAbgleich"}) Set(b, false);
    EXPECT_EQ(app.Pages.ModeImage(), 7);
    EXPECT_EQ(app.Pages.ModeColor(), (Rgb{204, 255, 204}));
    Set(c.box, true);
    EXPECT_EQ(app.Pages.ModeImage(), c.image);
    EXPECT_EQ(app.Pages.ModeColor(), c.color);
  }
}

TEST_F(PageRules, AFolderFilterNeedsFoldersExceptWhileAJobLoads) {
  app.Session.DirExcludeList.Clear();
  Set("OptDirExclude", true);  // refused as well: the list is empty
  Set("OptDirInclude", true);
  EXPECT_FALSE(On("OptDirInclude"));
  EXPECT_FALSE(On("OptDirExclude"));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1], "IOrdnerliste ist leer");

  app.Session.DirExcludeList.Add("/x", CheckState::Checked);
  Set("OptDirExclude", true);
  Set("OptDirInclude", true);
  EXPECT_TRUE(On("OptDirInclude"));
  EXPECT_FALSE(On("OptDirExclude"));

  // A job that stores OptDirInclude loads it before its folder list: no box.
  Write("[JobList]\r\n0F=1\r\n\r\n[job0]\r\nFormVersion=0\r\nOptDirInclude_Checked=True\r\n\r\n"
        "[DirExcludeList0]\r\n0/f=1\r\n\r\n[common]\r\nFormVersion=0\r\nProgZeitsteuerung_Checked=False\r\n\r\n");
  ui.shown.clear();
  OpenApp(0);
  EXPECT_TRUE(On("OptDirInclude"));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(PageRules, NumbersAreKeptInTheirRange) {
  app.Session.Opt("VonGroesse").SetValue(-5);
  EXPECT_EQ(app.Session.Opt("VonGroesse").Value(), 0);
  app.Session.Opt("ZielMax").SetValue(-1);
  EXPECT_EQ(app.Session.Opt("ZielMax").Value(), 0);
  app.Session.Opt("JobCountPlus").SetValue(-3);
  EXPECT_EQ(app.Session.Opt("JobCountPlus").Value(), 1);
  Set("JMLG", true);
  EXPECT_TRUE(app.MailingMode);
  Set("JMLG", false);
  EXPECT_FALSE(app.MailingMode);
}

TEST_F(PageRules, TheRateUnitCyclesAndNamesTheRunDisplayLabels) {
  app.Session.Opt("OptZeiteinheit").SetChecked(false);
  const std::vector<std::string> units = {"Minute ", "Stunde ", "Sekunde"};
  for (const std::string& u : units) {
    ChangeEinheitClick(app);
    EXPECT_EQ(app.Pages.Text("doitFile.Label"), "Dateien/" + u);
    EXPECT_EQ(app.Pages.Text("copyByte.Label"), "KBytes/" + u);
  }
  EXPECT_EQ(app.Session.Opt("OptZeiteinheit").State(), CheckState::Unchecked);
  EXPECT_GE(host.refreshRunDisplayCalls, 3);

  // Minutes survive a save and a load.
  ChangeEinheitClick(app);
  ASSERT_TRUE(A_SichernExecute(app.Session));
  OpenApp(0);
  EXPECT_EQ(app.Session.Opt("OptZeiteinheit").State(), CheckState::Grayed);
  EXPECT_EQ(app.Pages.Text("doitByte.Label"), "KBytes/Minute ");
}

TEST_F(PageRules, CheckBoxKeysAreConsumed) {
  Option& plain = app.Session.Opt("OptMove");  // no grayed state
  EXPECT_TRUE(CheckboxKeyPress(plain, '+'));
  EXPECT_TRUE(plain.Checked());
  EXPECT_TRUE(CheckboxKeyPress(plain, '#'));
  EXPECT_TRUE(plain.Checked());
  EXPECT_TRUE(CheckboxKeyPress(plain, '-'));
  EXPECT_FALSE(plain.Checked());
  EXPECT_FALSE(CheckboxKeyPress(plain, 'x'));
  Option& three = app.Session.Opt("OptUpdate");
  EXPECT_TRUE(CheckboxKeyPress(three, '#'));
  EXPECT_EQ(three.State(), CheckState::Grayed);
}

TEST_F(PageRules, ArchiveAndVersionBoxesNeedTheirFolder) {
  app.Session.Opt("ArchivPfad").SetText("  ");
  app.Session.Opt("VersionPfad").SetText("/versionen");
  Set("OptArchiv", true);
  Set("OptVersion", true);
  OptArchivMouseUp(app);
  EXPECT_FALSE(On("OptArchiv"));
  EXPECT_TRUE(On("OptVersion"));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0], "IIn das Eingabefeld \"Archiv\" auf der Seite \"Auswahl\"\r\nmu\xC3\x9F zuerst ein Pfad eingetragen werden.");
}

TEST_F(PageRules, PathsShowTheirExpansionAndTheirRawText) {
  app.Session.Opt("JobCounter").SetValue(7);
  app.Session.Opt("SuchPfad").SetText("/quelle/xi[%cnt3%]");
  EXPECT_EQ(app.Session.Opt("AktPfad").Text(), "/quelle/007");
  EXPECT_EQ(app.Session.Opt("SuchPfad").Hint(), "/quelle/007");
  EXPECT_EQ(app.Pages.Text("SuchPfad2"), "/quelle/xi[%cnt3%]");
  app.Session.Opt("ArchivPfad").SetText("/archiv/xi[%cnt3%]");
  EXPECT_EQ(app.Pages.Text("AktArchiv"), "/archiv/007");
  EXPECT_EQ(app.Pages.Text("ArchivPfad12"), "/archiv/xi[%cnt3%]");
  app.Session.Opt("SuchDatei").SetText("*.xi[%cnt3%]");
  EXPECT_EQ(app.Session.Opt("AktDatei").Text(), "*.007");
  EXPECT_EQ(app.Pages.Text("SuchDatei2"), "*.007");

  // After a load every button edit's hint shows the new expansion.
  app.Session.Opt("JobCounter").SetValue(8);
  app.Session.Opt("LogBetreff").SetText("Lauf xi[%cnt3%]");
  EXPECT_EQ(app.Session.Opt("LogBetreff").Hint(), "Lauf 008");
  OpenApp(0);
  EXPECT_EQ(app.Session.Opt("AktPfad").Text(), "/a");
  EXPECT_EQ(app.Pages.Text("SuchPfad2"), "/a");
}

TEST_F(PageRules, TheFileButtonsAppendNamesOrMasksOnce) {
  struct Case {
    int answer;
    std::string before, after, path;
  };
  for (const Case& c : {Case{kMrNo, "*.txt", "*.txt", "/a"}, Case{kMrYes, "", "eins.txt;zwei.txt", "/daten/"},
                        Case{kMrNo, "*.doc", "*.doc;*.txt", "/a"}, Case{kMrCancel, "*.doc", "*.doc", "/a"}}) {
    app.Session.Opt("SuchPfad").SetText("/a");
    app.Session.Opt("SuchDatei").SetText(c.before);
    dialogs.openAnswers = {std::vector<std::string>{"/daten/eins.txt", "/daten/zwei.TXT"}};
    ui.dialogResults = {c.answer};
    SuchDateiButtonClick(app);
    EXPECT_EQ(app.Session.Opt("SuchDatei").Text(), c.answer == kMrYes ? "eins.txt;zwei.TXT" : c.after);
    EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), c.path);
  }
  app.Session.Opt("FilterDatei").SetText("");
  dialogs.openAnswers = {std::vector<std::string>{"/x/a.pdf"}};
  ui.dialogResults = {kMrNo};
  FilterDateiButtonClick(app);
  EXPECT_EQ(app.Session.Opt("FilterDatei").Text(), "*.pdf");
}

TEST_F(PageRules, TheFolderPickersFillTheirFields) {
  app.Session.Opt("ZielPfad").SetText("/alt");
  dialogs.folderAnswers = {std::string("/neu/ziel")};
  FolderButtonClick(app, "ZielPfad");
  ASSERT_EQ(dialogs.folderRequests.size(), 1u);
  EXPECT_EQ(dialogs.folderRequests[0].title, "Ordnerauswahl");
  EXPECT_EQ(dialogs.folderRequests[0].startFolder, "/alt");
  EXPECT_EQ(app.Session.Opt("ZielPfad").Text(), "/neu/ziel");
  EXPECT_EQ(app.Session.Opt("AktZiel").Text(), "/neu/ziel");
  FolderButtonClick(app, "ZielPfad");  // cancelled
  EXPECT_EQ(app.Session.Opt("ZielPfad").Text(), "/neu/ziel");

  app.Session.DirExcludeList.ItemIndex = 0;
  dialogs.folderAnswers = {std::string("/a/z")};
  EditExcludeDirButtonClick(app);
  ASSERT_EQ(app.Session.DirExcludeList.Count(), 3);
  EXPECT_EQ(app.Session.DirExcludeList.Items[1].text, "/a/z");
  EXPECT_EQ(app.Session.DirExcludeList.State(1), CheckState::Checked);
  EXPECT_EQ(app.EditExcludeDir, "/a/z");
}

TEST_F(PageRules, LoginsAndFoldersAreCopiedOrSwapped) {
  app.Session.Opt("XAQ").SetChecked(true);
  app.Session.Opt("XAQU").SetText("anna");
  app.Session.Opt("XAQP").SetText("geheim");
  XUSRCOPYButtonClick(app);
  for (const char* t : {"XAZ", "XAV", "XAA", "XAP"}) {
    EXPECT_TRUE(On(t));
    EXPECT_EQ(app.Session.Opt(std::string(t) + "U").Text(), "anna");
    EXPECT_EQ(app.Session.Opt(std::string(t) + "P").Text(), "geheim");
  }
  app.Session.Opt("SuchPfad").SetText("/q");
  app.Session.Opt("ZielPfad").SetText("/z");
  SwitchQZClick(app);
  EXPECT_EQ(app.Session.Opt("SuchPfad").Text(), "/z");
  EXPECT_EQ(app.Session.Opt("ZielPfad").Text(), "/q");
  XAMPSubLabelClick(app);
  EXPECT_TRUE(app.Pages.PasswordsShown());
}

TEST_F(PageRules, ASwitchBoxSetsItsWholeList) {
  Set("OptMonat", true);
  SwitchBoxContextPopup(app, "OptMonat");
  EXPECT_EQ(app.Session.Opt("OptMonatFreigabe").EditValue(), 0xFFFu);
  Set("OptMonat", false);
  SwitchBoxContextPopup(app, "OptMonat");
  EXPECT_EQ(app.Session.Opt("OptMonatFreigabe").EditValue(), 0u);
}

TEST_F(PageRules, TheUpdateBoxShowsItsStateInItsCaption) {
  Option& axx = app.Session.Opt("AXX");
  axx.SetState(CheckState::Grayed);
  EXPECT_EQ(axx.Caption(), "karveno - Neustart ist aktiviert ");
  EXPECT_EQ(axx.Style(), Option::CaptionStyle::Bold);
  axx.SetChecked(false);
  EXPECT_EQ(axx.Caption(), "karveno - Aktualisierung und Neustart sind nicht aktiviert ");
  EXPECT_EQ(axx.Style(), Option::CaptionStyle::Italic);
}

TEST_F(PageRules, OneAttachmentSlotTakesTheExportedPage) {
  app.Session.Opt("OptHtmlExtDatei2").SetChecked(true);
  app.Session.Opt("OptHtmlExtDatei5").SetChecked(true);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(app.Session.Opt(("OptHtmlExtDatei" + std::to_string(i)).c_str()).Checked(), i == 5) << i;
}

TEST_F(PageRules, TheAgentFieldNamesItsAgentAndTheLabelCyclesTheLetters) {
  Option& agent = app.Session.Opt("OptUserAgent");
  agent.SetText(" F ");
  EXPECT_EQ(agent.Hint(), "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:89.0) Gecko/20100101 Firefox/89.0");
  agent.SetText("");
  EXPECT_EQ(agent.Hint(), "Standard Agent");
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    OptUserAgentSubLabelClick(app);
    seen.push_back(agent.Text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"E", "C", "F", "I", ""}));
  agent.SetText("MeinAgent");
  OptUserAgentSubLabelClick(app);
  EXPECT_EQ(agent.Text(), "MeinAgent");
}

TEST_F(PageRules, TheExportFieldsBrowseForTheirFolderAndFile) {
  dialogs.folderAnswers.push_back(std::string("/srv/export"));
  dialogs.openAnswers.push_back(std::vector<std::string>{"/irgendwo/seite.html"});
  htmlExpFolderPropertiesButtonClick(app, 0);
  htmlExpFilePropertiesButtonClick(app, 0);
  EXPECT_EQ(app.Session.Opt("htmlExpFolder").Text(), "/srv/export");
  EXPECT_EQ(app.Session.Opt("htmlExpFile").Text(), "seite.html");
  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  EXPECT_EQ(dialogs.openRequests[0].initialDir, "/srv/export");
}

TEST_F(PageRules, TheExportFieldsShowTheirExpansionAsHint) {
  app.Session.Opt("htmlExpFolder").SetText("/export/%COMPUTERNAME%");
  EXPECT_EQ(app.Session.Opt("htmlExpFolder").Hint().find("%COMPUTERNAME%"), std::string::npos);
  EXPECT_FALSE(app.Session.Opt("htmlExpFolder").Hint().empty());
}

TEST_F(PageRules, TheJobSelectorFollowsTheJobList) {
  FormChange(app.Session);
  ASSERT_EQ(app.Pages.JobSelectorItems().size(), 3u);
  EXPECT_EQ(app.Pages.JobSelectorItems()[2], "Gamma");
  EXPECT_EQ(app.Pages.JobSelectorIndex(), 0);
}

TEST_F(PageRules, TheSingleStartMarksItselfAndStarts) {
  int starts = 0;
  app.StartRun = [&] { ++starts; };
  SelectStartClick(app);
  EXPECT_EQ(app.SelectStartTag, 1);
  EXPECT_EQ(app.A_Selected.Tag, 1);
  EXPECT_EQ(starts, 1);
}

TEST(PageRuleTexts, BlockSizeHintListsTheThreeUnits) {
  const std::string hint = BlockSizeHint("Soll", 1048576);
  EXPECT_EQ(hint.substr(0, 6), "Soll\r\n");
  EXPECT_NE(hint.find("MB\r\n"), std::string::npos);
  EXPECT_NE(hint.find("GB\r\n"), std::string::npos);
  EXPECT_EQ(hint.substr(hint.size() - 2), "TB");
}

// ---- run lock ----

TEST_F(PageRules, TheRunLockDisablesThePagesAndKeepsTheHaltUsable) {
  app.Session.Opt("XMAD").SetEnabled(false);  // disabled for a reason of its own
  app.A_Halt.Enabled = false;
  DisableControls(app);
  EXPECT_FALSE(app.Session.Opt("SuchPfad").Enabled());          // "Auswahl"
  EXPECT_FALSE(app.Session.Opt("ProgZeitsteuerung").Enabled());  // "Planung"
  EXPECT_FALSE(app.Session.Opt("APAN").Enabled());               // "Extern / ..."
  EXPECT_FALSE(app.Session.Opt("JobList").Enabled());
  EXPECT_TRUE(app.Session.Opt("AuftragInfo").Enabled());  // the job page's description stays
  EXPECT_FALSE(app.A_Start.Enabled);
  EXPECT_FALSE(app.A_Beenden.Enabled);
  EXPECT_FALSE(app.A_TIMER.Enabled);
  EXPECT_FALSE(app.Lock.SelectStart);
  EXPECT_FALSE(app.Lock.EditJob);
  EXPECT_FALSE(app.Lock.HideRun);
  EXPECT_TRUE(app.A_Halt.Enabled);
  EXPECT_TRUE(app.Lock.ShowRun);
  EXPECT_TRUE(app.Lock.ChangeEinheit);
  EXPECT_EQ(host.disableCalls, 1);

  DisableControls(app);  // the automatic mode locks again without unlocking
  EnableControls(app);
  EXPECT_TRUE(app.Session.Opt("SuchPfad").Enabled());
  EXPECT_TRUE(app.Session.Opt("JobList").Enabled());
  EXPECT_FALSE(app.Session.Opt("XMAD").Enabled());
  EXPECT_TRUE(app.A_Start.Enabled);
  EXPECT_FALSE(app.A_Halt.Enabled);
  EXPECT_TRUE(app.Lock.ShowRun);
  EXPECT_TRUE(app.Lock.Auftrag1);
  EXPECT_GE(host.refreshRunDisplayCalls, 1);

  AllControlsEnabled(app, false);
  EXPECT_FALSE(host.toolbarsVisible);
}

// A window whose host methods call the lock functions again.
class CallingBackHost : public HeadlessWindowHost {
 public:
  explicit CallingBackHost(AppState& a) : app(a) {}
  void DisableControls() override {
    HeadlessWindowHost::DisableControls();
    kv::DisableControls(app);
  }
  void EnableControls() override {
    HeadlessWindowHost::EnableControls();
    kv::EnableControls(app);
  }
  AppState& app;
};

TEST_F(PageRules, ALockCallFromTheWindowBackIntoTheLockIsIgnored) {
  CallingBackHost calling(app);
  app.SetHost(&calling);
  DisableControls(app);
  EXPECT_EQ(calling.disableCalls, 1);
  EXPECT_FALSE(app.Session.Opt("SuchPfad").Enabled());
  calling.DisableControls();  // the engine calls the host directly
  EXPECT_EQ(calling.disableCalls, 3);
  EnableControls(app);
  EXPECT_TRUE(app.Session.Opt("SuchPfad").Enabled());
  EXPECT_FALSE(app.Lock.InLockCall);
  app.SetHost(&host);
}

}  // namespace
}  // namespace kv
