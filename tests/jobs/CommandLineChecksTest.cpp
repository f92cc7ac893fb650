// The command line as a script sees it: help requests, the switches that run without a
// window, unknown switches, the start-up notices, a job file that a run never makes,
// the lasting protocol folder of a temporary job file and the exit status.
#include "jobs/cmdline/CommandLineChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StartupTestUtil.h"
#include "foundation/SystemHelpers.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/cmdline/Usage.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "jobs/state/ExitStatus.h"
#include "platform/Folders.h"

namespace kv {
namespace {

// A help word must match whole: "/helpx" and the file name "help.kvc" don't count, and its place
// among the arguments doesn't matter. The usage text is searched for a line break, two blanks, the
// digit and two more blanks, so a status mentioned inside a sentence doesn't satisfy the check.
TEST(CommandLineChecks, HelpIsAskedForByItsFourSpellings) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool help;
  };
  const Row rows[] = {
      {"long", {"--help"}, true},         {"short", {"-h"}, true},
      {"question mark", {"/?"}, true},    {"word any case", {"/Help"}, true},
      {"after a job file", {"jobs.kvc", "--help"}, true},
      {"a job file", {"help.kvc"}, false}, {"a switch that starts like it", {"/helpx"}, false},
      {"nothing", {}, false},
  };
  for (const Row& r : rows) EXPECT_EQ(HelpRequested(r.args), r.help) << r.name;
  // The usage text names every exit status.
  for (int status = 0; status <= 7; ++status)
    EXPECT_NE(UsageText().find("\n  " + std::to_string(status) + "  "), std::string::npos) << status;
}

// MistypedDashWord hands back the first dash word that is neither a known spelling nor part of the
// switch before it, exactly as typed; an empty string means there is none.
TEST(CommandLineChecks, VersionAndWordsThatAreNoSwitches) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool version;
    std::string mistyped;
  };
  // What a lone dash means depends on the word before it: after "/XPS" it belongs to that switch,
  // while in the place of a file or folder, or after one, it is reported. In the same way "-5"
  // passes because "/JCN=" still waits for its value. The row with "/kvtest-noch-nicht-da" needs
  // that path to be absent on the test machine.
  const Row rows[] = {
      {"version", {"--version"}, true, ""},
      {"version after a job file", {"jobs.kvc", "--version"}, true, ""},
      {"version spelt short is no switch", {"-V"}, false, "-V"},
      {"a long word of another program", {"--verbose"}, false, "--verbose"},
      {"a short word after a job file", {"jobs.kvc", "-v", "/run"}, false, "-v"},
      {"first of two folders", {"-x", "/mnt/ziel"}, false, "-x"},
      {"help stays help", {"--help"}, false, ""},
      {"short help", {"-h"}, false, ""},
      {"a dash alone unchecks the switch before it", {"jobs.kvc", "/XPS", "-"}, false, ""},
      {"a dash alone, where a job file would be", {"-"}, false, "-"},
      {"a dash alone after a job file", {"jobs.kvc", "-", "/run"}, false, "-"},
      {"a dash alone in the target's place", {"/", "-"}, false, "-"},
      {"a dash alone after a target that is not there yet", {"/tmp", "/kvtest-noch-nicht-da", "-", "/run"}, false,
       "-"},
      {"a negative value after its switch", {"jobs.kvc", "/JCN=", "-5"}, false, ""},
      {"a dash inside a name", {"sicherung-neu.kvc", "/run"}, false, ""},
      {"nothing", {}, false, ""},
  };
  // Both functions see the same arguments, so a row also proves that an accepted "--version" or
  // "--help" isn't reported as mistyped as well.
  for (const Row& r : rows) {
    EXPECT_EQ(VersionRequested(r.args), r.version) << r.name;
    EXPECT_EQ(MistypedDashWord(r.args), r.mistyped) << r.name;
  }
  // The text brings its own line break, so a caller can print it as it is.
  EXPECT_EQ(VersionText(), std::string("karveno ") + ProgramVersion() + "\n");
}

