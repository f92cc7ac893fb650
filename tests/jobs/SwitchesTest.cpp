/*
 * Runs command line arguments through the switch table and checks which options end up changed.
 * Apply() joins the arguments into one option string, as a real start would, and hands it to
 * ApplySwitchTable(), so both the splitting and the table are exercised. The AppState lives for a
 * whole test: options and error lines from one Apply() are still there at the next. The last test
 * needs no state and checks how an argument is told from a path.
 */
#include "jobs/cmdline/Switches.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/UiHost.h"
#include "jobs/cmdline/OptionString.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

class SwitchesTest : public ::testing::Test {
 protected:
  void SetUp() override { app.Session.Opt("ErrorLog").SetChecked(true); }
  // Applies the switch table to an option string built from these arguments.
  void Apply(const std::vector<std::string>& args) {
    CommandLineInput in;
    in.args = args;
    in.currentDir = "/home/u";
    // No path exists for these tests, so the result does not depend on the files of the machine.
    in.pathExists = [](const std::string&) { return false; };
    in.dirExists = [](const std::string&) { return false; };
    options = JoinCommandLine(in).options;
    ApplySwitchTable(app, options);
  }
  Option& Opt(const char* name) { return app.Session.Opt(name); }
  AppState app;
  OptionList options;
};

TEST_F(SwitchesTest, EveryRowNamesAnOptionOfItsKind) {
  std::set<std::string> texts;
  for (const SwitchStep& step : SwitchTable()) {
    for (const SwitchRow& row : step.rows) {
      // A set, because several rows may share one switch text; the total below counts distinct
      // texts.
      texts.insert(row.text);
      // The control of these kinds is not looked up as a single option, so there is no type to
      // compare.
      if (row.kind == SwitchKind::Preset || row.kind == SwitchKind::Reduced || row.kind == SwitchKind::CheckList) continue;
      const Option* o = app.Session.Find(row.control);
      // Must be an ASSERT, as the pointer is dereferenced right below.
      ASSERT_NE(o, nullptr) << row.control;
      switch (row.kind) {
        case SwitchKind::Check: EXPECT_TRUE(o->IsCheckBox()) << row.control; break;
        case SwitchKind::Integer: EXPECT_EQ(o->Kind(), OptionKind::SpinEdit) << row.control; break;
        case SwitchKind::Date: EXPECT_EQ(o->Kind(), OptionKind::DateEdit) << row.control; break;
        case SwitchKind::Time: EXPECT_EQ(o->Kind(), OptionKind::TimeEdit) << row.control; break;
        default: EXPECT_TRUE(o->IsTextEdit()) << row.control; break;
      }
    }
  }
  // 165 switch texts of the option steps, "/K" and "/DAU", and the empty text of htmlUrl.
  EXPECT_EQ(texts.size(), 165u + 3u);
}

TEST_F(SwitchesTest, FlagRuleWithMinusAndUnderscore) {
  struct Case {
    std::vector<std::string> args;
    const char* box;
    CheckState expected;
  };
  const std::vector<Case> cases = {
      {{"/XPS"}, "OptPlaySound", CheckState::Checked},
      {{"/XPS-"}, "OptPlaySound", CheckState::Unchecked},
      {{"/XPS_"}, "OptPlaySound", CheckState::Checked},  // no grayed state: checked
      {{"/PZ_", "/PZ-"}, "SummeLog", CheckState::Grayed},  // "_" over "-"
      {{"/pz-"}, "SummeLog", CheckState::Unchecked},     // any case
  };
  for (const Case& c : cases) {
    // Starts from the opposite state, so a switch that does nothing fails: a box expected Checked
    // starts unchecked, one expected Unchecked or Grayed starts checked.
    Opt(c.box).SetChecked(c.expected != CheckState::Checked);
    Apply(c.args);
    EXPECT_EQ(Opt(c.box).State(), c.expected) << c.args[0];
  }
}

TEST_F(SwitchesTest, SubstringEffects) {
  // Giving a value also checks the box it belongs to: "/XAQU=anna" fills XAQU and checks XAQ, and
  // "/JAZP=pw" does the same for JAZ.
  Apply({"/XAQU=anna", "/XZB=18:30", "/GZB=4096", "/GBV=10", "/DAU", "/JAZP=pw"});
  EXPECT_TRUE(Opt("XAQ").Checked());
  EXPECT_EQ(Opt("XAQU").Text(), "anna");
  EXPECT_TRUE(Opt("OptFreigabe").Checked());
  // Times are fractions of a day: 18:30 is 1110 minutes, and 1110 / 1440 is about 0.7708.
  EXPECT_NEAR(Opt("FreigabeBis").Time(), (18 * 60 + 30) / 1440.0, 1e-9);
  EXPECT_TRUE(Opt("OptZielMax").Checked());
  EXPECT_EQ(Opt("ZielBlock").Value(), 4096);
  EXPECT_TRUE(Opt("OptNurGroesse").Checked());
  EXPECT_TRUE(Opt("OptAlter").Checked());
  EXPECT_TRUE(static_cast<HeadlessWindowHost&>(app.Host()).reducedWindow);
  EXPECT_TRUE(Opt("JAZ").Checked());
  EXPECT_EQ(Opt("JAZP").Text(), "pw");
}

