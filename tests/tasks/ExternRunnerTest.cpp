// The program runner with real processes: the codes table row by row, the exit status,
// the chain and its pause, the form without waiting, time-outs that end a process tree,
// and values that must stay single arguments.
#include <gtest/gtest.h>

#include "ProgramTestUtil.h"
#include "foundation/ProcessRun.h"
#include "platform/Text.h"

namespace kv::test {
namespace {

using ExternRunnerTest = ProgramTest;

struct CodeRow {
  const char* name;
  std::string program;
  std::string params;
  long long seconds;
  AfterWait end;
  bool ok;
  const char* endLine;  // the outcome of the end line
  const char* report;   // part of the FehlerOK line; empty: none
};

class CodesTable : public ProgramTest, public ::testing::WithParamInterface<CodeRow> {};

TEST_P(CodesTable, RowGivesItsLinesAndCounts) {
  const CodeRow& row = GetParam();
  const bool ok = Run(row.program, row.params, row.seconds, row.end);
  EXPECT_EQ(ok, row.ok);
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " wird gestartet"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( " + std::to_string(row.seconds) + " ) Sekunden auf Programmende warten"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, std::string(" ... ) ") + row.endLine)) << app.Log.dxMemoAll.Text();
  if (*row.report) {
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, row.report)) << app.Log.dxMemoErr.Text();
  } else {
    EXPECT_FALSE(HasPart(app.Log.dxMemoErr, ".FehlerOK"));
  }
  EXPECT_EQ(app.ErrorExtern, row.ok ? 0 : 1);
  EXPECT_EQ(app.ErrorCountAll, row.ok ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CodesTable,
    ::testing::Values(
        CodeRow{"Ended", "/bin/true", "", 5, AfterWait::KeepRunning, true, "normal beendet", ""},
        CodeRow{"ExitStatus", "/bin/false", "", 5, AfterWait::KeepRunning, false,
                "mit Fehler beendet (Status 1)", "endete mit Status 1"},
        CodeRow{"Signal", "/bin/sh", "-c 'kill -9 $$'", 5, AfterWait::KeepRunning, false,
                "mit Fehler beendet (Signal 9 (SIGKILL))", "endete mit Signal 9 (SIGKILL)"},
        CodeRow{"Missing", "/no/such/program", "", 5, AfterWait::KeepRunning, false, "mit Fehler beendet",
                " : KARVENOF"},
        CodeRow{"Folder", "/tmp", "", 5, AfterWait::KeepRunning, false, "mit Fehler beendet", " : KARVENOF"},
        CodeRow{"StillRunning", "sleep", "3", 1, AfterWait::KeepRunning, false, "mit Fehler beendet",
                "nach 1 Sekunden nicht beendet"},
        CodeRow{"EndedByForce", "sleep", "30", 1, AfterWait::EndProgram, false, "wurde nach Wartezeit beendet",
                "wurde nach 1 Sekunden beendet"}),
    [](const ::testing::TestParamInfo<CodeRow>& i) { return i.param.name; });

TEST_F(ExternRunnerTest, EmptyLineIsRefusedWithoutCount) {
  EXPECT_FALSE(Run("  ", " "));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " :  Programm und Parameter fehlen"));
  EXPECT_EQ(app.ErrorExtern, 0);
}

TEST_F(ExternRunnerTest, MissingProgramLeavesItsSystemLine) {
  const std::string exe = tmp.Path("not-executable");
  WriteFile(exe, "data");
  EXPECT_FALSE(Run(exe, ""));
  EXPECT_TRUE(HasPart(app.Log.dxMemoExt, "Linux-createProcess : ")) << app.Log.dxMemoExt.Text();
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Linux-createProcess : "));
}

TEST_F(ExternRunnerTest, TimeOutEndsTheWholeProcessTree) {
  // The script starts a child that would outlive it, notes both ids and waits.
  const std::string pids = tmp.Path("pids");
  const std::string s = Script("tree.sh", "sleep 60 & echo $! > " + pids + "\necho $$ >> " + pids + "\nwait");
  EXPECT_FALSE(Run(s, "", 1, AfterWait::EndProgram));
  std::istringstream in(ReadText(pids));
  pid_t child = 0, leader = 0;
  in >> child >> leader;
  ASSERT_GT(child, 0);
  EXPECT_TRUE(Gone(child));
  EXPECT_TRUE(Gone(leader));
}

TEST_F(ExternRunnerTest, WithoutEndAfterWaitTheProgramRunsOn) {
  const std::string pidFile = tmp.Path("pid");
  const std::string s = Script("long.sh", "echo $$ > " + pidFile + "\nexec sleep 30");
  EXPECT_FALSE(Run(s, "", 1));
  pid_t pid = 0;
  std::istringstream(ReadText(pidFile)) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(Gone(pid));
}