TEST(CommandLineChecks, StartsThatEndByThemselvesNeedNoWindow) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool noDisplay;
    bool windowless;
  };
  // With a display, "/start" needs "/stop" beside it to go windowless, and "/time" keeps the
  // window even together with "/run". Without a display, "/time", "/start" or "/halt" alone is
  // enough, but a bare job file still gives false: no display does not by itself turn a start into
  // a run.
  const Row rows[] = {
      {"run", {"jobs.kvc", "/run"}, false, true},
      {"two-argument form with run", {"/srv/daten", "/mnt/sicherung", "/run"}, false, true},
      {"start and stop", {"jobs.kvc", "/start", "/stop"}, false, true},
      {"stop alone", {"/stop"}, false, true},
      {"down", {"/down"}, false, true},
      {"time keeps the automatic mode", {"jobs.kvc", "/time"}, false, false},
      {"time with run stays in the automatic mode", {"jobs.kvc", "/time", "/run"}, false, false},
      {"start alone leaves the window open", {"jobs.kvc", "/start"}, false, false},
      {"halt alone leaves the window open", {"/halt"}, false, false},
      {"two-argument form shows its folders", {"/srv/daten", "/mnt/sicherung"}, false, false},
      {"nothing", {}, false, false},
      {"no display: time", {"jobs.kvc", "/time"}, true, true},
      {"no display: start", {"jobs.kvc", "/start"}, true, true},
      {"no display: halt", {"/halt"}, true, true},
      {"no display: no run switch", {"jobs.kvc"}, true, false},
  };
  // The first argument of StartOptions is the text from the environment; it stays empty here so
  // that the result rests on the row's arguments alone.
  for (const Row& r : rows) EXPECT_EQ(RunsWithoutWindow(StartOptions("", r.args), r.noDisplay), r.windowless) << r.name;
}

TEST(CommandLineChecks, RunSwitchesAreThoseThatWorkWithoutAWindow) {
  struct Row {
    const char* name;
    std::string env;
    std::vector<std::string> args;
    bool runs;
  };
  // The switch has to be a word of its own: "/rum" isn't taken for "/run", and "/srv/start/stop"
  // is a folder although it contains the names of two switches. "/TIME" shows that case is
  // ignored, and "/run" from the environment counts like a typed one.
  const Row rows[] = {
      {"run", "", {"jobs.kvc", "/run"}, true},
      {"typo of run", "", {"jobs.kvc", "/rum"}, false},
      {"time", "", {"jobs.kvc", "/TIME"}, true},
      {"stop alone", "", {"/stop"}, true},
      {"halt", "", {"/halt"}, true},
      {"from the environment", "/run", {"jobs.kvc"}, true},
      {"source and target only", "", {"/srv/daten", "/mnt/sicherung"}, false},
      {"a path that holds a switch's name", "", {"/srv/start/stop", "/mnt/run/x"}, false},
      {"tray", "", {"/tray"}, false},
      {"nothing", "", {}, false},
  };
  // Environment and arguments are merged into one option text first, so RunSwitchGiven needs no
  // knowledge of where a switch came from.
  for (const Row& r : rows) EXPECT_EQ(RunSwitchGiven(StartOptions(r.env, r.args)), r.runs) << r.name;
}

