// The rules of the database pages: exclusive kind boxes and the connection copies.
#include <fstream>
#include <sstream>

#include "DbTestEnv.h"
#include "jobs/state/RunState.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "tasks/data/DataPageRules.h"

namespace kv::test {
namespace {

// The tests set options on an in-memory session, call the page handlers the way the buttons would,
// and read the outcome back from the options, the connection clipboard, the SQL statement and the
// log. KindOf derives a page's database kind from its boxes each time it is asked, so it follows
// the session without any refresh. One test goes through a job file in the scratch folder, because
// there the handler rewrites stored jobs.
class DataPageRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clipboard lives outside the fixture and would carry one test's copy into the next. The
    // test that pastes before any copy depends on this reset.
    TheConnectionClipboard() = {};
    app_.Session.Opt("OptFehler").SetChecked(false);
    tasks_ = std::make_unique<DataTasks>(run_, ScratchRoot() + "/rules-journal");
  }
  RunState app_;
  // Declaration order matters: run_ is built on app_ and tasks_ on run_, and destruction runs in
  // reverse, so tasks_ goes first.
  DataRun run_{app_};
  std::unique_ptr<DataTasks> tasks_;
};

TEST_F(DataPageRules, CheckingAKindUnchecksTheOtherTwoOfItsPageOnly) {
  JobSession& s = app_.Session;
  s.Opt("SqlServer1FB").SetChecked(true);
  s.Opt("SqlServer2FB").SetChecked(true);
  s.Opt("SqlServer2My").SetChecked(true);
  s.Opt("SqlServer2MS").SetChecked(true);
  SqlServerKindChange(app_.Session, "SqlServer2MS");
  EXPECT_TRUE(s.Opt("SqlServer2MS").Checked());
  EXPECT_FALSE(s.Opt("SqlServer2FB").Checked());
  EXPECT_FALSE(s.Opt("SqlServer2My").Checked());
  // The page 1 box has to survive, which shows that the handler clears boxes only on the page of
  // the box it is given.
  EXPECT_TRUE(s.Opt("SqlServer1FB").Checked());
  EXPECT_EQ(KindOf(run_, 2), DbKind::MsSql);
  EXPECT_EQ(KindOf(run_, 1), DbKind::Firebird);
  // Unchecking leaves the others as they are: no box checked is Firebird.
  s.Opt("SqlServer2MS").SetChecked(false);
  SqlServerKindChange(app_.Session, "SqlServer2MS");
  EXPECT_EQ(KindOf(run_, 2), DbKind::Firebird);
}

TEST_F(DataPageRules, OptionHandlersOfThePageActOnChangesButNotOnAJobLoad) {
  JobSession& s = app_.Session;
  Option& names = s.Opt("OptSqlFeldNamen");
  // No handler is called by hand here; setting the state alone must update the caption, with a
  // separate text for each of the three states.
  names.SetState(CheckState::Checked);
  EXPECT_EQ(names.Caption(), "Transfer Feldnamen Groß ohne \"");
  names.SetState(CheckState::Grayed);
  EXPECT_EQ(names.Caption(), "Transfer Feldnamen Groß");
  names.SetState(CheckState::Unchecked);
  EXPECT_EQ(names.Caption(), "Transfer Feldnamen 1:1 aus DB-1");
  s.Opt("optSqlImpTyp1").SetChecked(true);
  s.Opt("optSqlImpTyp3").SetChecked(true);
  EXPECT_FALSE(s.Opt("optSqlImpTyp1").Checked());
  EXPECT_TRUE(s.Opt("optSqlImpTyp3").Checked());
  // The kind boxes through the model: checking Maria unchecks Firebird and MS.
  s.Opt("SqlServer1FB").SetChecked(true);
  s.Opt("SqlServer1My").SetChecked(true);
  EXPECT_FALSE(s.Opt("SqlServer1FB").Checked());
  EXPECT_EQ(KindOf(run_, 1), DbKind::MySql);
  // A job load keeps what the file says.
  s.RestoreActive = true;
  s.Opt("optSqlImpTyp2").SetChecked(true);
  s.Opt("SqlServer1FB").SetChecked(true);
  // Clearing the flag does not catch up on the skipped changes: the boxes checked before the load
  // are still checked below, next to the ones set during it.
  s.RestoreActive = false;
  EXPECT_TRUE(s.Opt("optSqlImpTyp3").Checked());
  EXPECT_TRUE(s.Opt("SqlServer1My").Checked());
}