TEST_F(ExternRunnerTest, FormWithoutWaiting) {
  EXPECT_TRUE(Run("/bin/true", "", 0));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " ... ) wurde gestartet"));
  EXPECT_EQ(app.ErrorExtern, 0);

  // Wait checked with 0 seconds is this form too; a missing program is a start error.
  EXPECT_FALSE(Run("/no/such/program", "", 0));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, " ... ) Start-Fehler"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " nicht gefunden "));
  EXPECT_EQ(app.ErrorExtern, 1);
  EXPECT_EQ(app.ErrorCountAll, 1);
  // The reason in the error line is the one the start itself answered.
  const Status started = ShellExec(ProcessLine{"/no/such/program", {}});
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.text.find("/no/such/program"), std::string::npos) << started.text;
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, Trim(started.text))) << started.text;
}

TEST_F(ExternRunnerTest, ShellLineWithCAndK) {
  const std::string a = tmp.Path("a"), b = tmp.Path("b");
  // Two members, each "/C " and its command, the blanks around "&&" kept.
  EXPECT_TRUE(Run("", "/c echo 1 > " + a + " && echo 2 > " + b));
  EXPECT_EQ(ReadText(a), "1\n");
  EXPECT_EQ(ReadText(b), "2\n");
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( /bin/sh /C  echo 1 > " + a + "  ... ) normal beendet"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( /bin/sh /C  echo 2 > " + b + " ... ) normal beendet"));

  // "/k" without a display runs like "/C" and says so.
  EnvGuard display("DISPLAY");
  EnvGuard wayland("WAYLAND_DISPLAY");
  display.Unset();
  wayland.Unset();
  EXPECT_TRUE(Run("", "/k true"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( /bin/sh /K  true ... ) wird gestartet"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( /bin/sh /K ) ohne Anzeige wie /C ausgeführt"));
}

TEST_F(ExternRunnerTest, RedirectionOfANamedProgramIsAParameterAndSaysSo) {
  const std::string out = tmp.Path("out.txt");
  const char* const kWarning = "wird dem Programm als Parameter übergeben; Umleitung und Pipe gibt es nur in einer "
                               "Befehlszeile ohne Programm (/C /bin/echo ...)";
  EXPECT_TRUE(Run("/bin/echo", "a > " + out));
  EXPECT_FALSE(FileExists(out));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, std::string("( /bin/echo ) Warnung: \">\" ") + kWarning));
  EXPECT_TRUE(Run("/bin/echo", "a | wc"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, std::string("( /bin/echo ) Warnung: \"|\" ") + kWarning));
  // Quoted, a value, or in a shell line: no warning.
  app.Log.dxMemoAll.Clear();
  vars["AktDatei"] = ">";
  EXPECT_TRUE(Run("/bin/echo", "'>' %AktDatei% a>b"));
  EXPECT_TRUE(Run("", "/C echo a > " + out));
  EXPECT_EQ(ReadText(out), "a\n");
  EXPECT_FALSE(HasPart(app.Log.dxMemoAll, "Warnung"));
}

TEST_F(ExternRunnerTest, ChainAnswersItsLastMemberAndPauses) {
  const std::string a = tmp.Path("a");
  Check("APW2");
  Opt("APZ2").SetValue(1);
  EXPECT_FALSE(Run("", "echo 1 > " + a + " && false"));
  EXPECT_EQ(ReadText(a), "1\n");
  int pauses = 0;
  for (const std::string& l : app.Log.dxMemoAll)
    if (l.find(" : 1 Sekunden warten.") != std::string::npos) ++pauses;
  EXPECT_EQ(pauses, 1);  // between the members, not after the last
  EXPECT_EQ(app.ErrorExtern, 1);

  // A member does not inherit the failure of the one before.
  app.ErrorExtern = 0;
  Check("APW2", false);
  EXPECT_TRUE(Run("", "false && true"));
  EXPECT_EQ(app.ErrorExtern, 1);
}

TEST_F(ExternRunnerTest, EmptyAndManyMembers) {
  EXPECT_TRUE(Run("", "true && && true"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "leeres Glied der Befehlskette"));
  EXPECT_EQ(app.ErrorExtern, 1);

  std::string chain = "true";
  for (int i = 1; i < 100; ++i) chain += " && true";
  app.ErrorExtern = 0;
  EXPECT_TRUE(Run("", chain));
  EXPECT_EQ(app.ErrorExtern, 0);
}

TEST_F(ExternRunnerTest, HugeParameterTextIsAClearStartError) {
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(Run("/bin/echo", big));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " : KARVENOF"));
  EXPECT_EQ(app.ErrorExtern, 1);
  // The lines show 80 characters of it, not the megabyte.
  for (const std::string& l : app.Log.dxMemoAll) EXPECT_LT(l.size(), 400u);
}