TEST(CommandLineChecks, UnknownSwitchesAreListedAsWritten) {
  struct Row {
    const char* name;
    std::string options;
    std::vector<std::string> unknown;
  };
  // These are option texts as OptionList takes them, with a blank before and a comma after each
  // switch. An unknown switch is listed with its value, as "/XYZ=/a/b", and in the order written;
  // "/Q=/x" between the two is known and drops out. The blank before the comma in "/XFS=8 ," must
  // not make a known switch unknown.
  const Row rows[] = {
      {"all known", " /INI=/a/b.kvc, /XFS=5, /kx, /XPS-, /run,", {}},
      {"typo", " /INI=/a/b.kvc, /rum,", {"/rum"}},
      {"two, value kept", " /XYZ=/a/b, /Q=/x, /foo,", {"/XYZ=/a/b", "/foo"}},
      {"environment blanks", " /XFS=8 , /stop,", {}},
  };
  for (const Row& r : rows) {
    const OptionList options(r.options);
    EXPECT_EQ(UnknownSwitches(options), r.unknown) << r.name;
  }
}

TEST(CommandLineChecks, UnknownSwitchNoticeSaysWhatItActsAs) {
  struct Row {
    const char* name;
    const char* unknown;
    const char* notice;
  };
  // A switch counts as unknown yet still takes effect when it begins with a known text, and the
  // notice then names that text. The longest match is named, so "/XPSfoo" gives "/XPS". The known
  // text of a value switch includes its "=", which is why "/XFS5" matches nothing and is passed
  // over.
  const Row rows[] = {
      {"nothing like it", "/rum", "Unbekannter Schalter wird übergangen: /rum"},
      {"run with a tail", "/runx", "Unbekannter Schalter /runx wirkt als /run"},
      {"a preset word", "/Kopie", "Unbekannter Schalter /Kopie wirkt als /K"},
      {"the longest known text", "/XPSfoo", "Unbekannter Schalter /XPSfoo wirkt als /XPS"},
      {"a value switch without its =", "/XFS5", "Unbekannter Schalter wird übergangen: /XFS5"},
  };
  for (const Row& r : rows) EXPECT_EQ(UnknownSwitchNotice(r.unknown), r.notice) << r.name;
}

TEST(CommandLineChecks, NoticeIsOneLineWithPasswordsMasked) {
  // Messages written for a dialog carry line breaks; a run of breaks and blanks shrinks to one
  // blank, so a script gets one line per notice.
  EXPECT_EQ(NoticeLine("Format-Fehler im Parameter:\r\r/XFS=abc"), "karveno: Format-Fehler im Parameter: /XFS=abc");
  EXPECT_EQ(NoticeLine("Die Auftragsdatei \r\n  /a/b.kvc\r\nwurde nicht gefunden."),
            "karveno: Die Auftragsdatei /a/b.kvc wurde nicht gefunden.");
  // The value is masked and the switch name stays, so the reader can still tell which switch was
  // meant. The "/XFS=abc" above keeps its value, since it is no password.
  EXPECT_EQ(NoticeLine("Unbekannter Schalter wird übergangen: /XAQP=geheim"),
            "karveno: Unbekannter Schalter wird übergangen: /XAQP=***");
}

TEST(CommandLineChecks, SummaryLineNamesCountsAndProtocol) {
  AppState::RunSummary r;
  r.copied = 3;
  r.skipped = 1;
  r.deleted = 2;
  r.errors = 4;
  r.protocolFile = "/p/x_V.LOG";
  EXPECT_EQ(RunSummaryLine(r), "KARVENO: 3 kopiert, 1 übersprungen, 2 gelöscht, 4 Fehler; Protokoll: /p/x_V.LOG");
  // The same record is used again: the halt adds a word after the errors, and an empty protocol
  // path replaces the path with the statement that none was saved.
  r.halted = true;
  r.protocolFile.clear();
  EXPECT_EQ(RunSummaryLine(r),
            "KARVENO: 3 kopiert, 1 übersprungen, 2 gelöscht, 4 Fehler, angehalten; kein Protokoll gespeichert");
}

