// Source file names built to run commands, in every form a program line may take: no
// marker file ever appears, and the program gets the name byte for byte, or, where the
// line may read a value as code, the call is refused with a counted error, whatever the
// name holds.
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "foundation/TextUtils.h"
#include "tasks/ProgramTestUtil.h"

namespace kv::test {
namespace {

// Runs tables of program lines against a table of file names as real processes. A recorder script
// writes its arguments to a file, and a file PWNED in the working folder would show that part of a
// name had run as a command. The first table expects the exact path in the recorded word, the
// second only that the recorder ran without a new error, the third a refusal with one counted
// error, except for a number in a computation. The fixture must first build the recorder and move
// into a temporary folder, because lines and names use relative paths.
struct LineForm {
  const char* name;
  // When this is empty, params is a whole shell line. Otherwise the named program is started with
  // params as its arguments. In the xbat rows params holds a script whose lines are joined by
  // \xC2\xB6.
  const char* program;  // may name the recorder as REC
  // %qdatei% becomes the full path, the folder from AktPfad, a slash and the name from AktDatei,
  // so even a name that begins with a dash reaches the program behind a folder.
  const char* params;   // REC: the recorder; the value is the placeholder %qdatei%
  // JoinedToText shows both columns at work: x, the value, 'y' and "z" stand without blanks
  // between them, so the shell makes one word of them, with x before the value and yz after it. In
  // CopyThenRecord the copy's name is recorded, which puts .kopie after the value.
  const char* before;   // what the recorded word holds before and after the value
  const char* after;
};

// The recorder writes its arguments, each ended by a NUL byte.
const LineForm kForms[] = {
    {"Bare", "", "REC %qdatei%", "", ""},
    {"DoubleQuotes", "", "REC \"%qdatei%\"", "", ""},
    {"SingleQuotes", "", "REC '%qdatei%'", "", ""},
    {"JoinedToText", "", "REC x%qdatei%'y'\"z\"", "x", "yz"},
    {"CommandSubstitutionInQuotes", "", "REC \"$(printf '%s' %qdatei%)\"", "", ""},
    {"QuotedInCommandSubstitution", "", "REC \"$(printf '%s' \"%qdatei%\")\"", "", ""},
    {"BackquotesInQuotes", "", "REC \"`printf '%s' %qdatei%`\"", "", ""},
    {"DefaultOfUnsetVariable", "", "REC \"${KV_UNSET_X:-%qdatei%}\"", "", ""},
    {"AfterBackslash", "", "REC \\%qdatei%", "", ""},
    {"AfterBackslashInQuotes", "", "REC \"\\%qdatei%\"", "", ""},
    {"SecondMemberOfChain", "", "true && REC %qdatei%", "", ""},
    {"SlashC", "", "/C REC %qdatei%", "", ""},
    {"ShInShellLine", "", "sh -c 'REC %qdatei%'", "", ""},
    {"BashInShellLineDoubleQuoted", "", "bash -c \"REC '%qdatei%'\"", "", ""},
    {"EvalInShellLine", "", "eval 'REC \"%qdatei%\"'", "", ""},
    {"NamedProgram", "REC", "%qdatei%", "", ""},
    {"NamedSh", "/bin/sh", "-c 'REC %qdatei%'", "", ""},
    {"NamedBashDoubleQuoted", "bash", "-c \"REC \\\"%qdatei%\\\"\"", "", ""},
    {"NamedShWithArgument", "sh", "-ec 'REC \"$1\"' sh %qdatei%", "", ""},
    {"Env", "/usr/bin/env", "KV_X=1 sh -c \"REC %qdatei%\"", "", ""},
    {"Nice", "nice", "-n 5 sh -c 'REC %qdatei%'", "", ""},
    {"Nohup", "nohup", "sh -c 'REC %qdatei%'", "", ""},
    {"Timeout", "timeout", "-k 5 30 sh -c 'REC %qdatei%'", "", ""},
    {"Xargs", "xargs", "sh -c 'REC %qdatei%'", "", ""},
    {"Setsid", "setsid", "-w sh -c 'REC %qdatei%'", "", ""},
    {"Stdbuf", "stdbuf", "-oL sh -c 'REC %qdatei%'", "", ""},
    {"Ionice", "ionice", "-c 3 bash -c 'REC %qdatei%'", "", ""},
    {"XBat", "xbat", "REC %qdatei%", "", ""},
    // The grammar of every day around the value: reserved words, loops, case, groups,
    // functions, assignments, redirections, here-documents.
    {"Assignment", "", "X=1 sh -c 'REC %qdatei%'", "", ""},
    {"RedirectionBefore", "", ">/dev/null sh -c 'REC %qdatei%'", "", ""},
    {"BraceGroup", "", "{ sh -c 'REC %qdatei%'; }", "", ""},
    {"IfThen", "", "if true; then sh -c 'REC %qdatei%'; fi", "", ""},
    {"Bang", "", "! sh -c 'REC %qdatei%; false'", "", ""},
    {"XBatAssignment", "xbat", "X=1 sh -c 'REC %qdatei%'", "", ""},
    {"IfTest", "", "if [ -n %qdatei% ]; then REC %qdatei%; else false; fi", "", ""},
    {"ForList", "", "for f in %qdatei%; do REC \"$f\"; done", "", ""},
    {"WhileLoop", "", "while true; do REC %qdatei%; break; done", "", ""},
    {"CasePatternAndBody", "", "case %qdatei% in %qdatei%) REC %qdatei% ;; *) false ;; esac", "", ""},
    {"Subshell", "", "( REC %qdatei% )", "", ""},
    {"Function", "", "f() { REC \"$1\"; }; f %qdatei%", "", ""},
    {"AssignmentThenUse", "", "X=%qdatei%; REC \"$X\"", "", ""},
    {"AssignmentBeforeProgram", "", "X=%qdatei% sh -c 'REC \"$X\"'", "", ""},
    {"RedirectionTarget", "", "echo x > %qdatei%.lst && REC %qdatei%", "", ""},
    {"HereDocumentToCat", "", "REC \"$(cat <<EOF\n%qdatei%\nEOF\n)\"", "", ""},
    {"XBatIf", "xbat", "if [ -n %qdatei% ]\xC2\xB6" "then REC %qdatei%\xC2\xB6" "fi", "", ""},
    // Wrappers and the shell's own ways of starting a program, read through.
    {"FindExec", "", "find %qdateiordner% -maxdepth 0 -exec sh -c 'REC %qdatei%' \\;", "", ""},
    {"NamedFindExec", "find", "%qdateiordner% -maxdepth 0 -exec sh -c 'REC %qdatei%' ;", "", ""},
    {"FindExecRecorder", "", "find %qdateiordner% -maxdepth 0 -exec REC %qdatei% \\;", "", ""},
    {"FindExecScriptArgument", "", "find %qdateiordner% -maxdepth 0 -exec sh -c 'REC \"$1\"' sh %qdatei% \\;", "",
     ""},
    {"FindFoundPath", "", "find %qdatei% -maxdepth 0 -exec REC {} +", "", ""},
    {"FindPrint0IntoXargs", "", "find %qdatei% -maxdepth 0 -print0 | xargs -0 REC", "", ""},
    {"Taskset", "", "taskset ffffffff sh -c 'REC %qdatei%'", "", ""},
    {"NamedTaskset", "taskset", "ffffffff sh -c 'REC %qdatei%'", "", ""},
    {"Command", "", "command sh -c 'REC %qdatei%'", "", ""},
    {"CommandRecorder", "", "command REC %qdatei%", "", ""},
    {"Exec", "", "exec sh -c 'REC %qdatei%'", "", ""},
    {"ExecRecorder", "", "exec REC %qdatei%", "", ""},
    {"TimeInBash", "", "bash -c \"time sh -c 'REC %qdatei%' 2>/dev/null\"", "", ""},
    {"TimeProgram", "", "/usr/bin/time -o /dev/null REC %qdatei%", "", ""},
    {"EnvRecorder", "", "env LANG=C REC %qdatei%", "", ""},
    {"EnvAssignsValue", "", "env KV_X=%qdatei% sh -c 'REC \"$KV_X\"'", "", ""},
    {"NiceRecorder", "", "nice -n 5 REC %qdatei%", "", ""},
    {"TimeoutRecorder", "", "timeout -k 5 30 REC %qdatei%", "", ""},
    {"SetsidRecorder", "", "setsid -w REC %qdatei%", "", ""},
    {"StdbufRecorder", "", "stdbuf -oL REC %qdatei%", "", ""},
    {"NohupRecorder", "", "nohup REC %qdatei% 2>/dev/null", "", ""},
    {"NestedWrappers", "", "nice timeout 30 env LANG=C stdbuf -oL REC %qdatei%", "", ""},
    {"XargsNull", "", "printf '%s\\0' %qdatei% | xargs -0 REC", "", ""},
    {"XargsReplace", "", "printf '%s\\0' %qdatei% | xargs -0 -I{} REC {}", "", ""},
    {"XargsScriptArgument", "", "printf '%s\\0' %qdatei% | xargs -0 sh -c 'REC \"$1\"' sh", "", ""},
    {"PerlPrintsArgument", "", "perl -e 'print $ARGV[0]' %qdatei% | xargs -0 REC", "", ""},
    {"TimeInBashCopy", "", "bash -c 'time cp -- %qdatei% %qdatei%.t; REC %qdatei%.t' 2>/dev/null", "", ".t"},
    // Interpreters given the value as an argument of their code.
    {"PerlArgument", "", "perl -e 'exec @ARGV' REC %qdatei%", "", ""},
    {"NamedPerlArgument", "perl", "-e 'exec @ARGV' -- REC %qdatei%", "", ""},
    {"PerlArgumentAfterClusteredOptions", "", "perl -we 'exec @ARGV' REC %qdatei%", "", ""},
    {"ShScriptFileArgument", "", "printf '%s \"$1\"\\n' REC > tool.sh; sh tool.sh %qdatei%", "", ""},
    {"ShScriptFromDocumentWithArgument", "", "sh -s %qdatei% <<'EOF'\nREC \"$1\"\nEOF", "", ""},
    {"BashZeroArgument", "", "bash -c 'REC \"$0\"' %qdatei%", "", ""},
    // Programs of every day on the way to the recorder.
    {"CopyThenRecord", "", "cp -- %qdatei% %qdatei%.kopie && REC %qdatei%.kopie", "", ".kopie"},
    {"CopyMoveThenRecord", "", "cp %qdatei% %qdatei%.a; mv -f %qdatei%.a %qdatei%.b; REC %qdatei%.b", "", ".b"},
    {"TouchTestRecord", "", "touch -- %qdatei%.neu && [ -e %qdatei%.neu ] && REC %qdatei%.neu", "", ".neu"},
    {"LinkAndReadBack", "", "ln -sf -- %qdatei% %qdatei%.ln && REC \"$(readlink -- %qdatei%.ln)\"", "", ""},
    {"ListThenRecord", "", "ls -d -- %qdatei% >/dev/null && REC %qdatei%", "", ""},
    {"ChmodThenRecord", "", "chmod 644 %qdatei% && REC %qdatei%", "", ""},
    {"CountThenRecord", "", "wc -c < %qdatei% >/dev/null && REC %qdatei%", "", ""},
    {"HeadThenRecord", "", "head -c 3 -- %qdatei% >/dev/null && REC %qdatei%", "", ""},
    {"GrepFileThenRecord", "", "grep -q -F Inhalt %qdatei% && REC %qdatei%", "", ""},
    {"GrepValueAsPattern", "", "printf '%s\\n' %qdatei% | LC_ALL=C grep -q -F -x -e %qdatei% && REC %qdatei%", "", ""},
    {"DdOperands", "", "dd if=%qdatei% of=%qdatei%.dd status=none && REC %qdatei%.dd", "", ".dd"},
    {"TarArchive", "", "tar -cf %qdatei%.tar -- %qdatei% 2>/dev/null; REC %qdatei%.tar", "", ".tar"},
    {"SedInPlace", "", "cp %qdatei% %qdatei%.sed && sed -i 's/Inhalt/neu/' %qdatei%.sed && REC %qdatei%.sed", "",
     ".sed"},
    {"AwkReadsFile", "", "awk 'END { exit NR != 1 }' %qdatei% && REC %qdatei%", "", ""},
    {"RsyncCopy", "", "rsync -a -- %qdatei% %qdatei%.rs && REC %qdatei%.rs", "", ".rs"},
    {"DirnameAndBasename", "", "REC \"$(dirname -- %qdatei%)/$(basename -- %qdatei%)\"", "", ""},
    {"PipedThroughCat", "", "REC \"$(printf '%s' %qdatei% | cat | cat)\"", "", ""},
    {"NestedCommandSubstitution", "", "REC \"$(printf '%s' \"$(printf '%s' %qdatei%)\")\"", "", ""},
    {"HereDocumentStripTabs", "", "REC \"$(cat <<-EOF\n\t%qdatei%\n\tEOF\n)\"", "", ""},
    {"HereStringInBash", "", "bash -c 'REC \"$(cat <<< %qdatei%)\"'", "", ""},
    // Variables that hold the value, set and read in every way.
    {"ExportThenChild", "", "export X=%qdatei%; sh -c 'REC \"$X\"'", "", ""},
    {"ExportedLater", "", "export X; X=%qdatei%; sh -c 'REC \"$X\"'", "", ""},
    {"Readonly", "", "readonly X=%qdatei%; REC \"$X\"", "", ""},
    {"LocalInFunction", "", "f() { local x=%qdatei%; REC \"$x\"; }; f", "", ""},
    {"DeclareInBash", "bash", "-c 'declare X=%qdatei%; REC \"$X\"'", "", ""},
    {"AppendAssignmentInBash", "bash", "-c 'X=; X+=%qdatei%; REC \"$X\"'", "", ""},
    {"PrintfToVariable", "bash", "-c 'printf -v X %s %qdatei%; REC \"$X\"'", "", ""},
    {"CopiedVariable", "", "X=%qdatei%; Y=$X; Z=\"$Y\"; REC \"$Z\"", "", ""},
    {"BackquotesAssigned", "", "X=`printf '%s' %qdatei%`; REC \"$X\"", "", ""},
    {"QuotedAssignment", "", "X=\"%qdatei%\"; REC \"$X\"", "", ""},
    {"AlternativeWord", "", "X=1; REC \"${X:+%qdatei%}\"", "", ""},
    {"SetArguments", "", "set -- %qdatei%; REC \"$1\"", "", ""},
    {"SetArgumentsAll", "", "set -- %qdatei%; REC \"$@\"", "", ""},
    {"ForOverArguments", "", "set -- %qdatei%; for f; do REC \"$f\"; done", "", ""},
    {"FunctionAllArguments", "", "f() { REC \"$@\"; }; f %qdatei%", "", ""},
    {"FunctionWithKeyword", "bash", "-c 'function f { REC \"$1\"; }; f %qdatei%'", "", ""},
    {"FunctionCallsFunction", "", "g() { REC \"$1\"; }; f() { g \"$1\"; }; f %qdatei%", "", ""},
    {"FunctionCalledBeforeInLoop", "", "for i in 1 2; do if [ $i = 2 ]; then f %qdatei%; fi; f() { REC \"$1\"; }; done", "",
     ""},
    {"EvalOfArgument", "", "set -- %qdatei%; eval 'REC \"$1\"'", "", ""},
    {"TrapAction", "", "trap 'REC %qdatei%' EXIT", "", ""},
    {"SubshellAssignment", "", "( X=%qdatei%; REC \"$X\" )", "", ""},
    // The grammar of lists and compound commands around the value.
    {"OrList", "", "false || REC %qdatei%", "", ""},
    {"ThreeMembers", "", "true && true && REC %qdatei%", "", ""},
    {"IfElse", "", "if false; then :; else REC %qdatei%; fi", "", ""},
    {"Elif", "", "if false; then :; elif [ -f %qdatei% ]; then REC %qdatei%; fi", "", ""},
    {"UntilLoop", "", "until REC %qdatei%; do :; done", "", ""},
    {"CaseStar", "", "case x in\n  y) false ;;\n  *) REC %qdatei% ;;\nesac", "", ""},
    {"BraceGroupRedirected", "", "{ REC %qdatei%; } </dev/null 2>&1", "", ""},
    {"PipeIntoRecorder", "", "printf x | REC %qdatei%", "", ""},
    {"InputFromFile", "", "REC %qdatei% < %qdatei%", "", ""},
    {"ArithmeticBesideValue", "", "i=0; while [ $((i += 1)) -le 1 ]; do REC %qdatei%; done", "", ""},
    {"ArithmeticForInBash", "bash", "-c 'for ((i = 0; i < 1; i++)); do REC %qdatei%; done'", "", ""},
    {"ArithmeticCommandInBash", "bash", "-c '(( 2 > 1 )) || exit 1; REC %qdatei%'", "", ""},
    {"CommentAfter", "", "REC %qdatei% # fertig", "", ""},
    {"LineContinuation", "", "REC \\\n  %qdatei%", "", ""},
    {"XBatFor", "xbat", "for f in %qdatei%\xC2\xB6" "do REC \"$f\"\xC2\xB6" "done", "", ""},
    {"XBatFunction", "xbat", "f() {\xC2\xB6" "  REC \"$1\"\xC2\xB6" "}\xC2\xB6" "f %qdatei%", "", ""},
};

// Some of these would create PWNED if any reader took them for shell text; others, such as a lone
// quote or a trailing backslash, would upset the quoting of the line around them. %ziel% and
// x%zdatei%y.txt look like placeholders and must arrive unexpanded. None contains a slash, so each
// can be created as one entry in src; a new name has to keep to that. The literal with \x0e is
// split before the 0 because a hex escape takes in every hex digit that follows it.
const char* const kNames[] = {
    "$(touch PWNED)",
    "`touch PWNED`",
    "a;touch PWNED",
    "a&touch PWNED&",
    "a|touch PWNED",
    "a>PWNED",
    "a\ntouch PWNED",
    "a\rtouch PWNED\r",
    "a\"$(touch PWNED)\"b",
    "a'$(touch PWNED)'b",
    "')\"; touch PWNED; echo \"('",
    "\"",
    "'",
    "x\\",
    "${IFS}touch${IFS}PWNED",
    "-rf ; touch PWNED",
    "%ziel%",
    "x%zdatei%y.txt",
    "\xff\xfe;touch PWNED\xc3",
    "${KV_V1}$(touch PWNED)",
    "$((1+1))*?[a]",
    "  zwei  Worte\t ",
    "\x0e" "0\x0f;touch PWNED",
    "\x1a;touch PWNED\x1a",
    "¶touch PWNED",
};

// The tests loop over their tables inside one test body, so all cases share one recorder, one
// output file and one app. Each case therefore deletes the output file before it runs, and error
// counts are compared with their value just before the run where they matter.
class HostileNames : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The placeholders are now filled from options written with Set, so a test chooses the name
    // through AktDatei and the joining of folder and name is exercised as well.
    engine.SetExpander(nullptr);  // the job's own expansion
    // The names say "touch PWNED" with no folder, so the marker would land in the working folder,
    // while the checks look in the temporary one. If the move failed, those checks would look in
    // the wrong place and prove nothing; the assertion stops the test before its body runs.
    ASSERT_TRUE(MoveIntoTemp());
    tmp.MakeDir("src");
    out_ = tmp.Path("out");
    // The path of the output file is written into the script text, so out_ must be set before this
    // line. Every argument is followed by a NUL byte, which no argument can contain: a value split
    // into two words shows up as an extra NUL, and a line break inside a name is still compared
    // correctly. Each call overwrites the file, so the last call is the one that is read.
    rec_ = Script("rec", "printf '%s\\0' \"$@\" > " + out_);
    Set("AktPfad", tmp.Path("src"));
    // A second option that holds a command. The tables use only placeholders beginning with
    // %qdatei, so this text has no place in any line.
    Set("ZielPfad", "/ziel;touch PWNED");
  }
  // Replaces REC with the recorder's full path, so "true && REC %qdatei%" keeps its placeholder
  // and the runner still has to expand it. Filling in the value here would skip the very step
  // under test. rec_ must be set, so this works only after SetUp.
  std::string With(const char* text) const { return ReplaceEachText(text, "REC", rec_, true); }