TEST_F(SwitchesTest, ValuesKeepCaseAndSlashes) {
  // Slashes inside a value start no new switch, so "/srv/start/stop" stays whole. "/PD=" is split
  // behind its last slash: "/var/log/" becomes the folder and "Job.LOG" the file.
  Apply({"/q=/Daten/Quelle", "/Z=/srv/start/stop", "/PD=/var/log/Job.LOG", "/htmlexpFile=/w/e.htm", "/htmlexpFolder=/x/"});
  EXPECT_EQ(Opt("SuchPfad").Text(), "/Daten/Quelle");
  EXPECT_EQ(Opt("ZielPfad").Text(), "/srv/start/stop");
  EXPECT_EQ(Opt("LogDatei").Text(), "Job.LOG");
  EXPECT_EQ(Opt("LogPfad").Text(), "/var/log/");
  EXPECT_EQ(Opt("htmlExpFile").Text(), "e.htm");
  EXPECT_EQ(Opt("htmlExpFolder").Text(), "/x/");  // the later switch wins

  Apply({"/PD=bare.log", "/P=/p/"});
  EXPECT_EQ(Opt("LogDatei").Text(), "bare.log");
  EXPECT_EQ(Opt("LogPfad").Text(), "/p/");
  // A bare file name also sets the folder, to empty: the "/p/" left by the call before is gone.
  Apply({"/PD=bare.log"});
  EXPECT_EQ(Opt("LogPfad").Text(), "");
}

TEST_F(SwitchesTest, BadValuesReportAndTheOthersStillApply) {
  // A known value to start from, which shows that the rejected "zwei" leaves the option alone
  // instead of setting it to 0.
  Opt("diffSekunden").SetValue(2);
  Apply({"/XFS=zwei", "/T0"});
  EXPECT_EQ(Opt("diffSekunden").Value(), 2);
  EXPECT_TRUE(Opt("OptTest").Checked());
  ASSERT_EQ(app.Log.dxMemoErr.Count(), 1);
  EXPECT_NE(app.Log.dxMemoErr[0].find(" .FehlerExit Format-Fehler im Parameter:\r\r/XFS=zwei"), std::string::npos);

  // An empty value is a format error too. The memo is not cleared between calls, so the count
  // rises to 2.
  Apply({"/XFS="});
  EXPECT_EQ(app.Log.dxMemoErr.Count(), 2);
  // Well formed, but February has no 31st day: dates are checked against the calendar.
  Apply({"/DDV=31.02.2026"});
  EXPECT_EQ(app.Log.dxMemoErr.Count(), 3);
  Apply({"/DDV=14.12.2026", "/DZV=07:45", "/XFS=5"});
  EXPECT_EQ(Opt("VonDatum").Date(), EncodeDate(2026, 12, 14));
  // 07:45 is 7.75 hours, about 0.3229 of a day.
  EXPECT_NEAR(Opt("VonZeit").Time(), 7.75 / 24.0, 1e-9);
  EXPECT_EQ(Opt("diffSekunden").Value(), 5);
  EXPECT_EQ(app.Log.dxMemoErr.Count(), 3);
}

TEST_F(SwitchesTest, PresetsFirstMatchWins) {
  Apply({"/KA", "/KS"});
  EXPECT_TRUE(Opt("OptAbgleich").Checked());
  EXPECT_FALSE(Opt("OptEmptyFolderCopy").Checked());  // "/KS" did not act

  Apply({"/KS"});
  EXPECT_TRUE(Opt("OptEmptyFolderCopy").Checked());
  EXPECT_TRUE(Opt("OptSubPfad").Checked());

  // A preset undoes an earlier flag switch; later steps go on top.
  Apply({"/T0", "/KC", "/NA"});
  EXPECT_FALSE(Opt("OptTest").Checked());
  EXPECT_TRUE(Opt("OptNurNeu").Checked());
}

TEST_F(SwitchesTest, FolderListAndPrependedMailTexts) {
  app.Session.DirExcludeList.Clear();
  // Empty parts are dropped: both the ";;" in the middle and the ";" at the end add no item, which
  // leaves two.
  Apply({"/OLI=/a;;/b/c;"});
  ASSERT_EQ(app.Session.DirExcludeList.Count(), 2);
  EXPECT_EQ(app.Session.DirExcludeList.Items[0].text, "/a");
  EXPECT_EQ(app.Session.DirExcludeList.Items[1].text, "/b/c");
  EXPECT_TRUE(app.Session.DirExcludeList.Checked(1));

  // The name goes in front of the address already in XMAN, with a blank between, instead of
  // replacing it.
  Apply({"/XMAN=anna@x.de", "/XMAV=Anna"});
  EXPECT_EQ(Opt("XMAN").Text(), "Anna anna@x.de");
}

TEST(SwitchArgumentsTest, KnownSwitchesAndPaths) {
  for (const char* a : {"/run", "/RUN", "/XPS-", "/pz_", "/Q=/a/b", "/INI=/x/y.kvc", "/KC", "/restart:3", "/tray"})
    EXPECT_TRUE(IsKnownSwitchArgument(a)) << a;
  // A switch text must match as a whole, apart from a value or one closing "-" or "_": "/runner"
  // is not "/run" with a rest, and "/XPS--" has one sign too many.
  for (const char* a : {"/home/u/x", "/runner", "/Kunden", "/XPS--"}) EXPECT_FALSE(IsKnownSwitchArgument(a)) << a;
  auto none = [](const std::string&) { return false; };
  auto all = [](const std::string&) { return true; };
  EXPECT_TRUE(IsSwitchArgument("/run", all));  // a known switch even where /run exists
  // An unknown argument with a second slash is a path even when nothing exists there. With a
  // single slash, as in "/data", existence decides: a path if it exists, otherwise a switch.
  EXPECT_FALSE(IsSwitchArgument("/srv/x", none));
  EXPECT_FALSE(IsSwitchArgument("/data", all));
  EXPECT_TRUE(IsSwitchArgument("/data", none));
  EXPECT_TRUE(IsSwitchArgument("/Q=/a/b", none));
  EXPECT_FALSE(IsSwitchArgument("jobs.kvc", none));
}

}  // namespace
}  // namespace kv