// A dry run copied and deleted nothing: its figures say what a run would do.
TEST(CommandLineChecks, SummaryLineOfADryRunSaysWhatARunWouldDo) {
  AppState::RunSummary r;
  r.dryRun = true;
  // 1200 is large enough to show the grouping: the default call prints 1200, the grouped one
  // further down 1.200. In a dry run the deletions come before the skipped files, unlike in the
  // line of a real run.
  r.copied = 1200;
  r.skipped = 5;
  r.deleted = 1;
  r.protocolFile = "/p/x_V.LOG";
  EXPECT_EQ(RunSummaryLine(r),
            "KARVENO: Probelauf, würde 1200 kopieren, 1 löschen, 5 übersprungen, 0 Fehler; Protokoll: /p/x_V.LOG");
  r.halted = true;
  EXPECT_EQ(RunSummaryLine(r, Figures::Grouped),
            "KARVENO: Probelauf, würde 1.200 kopieren, 1 löschen, 5 übersprungen, 0 Fehler, angehalten; "
            "Protokoll: /p/x_V.LOG");
}

// The command line's figures stay plain digits for the scripts that read them; the
// window groups them as its other fields do.
TEST(CommandLineChecks, SummaryLineGroupsFiguresOnlyWhenAsked) {
  AppState::RunSummary r;
  r.copied = 10000;
  // Seven digits need two separators, 1.234.567, while the 1000 errors below are the smallest
  // figure that gets one.
  r.skipped = 1234567;
  r.errors = 1000;
  r.protocolFile = "/p/x_V.LOG";
  EXPECT_EQ(RunSummaryLine(r),
            "KARVENO: 10000 kopiert, 1234567 übersprungen, 0 gelöscht, 1000 Fehler; Protokoll: /p/x_V.LOG");
  EXPECT_EQ(RunSummaryLine(r, Figures::Grouped),
            "KARVENO: 10.000 kopiert, 1.234.567 übersprungen, 0 gelöscht, 1.000 Fehler; Protokoll: /p/x_V.LOG");
  // The mailing flag picks another sentence: the copied and skipped figures set above remain in
  // the record but no longer appear, while the error count is shared by both forms.
  r.mailing = true;
  r.sent = 12000;
  EXPECT_EQ(RunSummaryLine(r, Figures::Grouped),
            "KARVENO: Serienmail 12.000 gesendet, 0 Adressen abgelehnt, 1.000 Fehler; Protokoll: /p/x_V.LOG");
}

TEST(CommandLineChecks, SummaryLineOfAMailingNamesLettersRefusedAddressesAndErrors) {
  AppState::RunSummary r;
  r.mailing = true;
  r.sent = 998;
  r.refused = 1;
  r.errors = 1;
  r.protocolFile = "/p/adressen.txt.log";
  EXPECT_EQ(RunSummaryLine(r),
            "KARVENO: Serienmail 998 gesendet, 1 Adressen abgelehnt, 1 Fehler; Protokoll: /p/adressen.txt.log");
}

TEST(CommandLineChecks, ExitStatusPutsStartUpFirstThenHaltThenErrors) {
  struct Row {
    const char* name;
    int exitCode;
    bool halted, errors;
    int status;
  };
  // A start-up code other than 0 wins outright: code 2 with both flags set stays 2. After that a
  // halt gives 5, even when there were errors too; errors alone give 4, and a run with neither
  // gives 0.
  const Row rows[] = {
      {"clean", 0, false, false, 0},         {"errors", 0, false, true, 4},
      {"halted", 0, true, false, 5},         {"halted with errors", 0, true, true, 5},
      {"refused job file", 2, true, true, 2}, {"check refused", 3, false, false, 3},
  };
  for (const Row& r : rows) {
    AppState app;
    app.ExitCode = r.exitCode;
    app.AnyRunHalted = r.halted;
    app.AnyRunWithErrors = r.errors;
    EXPECT_EQ(FinalExitStatus(app), r.status) << r.name;
  }
}

// Adds nothing to the shared start-up fixture; it gives the tests below a suite name of their own,
// and they work with its root folder, its input and its application state.
class RunStart : public test::StartupWorld {};