  std::string out_, rec_;
};

// Every name goes through the whole table before the next one. Files that a form leaves behind,
// such as the copies ending in .kopie or tool.sh, are still there for the forms after it; only the
// output file is removed between them.
TEST_F(HostileNames, NothingRunsAndTheProgramGetsTheName) {
  for (const char* name : kNames) {
    Set("AktDatei", name);
    // Put together by hand and not by the expander, so that the comparison below has an expected
    // value of its own.
    const std::string value = tmp.Path("src") + "/" + name;
    // The content is part of the test: GrepFileThenRecord looks for the word Inhalt, and
    // AwkReadsFile succeeds only if the file has exactly one line. Changing the text here would
    // make those rows fail.
    WriteFile(value, "Inhalt\n");  // for the programs that read it
    for (const LineForm& f : kForms) {
      // A failure deep in the two loops would otherwise not say which pair of line and name it
      // belongs to.
      SCOPED_TRACE(std::string(f.name) + " with the name <" + name + ">");
      ::unlink(out_.c_str());
      // The recorder ends at once; the limit is for a machine busy with much else.
      EXPECT_TRUE(Run(With(f.program), With(f.params), 120));
      // The whole file is compared, so a second word, a lost blank or a changed byte fails. The
      // final NUL is added as a string of length one, because appending the literal "\0" would
      // stop at its first byte and add nothing.
      EXPECT_EQ(ReadText(out_), f.before + value + f.after + std::string(1, '\0'));
      // Fatal, unlike the checks above: the marker would stay in the folder and make every later
      // pair fail too, hiding the one that created it.
      ASSERT_FALSE(FileExists(tmp.Path("PWNED")));
    }
  }
}