TEST_F(ExternRunnerTest, ProgramWithMuchOutputDoesNotBlock) {
  // 100 MB to its output, which this process does not read.
  EXPECT_TRUE(Run("/bin/sh", "-c 'head -c 100000000 /dev/zero > /dev/null; head -c 100000000 /dev/zero | wc -c > /dev/null'", 60));
}

// File names with shell characters reach the program as one argument and run nothing.
struct NastyName {
  const char* name;
  const char* value;
};

class NastyNames : public ProgramTest, public ::testing::WithParamInterface<NastyName> {};

TEST_P(NastyNames, StayOneArgumentAndRunNothing) {
  const std::string out = tmp.Path("out.txt");
  const std::string args = Script("args.sh", "out=$1; shift; for a; do printf '<%s>\\n' \"$a\"; done > \"$out\"");
  ASSERT_TRUE(MoveIntoTemp());
  vars["AktDatei"] = GetParam().value;
  const std::string expected = std::string("<") + GetParam().value + ">\n";

  // A named program: no shell, the placeholder's value is one argument.
  EXPECT_TRUE(Run(args, out + " %AktDatei%"));
  EXPECT_EQ(ReadText(out), expected);
  // A shell line: the value is quoted for the shell.
  EXPECT_TRUE(Run("", "printf '<%s>\\n' %AktDatei% > " + out));
  EXPECT_EQ(ReadText(out), expected);
  // In double quotes, in single quotes, and behind a backslash the value stays as it is.
  EXPECT_TRUE(Run("", "printf '<%s>\\n' \"%AktDatei%\" > " + out));
  EXPECT_EQ(ReadText(out), expected);
  EXPECT_TRUE(Run("", "printf '<%s>\\n' '%AktDatei%' > " + out));
  EXPECT_EQ(ReadText(out), expected);
  EXPECT_TRUE(Run("", "printf '<%s>\\n' \\%AktDatei% > " + out));
  EXPECT_EQ(ReadText(out), expected);
  EXPECT_TRUE(Run("", "printf '<%s>\\n' \"\\%AktDatei%\" > " + out));
  EXPECT_EQ(ReadText(out), expected);
  // A named shell with a script: the same.
  EXPECT_TRUE(Run("/bin/sh", "-c \"printf '<%s>\\n' %AktDatei% > " + out + "\""));
  EXPECT_EQ(ReadText(out), expected);
  EXPECT_FALSE(FileExists(tmp.Path("PWNED")));
}

INSTANTIATE_TEST_SUITE_P(
    Values, NastyNames,
    ::testing::Values(NastyName{"Semicolon", "a; touch PWNED"}, NastyName{"Dollar", "$(touch PWNED)"},
                      NastyName{"Backquote", "`touch PWNED`"}, NastyName{"DoubleQuote", "a\" ; touch PWNED ; \""},
                      NastyName{"SingleQuote", "a' ; touch PWNED ; '"}, NastyName{"Ampersands", "a && touch PWNED"},
                      NastyName{"Percent", "%AktDatei% 100%"}, NastyName{"Newline", "a\ntouch PWNED"},
                      NastyName{"Blanks", "  zwei  Worte  "}),
    [](const ::testing::TestParamInfo<NastyName>& i) { return i.param.name; });

TEST_F(ExternRunnerTest, ToolsAreFoundOnPathOrReportedMissing) {
  const EnvGuard path("PATH", tmp.Path(""));
  EXPECT_EQ(ToolProgram("x7zip"), "7z");
  EXPECT_FALSE(Run("x7zip", "a x.7z y"));
  EXPECT_TRUE(HasPart(app.Log.dxMemoAll, "( 7z a x.7z y ... ) mit Fehler beendet"));
  Script("ffmpeg", "exit 0");
  EXPECT_EQ(ToolProgram("%p%/xFmpg.exe"), tmp.Path("ffmpeg"));
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST_F(ExternRunnerTest, DocumentsOpenThroughTheDesktopWithoutWaiting) {
  // An xdg-open stand-in on a private PATH notes what it was asked to open.
  tmp.MakeDir("bin");
  const std::string asked = tmp.Path("asked");
  // Written beside and renamed: the test never reads it half written.
  Script("bin/xdg-open", "echo \"$1\" > " + asked + ".tmp && mv " + asked + ".tmp " + asked);
  const char* old = std::getenv("PATH");
  const EnvGuard path("PATH", tmp.Path("bin") + ":" + (old ? old : ""));
  const std::string doc = tmp.Path("bericht.pdf");
  WriteFile(doc, "%PDF");
  EXPECT_TRUE(Run(doc, "", 0));
  // Not waited for: the stand-in notes it in its own time (a minute is far above it).
  for (int i = 0; i < 3000 && !FileExists(asked); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadText(asked), doc + "\n");
  // Waited for, a document is no program: a start error.
  EXPECT_FALSE(Run(doc, "", 5));
  EXPECT_TRUE(HasPart(app.Log.dxMemoErr, " : KARVENOF"));
}

}  // namespace
}  // namespace kv::test