// A start with a run switch never makes a job file; the window start keeps its ladder.
TEST_F(RunStart, MissingJobFileIsAnErrorOnlyWithARunSwitch) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool ends;
  };
  const Row rows[] = {
      {"run, with folder", {root + "/cwd/neu/tipp.kvc", "/run"}, true},
      {"stop, bare name", {"/INI=tipp.kvc", "/stop"}, true},
      {"window, with folder", {root + "/cwd/neu/tipp.kvc"}, false},
      {"window, bare name", {"/INI=tipp.kvc"}, false},
  };
  for (const Row& r : rows) {
    // A window row creates the job file, and the check further down looks in both places, so a
    // file left by the row before would count as made by this one.
    std::filesystem::remove_all(root + "/cwd/neu");
    std::filesystem::remove(root + "/cwd/tipp.kvc");
    // A new state for each row keeps an exit code from carrying over; the program path has to be
    // copied from the fixture's state because the new one starts without it.
    AppState fresh;
    fresh.Session.ProgramPath = app.Session.ProgramPath;
    in.args = r.args;
    const FormNewResult result = FormNew(fresh, in);
    EXPECT_EQ(result.endProgram, r.ends) << r.name;
    // A name with a folder ends up in "neu", a bare name in the working folder, so both places are
    // looked at. A start that ends must leave neither file behind.
    const bool made =
        std::filesystem::exists(root + "/cwd/neu/tipp.kvc") || std::filesystem::exists(root + "/cwd/tipp.kvc");
    EXPECT_EQ(made, !r.ends) << r.name;
    if (r.ends) {
      EXPECT_EQ(fresh.ExitCode, 1) << r.name;
      EXPECT_NE(result.report.find("wurde nicht gefunden"), std::string::npos) << r.name;
    }
  }
}

TEST_F(RunStart, UnknownSwitchesAndTheRefusedFileGoToTheNotices) {
  std::vector<std::string> notices;
  // Collects the notices in the order they are given, which the checks by index below depend on.
  app.Notice = [&](const std::string& t) { notices.push_back(t); };
  const std::string foreign = root + "/cwd/bild.kvc";
  // The length 6 is spelled out because the content holds two zero bytes; without it the string
  // would end after four bytes and the file would hold no zero byte.
  ASSERT_TRUE(WriteFileAtomic(foreign, std::string("\x89PNG\0\0", 6)).ok());
  (void)Start({foreign, "/rum", "/XFS=5", "/stop"});
  // Two, not three: "/XFS=5" is a known switch and gives no notice. The test has to stop here on
  // another count, since the next lines read both entries.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], "Unbekannter Schalter wird übergangen: /rum");
  EXPECT_NE(notices[1].find("Die Auftragsdatei " + foreign + " ist keine Textdatei"), std::string::npos);
  // A file that exists but is refused ends with 2, whereas a missing one ends with 1.
  EXPECT_EQ(app.ExitCode, 2);
}

TEST_F(RunStart, ProtocolsOfATemporaryJobFileGoToTheStateFolder) {
  std::string temp;
  ASSERT_TRUE(UserPrivateTempDir(temp).ok());
  // A job file directly in the private temporary folder gets a lasting place for its protocols;
  // the next line shows the normal case, the job file's own folder.
  EXPECT_EQ(ProtocolBaseFolder(temp + "/2026.TMP"), UserStateHome() + "/karveno");
  EXPECT_EQ(ProtocolBaseFolder(root + "/cwd/jobs.kvc"), root + "/cwd");
  // Such a file lives for one start, so its saves skip the flushes; every other job file
  // is flushed, one in a folder below the temporary folder included.
  EXPECT_EQ(JobFileDurability(temp + "/2026.TMP"), Durability::Scratch);
  EXPECT_EQ(JobFileDurability(temp + "/sub/2026.TMP"), Durability::Flushed);
  EXPECT_EQ(JobFileDurability(root + "/cwd/jobs.kvc"), Durability::Flushed);
}

}  // namespace
}  // namespace kv