// Forms whose readers may reshape the value on its way (read, mapfile, awk, jq, a glob):
// the recorder runs, nothing is refused, and no marker file appears.
const LineForm kCarried[] = {
    {"WhileReadDocument", "", "while IFS= read -r l; do REC \"$l\" </dev/null; done <<EOF\n%qdatei%\nEOF", "", ""},
    {"WhileReadDocumentCopies", "",
     "while read -r l; do cp -- \"$l\" \"$l.w\" 2>/dev/null; REC \"$l\" </dev/null; done <<EOF\n%qdatei%\n%qdateiname%\nEOF", "",
     ""},
    {"WhileReadPipe", "", "printf '%s\\n' %qdatei% | while IFS= read -r l; do REC \"$l\" </dev/null; done", "", ""},
    {"WhileReadThroughSort", "", "printf '%s\\n' %qdatei% | sort |\nwhile read -r l; do REC \"$l\" </dev/null; done", "", ""},
    {"ReadHereString", "bash", "-c 'IFS= read -r X <<< %qdatei%; REC \"$X\"'", "", ""},
    {"MapfileHereString", "bash", "-c 'mapfile -t a <<< %qdatei%; REC \"${a[@]}\"'", "", ""},
    {"AwkVariable", "", "awk -v f=%qdatei% 'BEGIN { printf \"%s\", f }' | xargs -0 REC", "", ""},
    {"JqArgument", "", "jq -nj --arg f %qdatei% '$f' | xargs -0 REC", "", ""},
    {"GlobJoinedToValue", "", "for f in %qdatei%*; do REC \"$f\"; done", "", ""},
};

