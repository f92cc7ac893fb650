#include "jobs/cmdline/OptionString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/SecretSwitches.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/cmdline/Switches.h"

namespace kv {
namespace {

// A file system that holds only the given folders and files.
struct FakeFs {
  std::set<std::string> dirs;
  std::set<std::string> files;
};

CommandLineInput Input(const FakeFs& fs, std::vector<std::string> args, std::string env = {}) {
  CommandLineInput in;
  in.environment = std::move(env);
  in.args = std::move(args);
  in.currentDir = "/home/u";
  in.newTempJobFile = [] { return std::string("/run/user/1/karveno/T.TMP"); };
  in.pathExists = [&fs](const std::string& p) { return fs.dirs.count(p) || fs.files.count(p); };
  in.dirExists = [&fs](const std::string& p) { return fs.dirs.count(p) > 0; };
  return in;
}

// The option string as a user would read it.
std::string Shown(const JoinedCommandLine& j) { return j.options.Text(); }

TEST(OptionStringTest, CommandLinesGiveTheNormalisedOptionString) {
  FakeFs fs;
  fs.dirs = {"/data/src", "/run", "/tmp", "/backup"};
  fs.files = {"/data/src/a.txt"};
  struct Case {
    std::vector<std::string> args;
    std::string env;
    std::string expected;
    bool twoArgs;
  };
  const std::vector<Case> cases = {
      {{"jobs.kvc", "/start", "/stop"}, "", " /INI=/home/u/jobs.kvc, /start, /stop,", false},
      {{"/home/u/jobs.kvc", "/run"}, "", " /INI=/home/u/jobs.kvc, /run,", false},
      {{"/data/src", "/backup/dst", "/kx", "/run"}, "",
       " /Q=/data/src, /F=*, /Z=/backup/dst, /INI=/run/user/1/karveno/T.TMP, /kx, /run,", true},
      {{"/INI=/home/u/jobs.kvc", "/start"}, "", " /INI=/home/u/jobs.kvc, /start,", false},
      {{"jobs.kvc", "/Q=/data/src", "/Z=/backup/dst", "/run"}, "",
       " /INI=/home/u/jobs.kvc, /Q=/data/src, /Z=/backup/dst, /run,", false},
      // The same switches from the environment variable, which come first.
      {{"jobs.kvc"}, "/Q=/data/src /Z=/backup/dst /run",
       " /Q=/data/src, /Z=/backup/dst, /run, /INI=/home/u/jobs.kvc,", false},
      {{}, "/INI=/home/u/jobs.kvc /start", " /INI=/home/u/jobs.kvc, /start,", false},
      // A value from the environment keeps its inner blanks.
      {{"j.kvc"}, "/PB=Mein Betreff /run", " /PB=Mein Betreff, /run, /INI=/home/u/j.kvc,", false},
      // Relative source: a folder part and a mask; a relative target made absolute.
      {{"docs/*.txt", "../out"}, "", " /Q=/home/u/docs/, /F=*.txt, /Z=/home/out, /INI=/run/user/1/karveno/T.TMP,", true},
      // A source that exists nowhere and holds no wildcard is a missing folder, not a
      // mask in its parent (the run reports it); an existing file is a mask.
      {{"src", "NUL"}, "", " /Q=/home/u/src, /F=*, /Z=NUL, /INI=/run/user/1/karveno/T.TMP,", true},
      {{"/data/src/a.txt", "NUL"}, "", " /Q=/data/src/, /F=a.txt, /Z=NUL, /INI=/run/user/1/karveno/T.TMP,", true},
      {{"/data/src/b.txt", "NUL"}, "", " /Q=/data/src/b.txt, /F=*, /Z=NUL, /INI=/run/user/1/karveno/T.TMP,", true},
      // A comma is a byte of its value like any other.
      {{"a,b.kvc", "/XFS=5"}, "", " /INI=/home/u/a,b.kvc, /XFS=5,", false},
      {{"/data/src", "/backup/ziel,neu", "/JAQP=a,b"}, "",
       " /Q=/data/src, /F=*, /Z=/backup/ziel,neu, /INI=/run/user/1/karveno/T.TMP, /JAQP=a,b,", true},
      // An existing folder that looks like a switch is a path; a known switch never is.
      {{"/tmp", "/backup"}, "", " /Q=/tmp, /F=*, /Z=/backup, /INI=/run/user/1/karveno/T.TMP,", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const JoinedCommandLine j = JoinCommandLine(Input(fs, c.args, c.env));
    EXPECT_EQ(Shown(j), c.expected);
    EXPECT_EQ(j.twoArgumentForm, c.twoArgs);
    EXPECT_EQ(j.tempJobFile, c.twoArgs);
  }
}

TEST(OptionStringTest, PathsAfterTheJobFileSwitchAreSourceAndTargetOrAnError) {
  FakeFs fs;
  fs.dirs = {"/data/src", "/tmp", "/backup"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expected;  // empty: an error that names the first stray path
    std::string stray;
  };
  const Case cases[] = {
      {"source and target after /INI=", {"/INI=/home/u/jobs.kvc", "/data/src", "/backup/dst", "/stop"},
       " /INI=/home/u/jobs.kvc, /stop, /Q=/data/src, /F=*, /Z=/backup/dst,", ""},
      {"relative ones", {"/INI=/home/u/jobs.kvc", "docs/*.txt", "../out"},
       " /INI=/home/u/jobs.kvc, /Q=/home/u/docs/, /F=*.txt, /Z=/home/out,", ""},
      {"one path after /INI=", {"/INI=/home/u/jobs.kvc", "/data/src", "/stop"}, "", "/data/src"},
      {"three paths after /INI=", {"/INI=/home/u/jobs.kvc", "/data/src", "/tmp", "/backup"}, "", "/data/src"},
      {"a path after a job file and a switch", {"jobs.kvc", "/run", "/tmp"}, "", "/tmp"},
      {"a path after the two-argument form", {"/data/src", "/backup/dst", "/run", "/tmp"}, "", "/tmp"},
      {"two paths after a job file argument", {"jobs.kvc", "/run", "/tmp", "/backup"}, "", "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JoinedCommandLine j = JoinCommandLine(Input(fs, c.args));
    if (c.expected.empty()) {
      EXPECT_NE(j.error.find(c.stray), std::string::npos) << j.error;
    } else {
      EXPECT_EQ(j.error, "");
      EXPECT_EQ(Shown(j), c.expected);
      EXPECT_TRUE(j.twoArgumentForm);
      EXPECT_FALSE(j.tempJobFile);  // the job file is the one given
    }
    // Never a path glued onto the job file's name.
    EXPECT_EQ(OptionValue("/INI=", j.options).find("/data"), std::string::npos);
  }
}

TEST(OptionStringTest, InTheSourcesAndTargetsPlaceOnlyASwitchOfTheTableIsASwitch) {
  FakeFs fs;
  fs.dirs = {"/home/u/daten", "/data/src"};
  fs.files = {"/home/u/jobs.kvc"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
    bool twoArgs;
    bool preset = false;  // a switch of the group "/K" acts (as written, or by its start)
  };
  const Case cases[] = {
      {"a new folder below /", {"/home/u/daten", "/sicherung", "/kx", "/run"},
       " /Q=/home/u/daten, /F=*, /Z=/sicherung, /INI=/run/user/1/karveno/T.TMP, /kx, /run,", true, true},
      {"one that begins like a preset", {"/home/u/daten", "/kopien", "/run"},
       " /Q=/home/u/daten, /F=*, /Z=/kopien, /INI=/run/user/1/karveno/T.TMP, /run,", true},
      {"a source below / that is not there yet", {"/quelle", "/ziel"},
       " /Q=/quelle, /F=*, /Z=/ziel, /INI=/run/user/1/karveno/T.TMP,", true},
      {"a preset in the target's place", {"/home/u/daten", "/kx", "/run"},
       " /INI=/home/u/daten, /kx, /run,", false, true},
      {"a flag switch with its -", {"/home/u/daten", "/XPS-", "/run"}, " /INI=/home/u/daten, /XPS-, /run,", false},
      {"a value switch with its value", {"/data/src", "/Z=/x", "/run"}, " /INI=/data/src, /Z=/x, /run,", false},
      {"a switch first", {"/run", "/sicherung"}, "", false},
      {"a dash alone after a flag switch", {"jobs.kvc", "/XPS", "-", "/run"}, " /INI=/home/u/jobs.kvc, /XPS-, /run,",
       false},
      {"a job file and an unknown switch", {"jobs.kvc", "/kopie", "/run"}, " /INI=/home/u/jobs.kvc, /kopie, /run,",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JoinedCommandLine j = JoinCommandLine(Input(fs, c.args));
    EXPECT_EQ(j.twoArgumentForm, c.twoArgs);
    if (!c.expected.empty()) { EXPECT_EQ(Shown(j), c.expected); }
    // A switch recognised keeps what it does; a path never acts as one.
    EXPECT_EQ(SwitchOccurs("/K", j.options), c.preset);
  }
}

TEST(OptionStringTest, NoValueOrPathMatchesASwitch) {
  FakeFs fs;
  const JoinedCommandLine j =
      JoinCommandLine(Input(fs, {"/srv/start/stop", "/backup/halt", "/XFS=3", "/PD=/var/run/x.log"}));
  const OptionList o = j.options;
  for (const char* sw : {"/start", "/stop", "/halt", "/run", "/var", "/V=", "/S"}) EXPECT_FALSE(SwitchOccurs(sw, o)) << sw;
  EXPECT_TRUE(SwitchOccurs("/XFS=", o));
  // A source that does not exist is taken as a folder (the run reports it missing).
  EXPECT_EQ(OptionValue("/Q=", o), "/srv/start/stop");
  EXPECT_EQ(OptionValue("/F=", o), "*");
  EXPECT_EQ(OptionValue("/Z=", o), "/backup/halt");
  EXPECT_EQ(OptionValue("/PD=", o), "/var/run/x.log");
}

TEST(OptionStringTest, ValuesArriveWithEveryByteAndActAsNoSwitch) {
  // A control byte that once stood for a value's "/" is a byte of the name like any
  // other: kept in values, paths and the environment, and never turned into a "/"; a
  // comma is one too.
  const std::string us = "\x1F";
  FakeFs fs;
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string env;
    const char* sw;
    std::string value;
  } cases[] = {
      {"SwitchValue", {"j.kvc", "/PD=/var/log/a" + us + "b.log"}, "", "/PD=", "/var/log/a" + us + "b.log"},
      {"JobFile", {"/home/u/a" + us + "/stop.kvc", "/XFS=3"}, "", "/INI=", "/home/u/a" + us + "/stop.kvc"},
      {"Source", {"/srv/a" + us + "/stop", "/backup"}, "", "/Q=", "/srv/a" + us + "/stop"},
      {"Target", {"/srv/q", "/backup/" + us + "halt" + us}, "", "/Z=", "/backup/" + us + "halt" + us},
      {"Environment", {"j.kvc"}, "/Z=/mnt/x" + us + "/run y" + us, "/Z=", "/mnt/x" + us + "/run y" + us},
      // Commas, slashes and blanks belong to the value, from an argument and from the
      // environment variable alike; the first "/INI=" (the environment's) wins.
      {"ArgumentWithComma", {"j.kvc", "/Z=/mnt/ziel,neu"}, "", "/Z=", "/mnt/ziel,neu"},
      {"PasswordWithComma", {"j.kvc", "/JAQP=a,b"}, "", "/JAQP=", "a,b"},
      {"ValueEndingInComma", {"j.kvc", "/Q=/srv/a,"}, "", "/Q=", "/srv/a,"},
      {"EnvironmentWithComma", {"j.kvc"}, "/Q=/srv/a,b /XPS", "/Q=", "/srv/a,b"},
      {"EnvironmentWithBlanks", {"j.kvc"}, "/PB=Bericht, Teil 2 /XPS", "/PB=", "Bericht, Teil 2"},
      {"EnvironmentJobFileFirst", {"/home/u/zwei.kvc"}, "/INI=/home/u/eins,1.kvc", "/INI=", "/home/u/eins,1.kvc"},
      {"PositionalTarget", {"/data/a,b", "/ziel,neu"}, "", "/Z=", "/ziel,neu"},
      {"PositionalSource", {"/data/a,b", "/ziel,neu"}, "", "/Q=", "/data/a,b"},
  };
  for (const auto& c : cases) {
    const OptionList o = JoinCommandLine(Input(fs, c.args, c.env)).options;
    EXPECT_EQ(OptionValue(c.sw, o), c.value) << c.name;
    for (const char* sw : {"/stop", "/halt", "/run"}) EXPECT_FALSE(SwitchOccurs(sw, o)) << c.name << " " << sw;
    EXPECT_EQ(UnknownSwitches(o), std::vector<std::string>()) << c.name;
  }
}

TEST(OptionStringTest, TheListMatchesAsTheSwitchTableSays) {
  const OptionList o(" /INI=/a/b.kvc, /XAQU=anna, /XPS-, /run,");
  EXPECT_EQ(o.Switches(), (std::vector<std::string>{"/INI=/a/b.kvc", "/XAQU=anna", "/XPS-", "/run"}));
  const struct {
    const char* sw;
    bool occurs;
  } cases[] = {
      {"/XAQ", true},     // a shorter switch in a longer one
      {"/xaqu=", true},   // any case
      {"/XPS-", true},    {"/XPS_", false},
      {"/X", true},       // a group prefix
      {"/a/b", false},    // a value never matches
      {"anna", false},    // neither does a text inside one
      {"/RUN", true},     {"/running", false},
  };
  for (const auto& c : cases) EXPECT_EQ(o.Contains(c.sw), c.occurs) << c.sw;
  EXPECT_EQ(o.Value("/XAQU="), "anna");
  EXPECT_EQ(o.Value("/Q="), "");
  // "/run" becomes "/start" and "/stop"; what follows a replaced beginning stays.
  EXPECT_EQ(o.ReplacedAll("/run", {"/start", "/stop"}).Text(), " /INI=/a/b.kvc, /XAQU=anna, /XPS-, /start, /stop,");
  EXPECT_EQ(OptionList("/stop /stopx /Z=/stop").ReplacedAll("/stop", {}).Text(), " x, /Z=/stop,");
  EXPECT_EQ(OptionList("/a /b /a=1").Without("/a").Text(), " /b,");
}

TEST(OptionStringTest, HtmlUrlIsCutOut) {
  const std::vector<std::string> args = {"j.kvc", "/htmlurl=http://h/x?a=1,2", "/run"};
  EXPECT_EQ(HtmlUrlArgument(args), "http://h/x?a=1,2");
  FakeFs fs;
  const OptionList raw = JoinCommandLine(Input(fs, args)).options;
  const OptionList o = RemoveHtmlUrl(raw, HtmlUrlArgument(args));
  EXPECT_EQ(o.Text(), " /INI=/home/u/j.kvc, /run,");
  EXPECT_EQ(RemoveHtmlUrl(OptionList("/a /htmlurl="), ""), OptionList("/a /htmlurl="));
  EXPECT_TRUE(TrayRequested({"j.kvc", "/TRAY"}));
  EXPECT_FALSE(TrayRequested({"/srv/tray/x"}));
}

TEST(OptionStringTest, TheFoundationKnowsThePasswordSwitchesBeforeTheStart) {
  const std::vector<std::string> known = SecretSwitchTexts();
  EXPECT_EQ(known, PasswordSwitchTexts());
  for (const char* sw : {"/XAQP=", "/XAZP=", "/JAAP=", "/htmlpass="})
    EXPECT_NE(std::find(known.begin(), known.end(), sw), known.end()) << sw;
}

TEST(OptionStringTest, PasswordsAreMaskedForDisplay) {
  FakeFs fs;
  const OptionList o =
      JoinCommandLine(Input(fs, {"j.kvc", "/XAQP=geheim", "/jaqp=g2", "/htmlpass=x/y", "/XAQU=user"})).options;
  const std::string shown = OptionsForDisplay(o);
  EXPECT_EQ(shown.find("geheim"), std::string::npos);
  EXPECT_EQ(shown.find("g2"), std::string::npos);
  EXPECT_EQ(shown.find("x/y"), std::string::npos);
  EXPECT_NE(shown.find("/XAQU=user"), std::string::npos);
  EXPECT_NE(shown.find("/XAQP=***,"), std::string::npos);
  // A password with a comma is masked whole, and so is the password of an address.
  EXPECT_EQ(OptionsForDisplay(OptionList(" /JAQP=a,b, /run,")), " /JAQP=***, /run,");
  EXPECT_EQ(MaskedArgument("smb://anna:geheim@nas/daten/x"), "smb://anna:***@nas/daten/x");
  EXPECT_EQ(MaskedArgument("smb://anna@nas/daten/x:y"), "smb://anna@nas/daten/x:y");
  EXPECT_EQ(MaskedArgument("/JAQP="), "/JAQP=");
  EXPECT_EQ(MaskPasswordSwitches("karveno /XAZP=abc /run", " ,"), "karveno /XAZP=*** /run");
}

}  // namespace
}  // namespace kv