TEST_F(DataPageRules, PasteBeforeAnyCopyEmptiesTheEdits) {
  JobSession& s = app_.Session;
  s.Opt("SqlServer2").SetText("srv");
  s.Opt("SqlPass2").SetText("pw");
  // An empty clipboard is pasted like a filled one, so "srv" and "pw" are overwritten, not kept.
  sqlConnectScriptPropertiesButtonClick(*tasks_, 2, ConnectionCopy::Paste);
  EXPECT_EQ(s.Opt("SqlServer2").Text(), "");
  EXPECT_EQ(s.Opt("SqlPass2").Text(), "");
}

TEST_F(DataPageRules, CopyOnOnePagePastesOnTheOtherAndTheTextHoldsNoPassword) {
  JobSession& s = app_.Session;
  s.Opt("sqlServer").SetText("fbhost");
  s.Opt("sqlDatabase").SetText("/daten/lager.fdb");
  s.Opt("sqlUser").SetText("SYSDBA");
  s.Opt("sqlPass").SetText("Geheim");
  sqlConnectScriptPropertiesButtonClick(*tasks_, 1, ConnectionCopy::Clipboard);
  EXPECT_EQ(TheConnectionClipboard().Text,
            "<con1>\r\n  <server>fbhost</server>\r\n  <database>/daten/lager.fdb</database>\r\n  <user>SYSDBA</user>\r\n"
            "  <pass></pass>\r\n</con1>\r\n");
  sqlConnectScriptPropertiesButtonClick(*tasks_, 2, ConnectionCopy::Paste);
  EXPECT_EQ(s.Opt("SqlServer2").Text(), "fbhost");
  EXPECT_EQ(s.Opt("SqlDatabase2").Text(), "/daten/lager.fdb");
  // The copied text has an empty pass element, so the password reaches page 2 by a way other than
  // that text.
  EXPECT_EQ(s.Opt("SqlPass2").Text(), "Geheim");
  s.SqlStatement.Add("select 1 from rdb$database");
  sqlConnectScriptPropertiesButtonClick(*tasks_, 2, ConnectionCopy::Script);
  // Six lines of the con2 block go in front of the one existing line: indexes 0 to 5 are the
  // block, 6 is the old select. ASSERT stops the test before a short list is indexed.
  ASSERT_EQ(s.SqlStatement.Count(), 7);
  EXPECT_EQ(s.SqlStatement[0], "<con2>");
  EXPECT_EQ(s.SqlStatement[4], "  <pass></pass>");
  EXPECT_EQ(s.SqlStatement[6], "select 1 from rdb$database");
  bool logged = false;
  for (int i = 0; i < app_.Log.dxMemoSql.Count(); ++i) {
    EXPECT_EQ(app_.Log.dxMemoSql[i].find("Geheim"), std::string::npos);
    logged = logged || app_.Log.dxMemoSql[i].find("SQL-Verbindung kopieren : Verbindung wurde eingefügt") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(DataPageRules, AllJobsTakeTheSettingsAndThePasswordIsStoredProtected) {
  SetPasswordKeyFileForTesting(ScratchRoot() + "/key/password.key");
  const std::string file = ScratchRoot() + "/alle.kvc";
  {
    // The inner block closes the stream, so the jobs are on disk before the handler opens the
    // file.
    std::ofstream out(file);
    out << "[JobList]\n0a=1\n1b=1\n\n[job0]\nsqlServer_Text=alt\nsqlPass_Text=alt\nSqlServer1FB_Checked=True\n\n"
           "[job1]\nsqlServer_Text=alt\nsqlPass_Text=alt\nAndere_Text=bleibt\n";
  }
  JobSession& s = app_.Session;
  s.SetJobFileName(file);
  s.Opt("sqlServer").SetText("neu");
  s.Opt("sqlPass").SetText("Geheim");
  s.Opt("SqlServer1MS").SetChecked(true);
  sqlConnectScriptPropertiesButtonClick(*tasks_, 1, ConnectionCopy::AllJobs);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string after = text.str();
  // The search covers the whole file, so a single job still holding the old server fails it.
  EXPECT_EQ(after.find("sqlServer_Text=alt"), std::string::npos) << after;
  EXPECT_NE(after.find("SqlServer1FB_Checked=False"), std::string::npos) << after;
  EXPECT_NE(after.find("Andere_Text=bleibt"), std::string::npos);
  EXPECT_EQ(after.find("Geheim"), std::string::npos) << after;  // never in clear
  EXPECT_NE(after.find("sqlPass_Text=KVPW1:"), std::string::npos) << after;
  // The checks above are EXPECTs, which do not leave the test on failure, so this reset is still
  // reached. An ASSERT before it could leave the scratch key path set for later tests.
  SetPasswordKeyFileForTesting("");
}

}  // namespace
}  // namespace kv::test