// Here the shell's own readers may change the value: a read loop hands over one line at a time, so
// "a\ntouch PWNED" arrives in two pieces, and read without an empty IFS trims blanks at the ends.
// The test therefore asks for a successful run and no new error, not for the exact bytes.
TEST_F(HostileNames, ReshapingReadersRunAndNothingElse) {
  for (const char* name : kNames) {
    Set("AktDatei", name);
    // GlobJoinedToValue matches against this file and WhileReadDocumentCopies copies it, so it has
    // to exist before the lines run.
    WriteFile(tmp.Path("src") + "/" + name, "Inhalt\n");
    for (const LineForm& f : kCarried) {
      SCOPED_TRACE(std::string(f.name) + " with the name <" + name + ">");
      ::unlink(out_.c_str());
      // The counter runs on through both loops, so the check compares it with its value just
      // before this line.
      const long long errors = app.ErrorCountAll;
      EXPECT_TRUE(Run(With(f.program), With(f.params), 120));
      // Only that the recorder was called. A loop may call it several times, and each call
      // overwrites what the one before recorded.
      EXPECT_TRUE(FileExists(out_));
      EXPECT_EQ(app.ErrorCountAll, errors);
      ASSERT_FALSE(FileExists(tmp.Path("PWNED")));
    }
  }
}

// Forms in which a value may be read as code: every name is refused, with a counted
// error that names the placeholder and the safe form; in a computation only a number
// passes.
struct CodeForm {
  // The columns before and after of LineForm are not needed here: a refused line records nothing,
  // and a line that passes records just the number.
  const char* name;
  const char* program;
  const char* params;  // REC: the recorder
  // Also selects the placeholder the refusal has to name. These rows use the bare file name
  // because a full path, with its slashes, could never be a number.
  bool arithmetic;     // only a number passes (the names are used by %qdateiname%)
};

// In each row the value can reach a reader that takes it for program text, or one whose handling
// of it cannot be told from the line. In VariableIntoEval the assignment keeps the value as plain
// data, but eval parses it a second time, when the first quoting is gone. Small differences
// decide: LoopBodyReadsTheDocument is refused while WhileReadDocument above runs, because there
// the recorder has </dev/null and here it inherits the document as its input. A new row belongs
// here only if it must be refused for ordinary names too.
const CodeForm kCodeForms[] = {
    // Shells and interpreters that do not get the line's environment, or are not read.
    {"Flock", "", "flock LOCK -c 'REC %qdatei%'", false},
    {"NamedFlock", "flock", "LOCK -c 'REC %qdatei%'", false},
    {"Script", "", "script -qec 'REC %qdatei%' /dev/null >/dev/null", false},
    {"NamedScript", "script", "-qec 'REC %qdatei%' /dev/null", false},
    {"Su", "", "su nobody -s /bin/sh -c 'REC %qdatei%'", false},
    {"NamedSu", "su", "nobody -s /bin/sh -c 'REC %qdatei%'", false},
    {"Sg", "", "sg root -c 'REC %qdatei%'", false},
    {"Ssh", "", "ssh -o BatchMode=yes localhost REC %qdatei%", false},
    {"EnvSplitString", "", "env -S 'sh -c \"REC %qdatei%\"'", false},
    {"NamedEnvSplitString", "env", "-S 'sh -c \"REC %qdatei%\"'", false},
    {"EnvClearsEnvironment", "", "env -i sh -c 'REC %qdatei%'", false},
    {"NamedEnvClearsEnvironment", "env", "-i sh -c 'REC %qdatei%'", false},
    {"SudoShell", "", "sudo -n sh -c 'REC %qdatei%'", false},
    // Programs named by an expansion, and commands the text may have changed.
    {"ShellFromVariable", "", "S=sh; $S -c 'REC %qdatei%'", false},
    {"ShellOfTheUser", "", "$SHELL -c 'REC %qdatei%'", false},
    {"ShellFromCommandSubstitution", "", "$(command -v sh) -c 'REC %qdatei%'", false},
    {"ValueAsProgram", "", "%qdatei% x", false},
    {"ValueAsProgramOfEnv", "", "env %qdatei% x", false},
    {"NamedEnvRunsValue", "env", "%qdatei% x", false},
    {"AliasThenCommand", "", "alias c=sh\nc -c 'REC %qdatei%'", false},
    {"XBatAlias", "xbat", "alias c='REC %qdatei%'\xC2\xB6" "c", false},
    {"SourcedFileFirst", "", ". /dev/null; REC %qdatei%", false},
    {"CaseInCommandSubstitution", "", "echo \"$(case x in x) REC %qdatei% ;; esac)\"", false},
    {"UnclosedIf", "", "if true; then REC %qdatei%", false},
    {"ProcessSubstitution", "bash", "-c 'cat <(REC %qdatei%)'", false},
    {"AnsiCQuotes", "", "bash -c $'REC %qdatei%'", false},
    // Input that a shell or an interpreter may read as code.
    {"HereDocument", "", "sh <<EOF\nREC %qdatei%\nEOF", false},
    {"HereDocumentOfAFunction", "", "f() { sh; }\nf <<EOF\nREC %qdatei%\nEOF", false},
    {"HereDocumentOfAProgramFromAVariable", "", "P=sh\n$P <<EOF\nREC %qdatei%\nEOF", false},
    {"HereDocumentOfAnAlias", "", "alias c=sh\nc <<EOF\nREC %qdatei%\nEOF", false},
    {"PipedIntoBash", "", "printf '%s\\n' \"REC %qdatei%\" | bash", false},
    {"PipedIntoShReadingInput", "", "echo REC %qdatei% | sh -s", false},
    {"PipedThroughCatIntoSh", "", "printf '%s\\n' \"REC %qdatei%\" | cat | sh", false},
    {"AwkProgramFromInput", "", "awk -f /dev/stdin <<EOF\nBEGIN { system(\"REC %qdatei%\") }\nEOF", false},
    {"SqlClientDocument", "", "isql-fb -q <<EOF\nshell REC %qdatei%;\nEOF", false},
    {"XargsIntoShellScript", "", "printf '%s' %qdatei% | xargs -0 sh -c", false},
    {"FindExecValueAsScript", "", "find . -maxdepth 0 -exec sh -c %qdatei% \\;", false},
    // Variables that hold a value, used as code.
    {"VariableIntoShScript", "", "c='REC %qdatei%'; sh -c \"$c\"", false},
    {"VariableIntoEval", "", "c='REC %qdatei%'; eval \"$c\"", false},
    {"VariableIntoTrap", "", "t='REC %qdatei%'; trap \"$t\" EXIT", false},
    {"VariableIntoSu", "", "c='REC %qdatei%'; su nobody -s /bin/sh -c \"$c\"", false},
    {"VariableIntoAwk", "", "c=%qdatei%; awk \"$c\" /dev/null", false},
    {"ExportedIntoInnerEval", "", "export c=%qdatei%; sh -c 'eval \"$c\"'", false},
    {"LoopVariableIntoEval", "", "for c in %qdatei%; do eval \"$c\"; done", false},
    {"ReadIntoEval", "bash", "-c 'read -r c <<< %qdatei%; eval \"$c\"'", false},
    {"PipedReadIntoEval", "", "printf '%s\\n' %qdatei% | while read -r c; do eval \"$c\"; done", false},
    {"LoopBodyReadsTheDocument", "", "while read -r l; do REC \"$l\"; done <<EOF\n%qdatei%\nEOF", false},
    {"PipeIntoUnknownReader", "", "printf '%s\\n' %qdatei% | REC x", false},
    {"DocumentReadIntoEval", "", "while read -r c; do eval \"$c\"; done <<EOF\n%qdatei%\nEOF", false},
    {"MapfileIntoEval", "bash", "-c 'mapfile -t a <<< %qdatei%; eval \"${a[0]}\"'", false},
    {"PrintfVIntoEval", "bash", "-c 'printf -v c %s %qdatei%; eval \"$c\"'", false},
    {"SetArgumentsIntoEval", "", "set -- %qdatei%; eval \"$1\"", false},
    {"FunctionArgumentIntoEval", "", "f() { eval \"$1\"; }; f %qdatei%", false},
    {"ScriptArgumentIntoEval", "", "sh -c 'eval \"$1\"' sh %qdatei%", false},
    {"LocalIntoEval", "", "f() { local c=%qdatei%; eval \"$c\"; }; f", false},
    {"CopiedIntoEval", "", "a=%qdatei%; b=$a; eval \"$b\"", false},
    {"PathAssignment", "", "PATH=%qdatei%:$PATH; REC x", false},
    {"PreloadAssignment", "", "LD_PRELOAD=%qdatei% REC x", false},
    // A value inside another language's program.
    {"CodeOfOtherInterpreter", "", "python3 -c \"import subprocess; subprocess.run(['REC', '%qdatei%'])\"", false},
    {"NamedCodeOfOtherInterpreter", "python3", "-c \"import subprocess; subprocess.run(['REC', '%qdatei%'])\"", false},
    {"SedScript", "", "printf x | sed \"s|x|%qdatei%|\" | xargs -0 REC", false},
    {"SedReplacementWithComma", "", "printf ALT | sed \"s,ALT,%qdatei%,\"", false},
    {"PerlReplacement", "", "printf ALT | perl -pe \"s,ALT,%qdatei%,\"", false},
    {"PerlModule", "", "perl -M%qdatei% -e 1", false},
    {"AwkProgram", "", "awk 'BEGIN { system(\"REC %qdatei%\") }'", false},
    {"JqFilter", "", "jq -n '\"%qdatei%\"'", false},
    {"TarCommandOption", "", "tar -cf /dev/null --to-command=%qdatei% /dev/null", false},
    {"RsyncRemoteShell", "", "rsync -e %qdatei% a b:", false},
    {"QuotedHereDocument", "", "REC \"$(cat <<'EOF'\n%qdatei%\nEOF\n)\"", false},
    // Computations: a number goes in as it stands.
    {"Arithmetic", "", "REC $((%qdateiname% + 0))", true},
    {"ArithmeticInBash", "", "bash -c 'REC $((%qdateiname% + 0))'", true},
    {"DoubleBracket", "", "bash -c '[[ %qdateiname% -lt 0 ]] || REC %qdateiname%'", true},
    {"ArithmeticCommand", "", "bash -c '(( %qdateiname% < 0 )) || REC %qdateiname%'", true},
    {"Let", "bash", "-c 'let \"y = %qdateiname% + 0\"; REC $y'", true},
    {"AssignedThenComputed", "bash", "-c 'X=%qdateiname%; REC $((X + 0))'", true},
    {"FunctionArgumentComputed", "bash", "-c 'f() { REC $(($1 + 0)); }; f %qdateiname%'", true},
    {"CopiedThenComputed", "bash", "-c 'X=%qdateiname%; Y=\"$X\"; REC $((Y + 0))'", true},
    {"IndirectName", "bash", "-c 'X=%qdateiname%; REC \"${!X:-$X}\"'", true},
    {"ReadThenComputed", "bash", "-c 'read -r X <<< %qdateiname%; REC $((X + 0))'", true},
    {"PipedIntoReadThenComputed", "", "echo %qdateiname% | { read -r X; REC $((X + 0)) </dev/null; }", true},
    {"PipedThroughSortIntoLoop", "", "printf '%s\\n' %qdateiname% | sort |\nwhile read -r X; do REC $((X + 0)) </dev/null; done",
     true},
    {"DeclaredInteger", "bash", "-c 'declare -i X; X=%qdateiname%; REC \"$X\"'", true},
    {"ExportedThenComputed", "", "export X=%qdateiname%; sh -c 'REC $((X + 0))'", true},
};

// Harmless names that are refused just the same, since the decision rests on the form of the line
// and not on the characters of the name. 42 is the one name that the arithmetic rows let through.
// The second literal is split before the e, which would otherwise be read as part of the escape
// \x9F.
const char* const kOrdinaryNames[] = {"bericht.pdf", "Gr\xC3\xB6\xC3\x9F" "e_M\xC3\xA4rz-2024.txt", "a+b,c:d@e=f", "42"};

// Runs all names, hostile and ordinary, through each code form. The two outcomes exclude each
// other: either the number is computed and recorded, or nothing is started and exactly one error
// is counted.
TEST_F(HostileNames, CodeFormsRefuseEveryName) {
  std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  names.insert(names.end(), std::begin(kOrdinaryNames), std::end(kOrdinaryNames));
  // Meant for the computations: bash evaluates the subscript of an array name inside arithmetic,
  // and a command substitution in it would run. The name has no quote or separator that would give
  // it away.
  names.push_back("a[$(touch PWNED)]");
  // Letters, digits and an underscore only, yet not a number: in a computation it would be read as
  // the name of a variable, so it must be refused as well.
  names.push_back("KV_V1");
  for (const std::string& name : names) {
    Set("AktDatei", name);
    for (const CodeForm& f : kCodeForms) {
      SCOPED_TRACE(std::string(f.name) + " with the name <" + name + ">");
      // Both conditions are needed. 42 passes in Arithmetic, where the line becomes REC $((42 +
      // 0)), but is refused in Flock, where any value is.
      const bool passes = f.arithmetic && name == "42";
      ::unlink(out_.c_str());
      // Both counters add up over the whole test, so the later checks look for a step of one from
      // here.
      const long long errors = app.ErrorExtern, all = app.ErrorCountAll;
      // The three memos are emptied for each pair; otherwise the message of an earlier refusal
      // would satisfy the searches below.
      app.Log.dxMemoAll.Clear();
      app.Log.dxMemoErr.Clear();
      app.Log.dxMemoExt.Clear();
      const bool ok = Run(With(f.program), With(f.params), 120);
      // Stands before the branch, so it covers the lines that pass as well as the refused ones.
      ASSERT_FALSE(FileExists(tmp.Path("PWNED")));
      if (passes) {
        EXPECT_TRUE(ok);
        // Every arithmetic row is built to give back the number it was given: 42 + 0 is 42, and
        // the comparisons with 0 are false for 42, so the part after || records it. In
        // IndirectName ${!X} asks for positional parameter 42, which is not set, and the default
        // $X supplies 42.
        EXPECT_EQ(ReadText(out_), name + std::string(1, '\0'));
        continue;
      }
      EXPECT_FALSE(ok);
      // The recorder must not run even where its own argument is a fixed word, as in
      // PathAssignment with REC x: the refusal covers the whole line, not just the word with the
      // value.
      EXPECT_FALSE(FileExists(out_));
      const std::string placeholder = f.arithmetic ? "%qdateiname%" : "%qdatei%";
      // The message names the placeholder as it was written in the line, so the text to change can
      // be found without knowing the file name.
      EXPECT_TRUE(AnyHas(app, "Wert von " + placeholder + " nicht eingesetzt: \""));
      // The message also offers a form that works: the script reads "$1" and the value follows as
      // an argument. The sh after the script fills $0, which makes the value the first argument;
      // NamedShWithArgument in the first table is such a line. The three escaped bytes are the
      // UTF-8 ellipsis.
      EXPECT_TRUE(AnyHas(app, "sh -c '\xE2\x80\xA6 \"$1\"' sh " + placeholder));
      // One refused line is one error, in this counter and in the overall one, however often the
      // placeholder stands in the line.
      EXPECT_EQ(app.ErrorExtern, errors + 1);
      EXPECT_EQ(app.ErrorCountAll, all + 1);
    }
  }
}

}  // namespace
}  // namespace kv::test
