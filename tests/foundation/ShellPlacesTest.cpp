// Where a value may stand in a shell's text: where its reader is known to take it as
// data it gets a reference, in arithmetic a number goes in as it stands, and everywhere
// else it is refused, whatever it holds.
#include "foundation/shell/ShellPlaces.h"

#include <gtest/gtest.h>

#include "support/ValueText.h"
#include "foundation/shell/ShellScript.h"
#include "foundation/shell/ShellWords.h"
#include "foundation/TextUtils.h"

namespace kv::test {
namespace {

// The accepted numbers are decimal digits with an optional minus: "0x10" is turned away although
// shell arithmetic would read it as 16, and so is the empty text. ValueFits judges value and place
// together: "a;b" fits data despite its semicolon, while "bericht.pdf" does not fit code although
// it holds no shell syntax at all.
TEST(ShellValues, NumbersFitArithmeticAndNothingFitsCode) {
  EXPECT_TRUE(NumberValue("42"));
  EXPECT_TRUE(NumberValue("-7"));
  EXPECT_FALSE(NumberValue("0x10"));
  EXPECT_FALSE(NumberValue(""));
  EXPECT_TRUE(ValueFits("a;b", ValuePlace::Data));
  // In shell arithmetic a bare word is the name of a variable, and the variable's content is
  // evaluated in turn, so a single letter is already more than a number.
  EXPECT_FALSE(ValueFits("a", ValuePlace::Arithmetic));
  EXPECT_FALSE(ValueFits("bericht.pdf", ValuePlace::Code));
}

// "@" stands for the value in the text.
struct PlaceCase {
  const char* name;
  // The shell text sits in a C++ literal, so two layers of escapes apply: "\\n" in a printf format
  // reaches the shell as \n, while "\n" is a real line break, which here documents need. A hex
  // escape takes every hex digit that follows it, so "\x1A" has to be followed by a character that
  // is not one. Since "@" is the value, "${X[@]}" tests a value used as a subscript, not the
  // shell's list of all elements.
  const char* text;
  // The use the value is finally put to decides, not the spot where it is written. X=@; rec "$X"
  // is Data, X=@; echo $((X + 1)) is Arithmetic and X=@; "$X" -h is Code, though the assignment is
  // the same in all three.
  ValuePlace place;
};

// Puts the value in before the builder runs, so BuildShellScript gets text in which the value is
// still marked as one and can be told from the row's own characters.
ShellScript Build(const char* text, const ValueRef& value) { return BuildShellScript(test::WithValue(text, "@", value)); }
// For callers that do not need the ValueRef afterwards; a literal such as "42" lands here through
// std::string.
ShellScript Build(const char* text, const std::string& value) { return Build(text, MakeValue(value, "%qdatei%")); }

// Carries no state; it binds the row type to the tests, since TestWithParam takes one parameter
// type per suite. Each row becomes a test of its own, so one failing form does not hide the
// others.
class ShellPlaces : public ::testing::TestWithParam<PlaceCase> {};

// Builds the row three times: with a value full of shell syntax, with a plain file name, and with
// the number 42. The first two must give the same verdict, so a refusal cannot hang on whether the
// value looks harmless. The third separates arithmetic, which a number may enter, from code, which
// it may not. A failed ASSERT leaves the function, so whatever comes after it, the number
// included, is then not tried.
TEST_P(ShellPlaces, DecideHowAValueIsPut) {
  const PlaceCase& c = GetParam();
  // A value of shell syntax, and an ordinary one: both are put in the same way.
  for (const char* value : {"a[$(touch X)];`touch X`", "bericht.pdf"}) {
    SCOPED_TRACE(value);
    // Kept as a ValueRef and not passed as a string, because a refusal hands the value back and is
    // compared with this one below.
    const ValueRef v = MakeValue(value, "%qdatei%");
    const ShellScript built = Build(c.text, v);
    if (c.place == ValuePlace::Data) {
      // The streamed part runs only when the check fails, so front() is never called on an empty
      // list.
      EXPECT_TRUE(built.refused.empty()) << built.refused.front().where;
      // One entry carries the value however often the row uses it: rec "@" '@' has two places and
      // still one entry. This also explains some rows expected as Code: a shell started through
      // "env -i" gets an empty environment and would not find the entry, and a document after
      // <<'EOF' is not expanded, so a reference in it would stay plain text. In contrast, sudo -u
      // nobody cp @ /ziel/ is Data, since the outer shell expands the reference before sudo
      // starts.
      ASSERT_EQ(built.env.size(), 1u);
      // The value may travel only in the environment. If it stood in the text, the shell would
      // parse it as syntax, and the first value would then run touch.
      EXPECT_EQ(built.text.find(value), std::string::npos) << built.text;
      continue;
    }
    // One refusal is expected even when the value stands in several places: DelimiterFromAValue
    // has three of them and yields one entry. The ASSERT also guards the index 0 used below.
    ASSERT_EQ(built.refused.size(), 1u) << built.text;
    EXPECT_EQ(built.refused[0].value, v);
    // Data rows have left this pass above, so only two reasons remain. Which one applies is a
    // matter of the reader: [ -f @ ] takes its operand as a word and is Data, [[ @ -eq 0 ]]
    // evaluates it and is Arithmetic, and sed "s/alt/@/" parses it as part of a program and is
    // Code.
    EXPECT_EQ(built.refused[0].reason, c.place == ValuePlace::Code ? Refusal::Code : Refusal::Arithmetic)
        << built.refused[0].where;
    // A Code refusal has to name the place, which is not demanded for arithmetic. The place is not
    // always plain to see: perl -e 'print $ARGV[0]' @ is Data, because the argument is only
    // printed, but with -n or <> perl opens the same argument in a form where a name ending in "|"
    // is run as a command, so those rows are Code.
    if (c.place == ValuePlace::Code) {
      EXPECT_FALSE(built.refused[0].where.empty());
    }
  }
  // A number goes into arithmetic as it stands; code takes not even a number.
  const ShellScript number = Build(c.text, "42");
  // 42 passes for Data and for Arithmetic, so the list is empty exactly when the place is not
  // Code. sh -c @ refuses it too: as a script, 42 would be the name of a program to run.
  EXPECT_EQ(number.refused.empty(), c.place != ValuePlace::Code);
  // The digits must be in the text itself, not behind a reference: echo $((@ + 1)) has to contain
  // the 42. The same holds for indirect rows; in X=@; echo $((X + 1)) the value's place is the
  // assignment, so the digits belong there. Data rows are not held to this, as a number may go by
  // reference there.
  if (c.place == ValuePlace::Arithmetic) {
    EXPECT_NE(number.text.find("42"), std::string::npos) << number.text;
  }
}

// The third column decides, not the heading above a row: SedOptionAfterFiles stands among the Code
// rows and is Data. Similar rows often differ in one detail. rec @ || read -r X; echo $((X)) is
// Data because read does not get rec's output, while echo @ | { read -r X; echo $((X)); } is
// Arithmetic. In ComputedBeforeAssigned the use stands before the assignment, but the loop's
// second pass reaches it afterwards, so the order of the text does not settle a row. Arguments of
// rec take a value; its input does not.
const PlaceCase kPlaces[] = {
    // Words of programs: data for a program named by a literal word, read through wrappers.
    {"Argument", "rec @", ValuePlace::Data},
    {"Quoted", "rec \"@\" '@'", ValuePlace::Data},
    {"JoinedToText", "rec x@'y'\"z\"", ValuePlace::Data},
    {"InCommandSubstitution", "rec \"$(basename @)\"", ValuePlace::Data},
    {"DefaultWord", "rec \"${X:-@}\" ${Y-@}", ValuePlace::Data},
    {"JoinedToGlob", "cp @/*.txt @.* /ziel/", ValuePlace::Data},
    {"RedirectionAfter", "rec @ > out.txt 2>&1", ValuePlace::Data},
    {"AfterVariable", "rec \"$HOME/@\" $1", ValuePlace::Data},
    {"SecondCommand", "cd /tmp; rec @ | sort", ValuePlace::Data},
    {"TestOfFile", "[ -f @ ]", ValuePlace::Data},
    {"GrepPatternAndFile", "grep -e @ -f @ -- @", ValuePlace::Data},
    {"CopyOptions", "cp -a --backup=numbered @ /ziel/", ValuePlace::Data},
    {"TarArchive", "tar -czf /ziel/a.tgz -C /quelle -- @", ValuePlace::Data},
    {"RsyncWithOwnRemoteShell", "rsync -a -e ssh @ /ziel/", ValuePlace::Data},
    {"Curl", "curl -sS -o @ https://example.org/x", ValuePlace::Data},
    {"EchoAndPrintf", "echo @; printf '%s\\n' @", ValuePlace::Data},
    {"Time", "time cp @ /ziel/", ValuePlace::Data},
    {"Nice", "nice -n 5 cp @ /ziel/", ValuePlace::Data},
    {"Timeout", "timeout -k 5 30 rec @", ValuePlace::Data},
    {"EnvWithAssignment", "env LANG=C rec @", ValuePlace::Data},
    {"EnvAssignsValue", "env DATEI=@ sh -c 'rec \"$DATEI\"'", ValuePlace::Data},
    {"Nohup", "nohup rec @", ValuePlace::Data},
    {"SudoDataProgram", "sudo -u nobody cp @ /ziel/", ValuePlace::Data},
    {"FindSecondStart", "find . @", ValuePlace::Data},
    {"FindStartAndName", "find /quelle -name @ -newer @ -print", ValuePlace::Data},
    {"FindExecProgram", "find /quelle -exec cp {} @ \\;", ValuePlace::Data},
    {"XargsDataProgram", "printf '%s\\0' @ | xargs -0 rm --", ValuePlace::Data},
    {"CommandV", "command -v @", ValuePlace::Data},
    // Interpreters: the arguments they pass to their code are data.
    {"PythonScriptArgument", "python3 tool.py --titel \"Kopie von @\"", ValuePlace::Data},
    {"PythonCodeArgument", "python3 -c 'import sys; print(sys.argv[1])' @", ValuePlace::Data},
    {"PerlCodeArgument", "perl -e 'print $ARGV[0]' @", ValuePlace::Data},
    {"AwkVariable", "awk -v f=@ 'BEGIN { print f }'", ValuePlace::Data},
    {"AwkFile", "awk '{ print $1 }' @", ValuePlace::Data},
    {"SedInPlace", "sed -i 's/alt/neu/' @", ValuePlace::Data},
    {"SedExpressionAndFile", "sed -e 's/a/b/' -- @", ValuePlace::Data},
    {"JqArgument", "jq --arg f @ '.name = $f' liste.json", ValuePlace::Data},
    {"JqFile", "jq .name @", ValuePlace::Data},
    // The scripts of shells the builder follows, with this line's environment.
    {"ShScript", "sh -c 'rec @'", ValuePlace::Data},
    {"BashScriptThroughNice", "nice -n 5 bash -c \"rec '@'\"", ValuePlace::Data},
    {"RestrictedBash", "rbash -c 'rec @'", ValuePlace::Data},
    {"ArgumentOfScript", "sh -c 'rec \"$1\"' sh @", ValuePlace::Data},
    {"ScriptFile", "sh ./tool.sh @", ValuePlace::Data},
    {"FindExecScript", "find . -exec sh -c 'rec @' \\;", ValuePlace::Data},
    {"TasksetScript", "taskset -c 0 sh -c 'rec @'", ValuePlace::Data},
    {"CommandScript", "command sh -c 'rec @'", ValuePlace::Data},
    {"ExecScript", "exec sh -c 'rec @'", ValuePlace::Data},
    {"TimeScript", "time sh -c 'rec @'", ValuePlace::Data},
    {"TimeInInnerScript", "bash -c 'time rec @'", ValuePlace::Data},
    {"XargsScript", "xargs sh -c 'rec @'", ValuePlace::Data},
    {"Eval", "eval 'rec \"@\"'", ValuePlace::Data},
    {"EvalDoubleQuoted", "eval \"rec @\"", ValuePlace::Data},
    {"TrapAction", "trap 'rec @' EXIT", ValuePlace::Data},
    // The grammar of every day: compound commands, assignments, redirections, documents.
    {"Assignment", "X=1 sh -c 'rec @'", ValuePlace::Data},
    {"AssignedValue", "X=@", ValuePlace::Data},
    {"AssignedThenUsed", "X=@; rec \"$X\"", ValuePlace::Data},
    {"Exported", "export F=@; cp \"$F\" /ziel/", ValuePlace::Data},
    {"Readonly", "readonly F=@; cp \"$F\" /ziel/", ValuePlace::Data},
    {"Local", "f() { local d=\"$1\"; cp -- \"$d\" /ziel/; }; f @", ValuePlace::Data},
    {"Declared", "declare -r X=@; rec \"$X\"", ValuePlace::Data},
    {"PositionalSet", "set -- @ x; rec \"$1\"", ValuePlace::Data},
    {"PrintfIntoVariable", "printf -v D '%s.bak' @; cp -- @ \"$D\"", ValuePlace::Data},
    {"RedirectionBefore", ">/dev/null sh -c 'rec @'", ValuePlace::Data},
    {"RedirectionTarget", "rec > @", ValuePlace::Data},
    {"RedirectionTargetJoined", "rec @ > @.lst 2>>@.err", ValuePlace::Data},
    {"InputFromValue", "sort < @ > @.sortiert", ValuePlace::Data},
    {"BraceGroup", "{ sh -c 'rec @'; }", ValuePlace::Data},
    {"ReservedWord", "if true; then sh -c 'rec @'; fi", ValuePlace::Data},
    {"IfElse", "if [ -s @ ]; then rec @; elif [ -e @ ]; then :; else rec x; fi", ValuePlace::Data},
    {"Bang", "! sh -c 'rec @'", ValuePlace::Data},
    {"IfNot", "if ! grep -q x @; then rec @; fi", ValuePlace::Data},
    {"ForList", "for f in \"@\" @ x; do rec \"$f\"; done", ValuePlace::Data},
    {"ForOverArguments", "for f do rec \"$f\" @; done", ValuePlace::Data},
    {"WhileLoop", "while [ -e @ ]; do rm -- @; done", ValuePlace::Data},
    {"UntilLoop", "until [ -e @ ]\ndo sleep 1\ndone", ValuePlace::Data},
    {"CaseSubjectPatternsBodies", "case @ in\n  (*.txt|@) rec @ ;;\n  *) rec x ;&\n  y) ;;\nesac", ValuePlace::Data},
    {"NestedCase", "case x in x) case @ in @) rec @;; esac;; esac; rec @", ValuePlace::Data},
    {"Subshell", "( cd /tmp && rec @ ) > @.log", ValuePlace::Data},
    {"Function", "f() { rec \"$1\" @; }; f @", ValuePlace::Data},
    {"FunctionKeyword", "function f { rec @; }\nf", ValuePlace::Data},
    {"FunctionKeywordWithParens", "function f () ( rec @ ); f", ValuePlace::Data},
    {"NestedCompounds", "for f in @; do if [ -n \"$f\" ]; then { rec \"$f\"; } fi; done", ValuePlace::Data},
    {"IfInCommandSubstitution", "echo \"$(if true; then rec @; fi)\"", ValuePlace::Data},
    {"HereDocument", "cat <<EOF > @.txt\n@ und \"@\" '@'\nEOF\nrec @", ValuePlace::Data},
    {"HereDocumentTabsStripped", "cat <<-EOF\n\t@\n\tEOF\nrec @", ValuePlace::Data},
    {"HereDocumentExpansion", "cat <<EOF\n$(basename @) ${X:-@}\nEOF", ValuePlace::Data},
    {"TwoHereDocuments", "cat <<A; sort <<B\n@\nA\n@\nB\nrec @", ValuePlace::Data},
    {"HereString", "cat <<< @", ValuePlace::Data},
    {"HereStringForGrep", "grep -q x <<< @", ValuePlace::Data},
    {"HereDocumentInCommandSubstitution", "rec \"$(cat <<EOF\n@\nEOF\n)\"", ValuePlace::Data},
    {"AfterHereDocumentForShell", "sh <<EOF\necho x\nEOF\nrec @", ValuePlace::Data},
    {"AfterCase", "case x in x) ;; esac; rec @", ValuePlace::Data},
    {"BlankInWord", "rec \"Kopie von @\"", ValuePlace::Data},
    {"PipeIntoDataProgram", "echo @ | sort | uniq > liste.txt", ValuePlace::Data},
    // A loop's input is read by the loop's commands as a whole.
    {"LoopOverDocument", "while read -r l; do cp -- \"$l\" /ziel/; done <<EOF\n@\nEOF", ValuePlace::Data},
    {"LoopOverHereString", "while IFS= read -r l; do echo \"$l\"; done <<< @", ValuePlace::Data},
    {"PipedIntoLoop", "echo @ | while read -r f; do rm -- \"$f\"; done", ValuePlace::Data},
    {"LoopWithOwnInputForProgram", "while read -r l; do rec \"$l\" < /dev/null; done <<EOF\n@\nEOF", ValuePlace::Data},
    {"InputOfBuiltinThatReadsNames", "while read -r l; do rec \"$l\"; done < @", ValuePlace::Data},
    {"FileOfBuiltinThatReadsNames", "read -r X < \"$HOME/@\"", ValuePlace::Data},
    {"ReadThenUsed", "read -r X <<< @; rec \"$X\"", ValuePlace::Data},
    {"MapfileThenUsed", "mapfile -t L <<< @; rec \"${L[0]}\"", ValuePlace::Data},
    // A copy nobody computes with stays a value.
    {"CopiedThenUsed", "X=@; Y=\"$X\"; rec \"$Y\"", ValuePlace::Data},
    {"CopiedNextToComputation", "X=@; Y=\"$X\"; N=1; rec \"$Y\" $((N + 1))", ValuePlace::Data},
    {"ArgumentCopiedThenUsed", "f() { X=$1; rec \"$X\"; }; f @", ValuePlace::Data},
    {"ReadAfterOr", "rec @ || read -r X; echo $((X))", ValuePlace::Data},
    {"ReadAfterPipeline", "rec @ | sort; read -r X; echo $((X))", ValuePlace::Data},
    {"LengthOfVariable", "X=@; echo \"${#X}\"", ValuePlace::Data},
    {"NamesWithPrefix", "X=@; echo \"${!X*}\"", ValuePlace::Data},
    {"EvalOfLiteralWithVariable", "X=@; eval 'rec \"$X\"'", ValuePlace::Data},
    // A control byte in the line's own text is text like any other: it neither stands for
    // a computed part nor hides an option's letter.
    {"ControlByteInProgramName", "rec\x1A @", ValuePlace::Data},
    {"ControlByteInWrappedProgram", "nice rec\x1A @", ValuePlace::Data},
    {"ControlByteInDocumentEnd", "cat <<E\x1A\n@\nE\x1A\n", ValuePlace::Data},
    {"ControlByteAfterCodeOption", "tool -c\x1A @", ValuePlace::Code},

    // Code: a program named by an expansion, a program that is not known to take data.
    {"WholeScript", "sh -c @", ValuePlace::Code},
    {"ValueAsProgram", "@ -x", ValuePlace::Code},
    {"ProgramFromVariable", "S=sh; $S -c 'rec @'", ValuePlace::Code},
    {"ProgramFromEnvironment", "$SHELL -c 'rec @'", ValuePlace::Code},
    {"ProgramFromCommandSubstitution", "$(command -v sh) -c 'rec @'", ValuePlace::Code},
    {"UnknownProgramAfterC", "tool -c 'rec @'", ValuePlace::Code},
    {"UnknownProgramAfterE", "tool -x -e @", ValuePlace::Code},
    {"UnknownProgramJoinedOption", "tool --eval=@", ValuePlace::Code},
    {"UnknownProgramScriptWord", "tool \"print(@)\"", ValuePlace::Code},
    {"UnknownWrapperOfShell", "chroot /x sh @", ValuePlace::Code},
    {"Sg", "sg users -c 'rec @'", ValuePlace::Code},
    {"Su", "su nobody -c @", ValuePlace::Code},
    {"Runuser", "runuser nobody -c 'rec @'", ValuePlace::Code},
    {"Ssh", "ssh host rec @", ValuePlace::Code},
    {"Watch", "watch rec @", ValuePlace::Code},
    {"Flock", "flock F -c 'rec @'", ValuePlace::Code},
    {"FlockWholeValue", "flock F -c @", ValuePlace::Code},
    {"ScriptC", "script -qec 'rec @' /dev/null", ValuePlace::Code},
    {"Zsh", "zsh -c 'rec @'", ValuePlace::Code},
    {"EnvSplitString", "env -S 'sh -c \"rec @\"'", ValuePlace::Code},
    {"EnvClearsEnvironment", "env -i sh -c 'rec @'", ValuePlace::Code},
    {"EnvUnknownOption", "env --frobnicate sh -c 'rec @'", ValuePlace::Code},
    {"Sudo", "sudo sh -c 'rec @'", ValuePlace::Code},
    {"SudoShell", "sudo -s rec @", ValuePlace::Code},
    {"NiceUnknownOption", "nice --frobnicate cp @ /ziel/", ValuePlace::Code},
    {"RsyncRemoteShell", "rsync -a -e @ x /ziel/", ValuePlace::Code},
    {"TarCommandOption", "tar -xf a.tar --to-command=@", ValuePlace::Code},
    {"XargsIntoShell", "echo @ | xargs sh -c", ValuePlace::Code},
    {"XargsReplaceIntoScript", "echo @ | xargs -I{} sh -c 'rec {}'", ValuePlace::Code},
    // Code: the program text of another language, whatever the value holds.
    {"ScriptOfOtherProgram", "python3 -c 'print(\"@\")'", ValuePlace::Code},
    {"CodeWithBlanksOfOtherProgram", "python3 -c \"print @\"", ValuePlace::Code},
    {"ModuleOfPython", "python3 -m @", ValuePlace::Code},
    {"PerlCode", "perl -e 'print \"@\"'", ValuePlace::Code},
    {"PerlLineLoop", "perl -pe 's/ALT/@/'", ValuePlace::Code},
    {"PerlLineLoopFile", "perl -ne 'print' @", ValuePlace::Code},
    {"PerlDiamondFile", "perl -e 'while (<>) { print }' @", ValuePlace::Code},
    {"PerlModule", "perl -M@ -e 1", ValuePlace::Code},
    {"SedScript", "sed -i \"s/alt/@/\" liste.txt", ValuePlace::Code},
    {"SedScriptWithDelimiters", "echo ALT | sed \"s,ALT,@,\"", ValuePlace::Code},
    {"SedExpressionOption", "sed -n -e s,1,@, datei", ValuePlace::Code},
    {"SedOptionAfterFiles", "sed @ -e 's/a/b/'", ValuePlace::Data},
    {"AwkProgram", "awk '{ print \"@\" }' liste.txt", ValuePlace::Code},
    {"AwkVariableName", "awk -v @=1 '{ print }'", ValuePlace::Code},
    {"AwkProgramFromInput", "awk -f /dev/stdin <<EOF\nBEGIN { print \"@\" }\nEOF", ValuePlace::Code},
    {"JqFilter", "jq '.[\"@\"]' liste.json", ValuePlace::Code},
    {"NodeEval", "node -e 'console.log(\"@\")'", ValuePlace::Code},
    {"TmuxCommand", "tmux new-session -d \"rec @\"", ValuePlace::Code},
    {"SqliteStatement", "sqlite3 db.sqlite \"select '@'\"", ValuePlace::Code},
    {"ExpansionInScript", "sh -c \"rec $(printf %s @)\"", ValuePlace::Code},
    {"ScriptOfOtherProgramInCommandSubstitution", "rec \"$(python3 -c 'print(\"@\")')\"", ValuePlace::Code},
    // Code: input read by a shell, an interpreter, or a program not known to read data.
    {"HereDocumentForShell", "sh <<EOF\nrec @\nEOF", ValuePlace::Code},
    {"QuotedHereDocument", "cat <<'EOF'\n@\nEOF", ValuePlace::Code},
    {"HereDocumentForInterpreter", "python3 <<EOF\nprint('@')\nEOF", ValuePlace::Code},
    {"HereDocumentForPythonStdin", "python3 - <<EOF\nprint('@')\nEOF", ValuePlace::Code},
    {"HereDocumentForDatabaseShell", "isql-fb -q <<EOF\nshell echo @;\nEOF", ValuePlace::Code},
    {"HereDocumentForUnknownProgram", "tool <<EOF\n@\nEOF", ValuePlace::Code},
    {"HereDocumentOfALoopWithUnknownProgram", "while read -r l; do rec \"$l\"; done <<EOF\n@\nEOF", ValuePlace::Code},
    {"HereDocumentOfALoopWithShell", "while read -r l; do sh; done <<EOF\nx\n@\nEOF", ValuePlace::Code},
    {"HereDocumentForShellInCommandSubstitution", "rec \"$(sh <<EOF\nrec @\nEOF\n)\"", ValuePlace::Code},
    {"HereDocumentOfAFunction", "f() { sh; }\nf <<EOF\nrec @\nEOF", ValuePlace::Code},
    {"HereStringOfAFunction", "f() { sh; }; f <<< @", ValuePlace::Code},
    {"HereDocumentOfAProgramFromAVariable", "P=sh\n$P <<EOF\nrec @\nEOF", ValuePlace::Code},
    {"HereDocumentOfAProgramFromAVariableThroughExec", "P=sh\nexec \"$P\" <<EOF\nrec @\nEOF", ValuePlace::Code},
    {"HereDocumentOfAnAlias", "alias c=sh\nc <<EOF\nrec @\nEOF", ValuePlace::Code},
    {"HereStringForShell", "bash <<< @", ValuePlace::Code},
    {"InputReadAsCode", ". /dev/stdin <<< @", ValuePlace::Code},
    {"PipeIntoShell", "printf '%s\\n' \"echo @\" | bash", ValuePlace::Code},
    {"PipeIntoShellReadingInput", "echo echo @ | sh -s", ValuePlace::Code},
    {"PipeIntoUnknownProgram", "echo @ | tool", ValuePlace::Code},
    {"LoopPipedIntoShell", "for f in @; do echo \"rec $f\"; done | sh", ValuePlace::Code},
    {"DocumentPipedIntoShell", "cat <<EOF | sh\nrec @\nEOF", ValuePlace::Code},
    {"PipedIntoLoopWithUnknownProgram", "echo @ | while read -r f; do rec \"$f\"; done", ValuePlace::Code},
    {"PipedIntoLoopWithShell", "echo @ | while read -r f; do sh -c 'rec \"$1\"' sh \"$f\"; sh; done", ValuePlace::Code},
    // Code: a variable that holds a value, wherever it is read as code.
    {"AssignedThenEvaluated", "c='rec @'; eval \"$c\"", ValuePlace::Code},
    {"AssignedThenEvaluatedInText", "c=@; eval \"rec $c\"", ValuePlace::Code},
    {"AssignedThenShellScript", "c='rec @'; sh -c \"$c\"", ValuePlace::Code},
    {"AssignedThenTrap", "t='rec @'; trap \"$t\" EXIT", ValuePlace::Code},
    {"AssignedThenSu", "c='rec @'; su root -c \"$c\"", ValuePlace::Code},
    {"AssignedThenAwkProgram", "c='BEGIN{system(\"rec @\")}'; awk \"$c\"", ValuePlace::Code},
    {"AssignedThenAlias", "c='rec @'\nalias r=\"$c\"\nr", ValuePlace::Code},
    {"AssignedThenProgram", "X=@; \"$X\" -h", ValuePlace::Code},
    {"ExportedThenEvaluated", "export c='rec @'; eval \"$c\"", ValuePlace::Code},
    {"LoopVariableEvaluated", "for c in @; do eval \"$c\"; done", ValuePlace::Code},
    {"ReadThenEvaluated", "read -r c <<< @; eval \"$c\"", ValuePlace::Code},
    {"DocumentReadThenEvaluated", "while read -r c; do eval \"$c\"; done <<EOF\n@\nEOF", ValuePlace::Code},
    {"MapfileThenEvaluated", "mapfile -t L <<< @; eval \"${L[0]}\"", ValuePlace::Code},
    {"PrintfIntoVariableThenEvaluated", "printf -v c 'rec %s' @; eval \"$c\"", ValuePlace::Code},
    {"PositionalThenEvaluated", "set -- @; eval \"$1\"", ValuePlace::Code},
    {"FunctionArgumentEvaluated", "f() { eval \"$1\"; }; f @", ValuePlace::Code},
    {"FunctionDefinedAfterCall", "while :; do g @; g() { eval \"$1\"; }; done", ValuePlace::Code},
    {"ScriptArgumentEvaluated", "sh -c 'eval \"$1\"' sh @", ValuePlace::Code},
    {"CopiedThenEvaluated", "X=@; Y=\"$X\"; eval \"$Y\"", ValuePlace::Code},
    {"EvaluatedBesideOtherVariable", "X=@; eval \"$X$Y\"", ValuePlace::Code},
    {"CopiedBesideOtherVariableThenEvaluated", "X=@; Y=$Z$X; eval \"$Y\"", ValuePlace::Code},
    {"CommandOutputThenEvaluated", "c=$(echo @); eval \"$c\"", ValuePlace::Code},
    {"DocumentVariableForShell", "X=@; sh <<EOF\n$X\nEOF", ValuePlace::Code},
    {"PipedVariableIntoShell", "X=@; echo \"$X\" | sh", ValuePlace::Code},
    {"AssignedToPath", "PATH=@:$PATH; rec x", ValuePlace::Code},
    {"ExportedToLoader", "export LD_PRELOAD=@", ValuePlace::Code},
    {"PromptOfTrace", "PS4=@; set -x; rec x", ValuePlace::Code},
    // Code: builtins that read names or code, and what the tracker does not follow.
    {"PrintfNameFromValue", "printf -v @ x", ValuePlace::Code},
    {"DeclareArray", "declare -a X=@", ValuePlace::Code},
    {"DeclareNameFromValue", "declare \"@\"", ValuePlace::Code},
    {"ReadNameFromValue", "read -r @ < liste.txt", ValuePlace::Code},
    {"Unset", "unset @", ValuePlace::Code},
    {"AliasValue", "alias x=@", ValuePlace::Code},
    {"AfterAlias", "alias c=cp\nc @ /ziel/", ValuePlace::Code},
    {"AfterSource", ". ./lib.sh\ncp @ /ziel/", ValuePlace::Code},
    {"AfterHash", "hash -p /bin/sh cp; cp @ x", ValuePlace::Code},
    {"AnsiCQuotes", "rec $'a\\'@'", ValuePlace::Code},
    {"DelimiterFromAValue", "cat <<@\nx\n@\nrec @", ValuePlace::Code},
    {"ProcessSubstitution", "diff <(rec @) x", ValuePlace::Code},
    {"CaseInCommandSubstitution", "echo \"$(case x in x) rec @;; esac)\"", ValuePlace::Code},
    {"ForInCommandSubstitution", "echo \"$(for f in @; do eval \"$f\"; done)\"", ValuePlace::Code},
    {"UnclosedCompound", "if true; then rec x\nrec @", ValuePlace::Code},

    // Arithmetic: only a number, also through variables, arguments and input.
    {"Arithmetic", "echo $((@ + 1))", ValuePlace::Arithmetic},
    {"ArithmeticInBash", "bash -c 'echo $((@ + 1))'", ValuePlace::Arithmetic},
    {"DoubleBracket", "[[ @ -eq 0 ]]", ValuePlace::Arithmetic},
    {"DoubleBracketAfterOr", "[[ x || @ -eq 0 ]]", ValuePlace::Arithmetic},
    {"ArithmeticCommand", "(( @ > 1 ))", ValuePlace::Arithmetic},
    {"Let", "let x=@", ValuePlace::Arithmetic},
    {"Substring", "echo \"${X:@}\"", ValuePlace::Arithmetic},
    {"Subscript", "echo \"${X[@]}\"", ValuePlace::Arithmetic},
    {"OldArithmetic", "echo $[@+1]", ValuePlace::Arithmetic},
    {"AssignedThenComputed", "X=@; echo $((X + 1))", ValuePlace::Arithmetic},
    {"ComputedBeforeAssigned", "while true; do echo $(($X)); X=@; done", ValuePlace::Arithmetic},
    {"LoopVariableComputed", "for i in @; do echo $((i * 2)); done", ValuePlace::Arithmetic},
    {"AssignedThenOffset", "X=@; echo \"${Y:X}\"", ValuePlace::Arithmetic},
    {"DeclaredInteger", "declare -i X; X=@", ValuePlace::Arithmetic},
    {"FunctionArgumentComputed", "f() { echo $(($1)); }; f @", ValuePlace::Arithmetic},
    {"ScriptArgumentComputed", "sh -c 'echo $((${1} + 1))' sh @", ValuePlace::Arithmetic},
    {"CopiedThenComputed", "X=@; Y=$X; echo $((Y + 1))", ValuePlace::Arithmetic},
    {"CopiedInBracesThenComputed", "X=@; Y=\"pre${X}\"; Z=$Y; (( Z > 1 ))", ValuePlace::Arithmetic},
    {"CopiedAsDefaultThenComputed", "X=@; Y=${A:-$X}; echo $((Y))", ValuePlace::Arithmetic},
    {"LoopOverVariableThenComputed", "X=@; for i in \"$X\"; do echo $((i)); done", ValuePlace::Arithmetic},
    {"ArgumentCopiedThenComputed", "f() { X=$1; echo $((X)); }; f @", ValuePlace::Arithmetic},
    {"ArgumentExportedThenComputed", "f() { local X=\"$1\"; let X+=1; }; f @", ValuePlace::Arithmetic},
    {"ReadThenComputed", "read -r X <<< @; echo $((X))", ValuePlace::Arithmetic},
    {"OutputOfCommandThenComputed", "X=$(basename @); echo $((X))", ValuePlace::Arithmetic},
    {"PipedIntoReadThenComputed", "echo @ | { read -r X; echo $((X)); }", ValuePlace::Arithmetic},
    {"PipedIntoLoopThenComputed", "printf '%s\\n' @ | sort |\nwhile read -r f; do echo $((f)); done", ValuePlace::Arithmetic},
    {"DocumentIntoReadThenComputed", "read -r X <<EOF\n@\nEOF\necho $((X))", ValuePlace::Arithmetic},
    {"IndirectName", "X=@; echo \"${!X}\"", ValuePlace::Arithmetic},
    {"PromptExpansion", "X=@; echo \"${X@P}\"", ValuePlace::Arithmetic},
};

// Names each test after its row, as in Forms/ShellPlaces.DecideHowAValueIsPut/Argument, which also
// serves as a filter. Row names must therefore be unique in the table and consist of letters,
// digits and underscores; googletest rejects a blank or a dash.
INSTANTIATE_TEST_SUITE_P(Forms, ShellPlaces, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& i) { return i.param.name; });

// A value that begins with "-" where its program takes options: tar, find and the
// interpreters would read it as one; a program not known takes it as its word.
struct OptionCase {
  const char* name;
  // What counts is whether a word can begin with the value when the program sees it. With X=@ the
  // word "$X" does; with X=/quelle/@ it begins with a slash, whatever the value holds.
  const char* text;
  bool refused;
};

// Separate from ShellPlaces because a refusal here hangs on the value as well as on the place, so
// a row needs a yes or no and not a ValuePlace.
class ShellOptionPlaces : public ::testing::TestWithParam<OptionCase> {};

// The place alone does not decide here: the first character of the value tips the balance. Each
// row is built with two values that begin with a dash and then with one that holds a dash further
// in. Rows marked false have to accept all three, rows marked true only the last.
TEST_P(ShellOptionPlaces, KeepALeadingDashFromBecomingAnOption) {
  // One is a long option with an argument and a blank, the other a cluster of short letters. A row
  // expects the same for both, whatever the option is called.
  for (const char* value : {"--to-command=touch X", "-rf"}) {
    const ShellScript built = Build(GetParam().text, value);
    if (!GetParam().refused) {
      EXPECT_TRUE(built.refused.empty()) << value;
      continue;
    }
    ASSERT_EQ(built.refused.size(), 1u) << value;
    // Option as the reason tells this apart from Code and Arithmetic: the place takes data, and
    // only the dash in front stands in the way.
    EXPECT_EQ(built.refused[0].reason, Refusal::Option);
  }
  // Here the dash follows a slash, so it cannot start an option. Even python3 @ and find @ -name x
  // have to take this value, which shows that the refusals above came from the value's first
  // character and not from the place.
  EXPECT_TRUE(Build(GetParam().text, "/quelle/-rf").refused.empty());
}

// tar shows two ways to keep the dash from counting: after "--" it reads no more options, and a
// folder in front, as in X=/quelle/@, moves the dash away from the start of the word. That
// position is followed through copies, braces, loops and arguments: with Y="$X" the word still
// begins with the value, with Y=/quelle/$X it does not. In ReadFromDocument the value opens the
// second line although read takes only the first, and the row still expects a refusal. The rows
// for rec and cp expect a leading dash to pass.
INSTANTIATE_TEST_SUITE_P(
    Words, ShellOptionPlaces,
    ::testing::Values(OptionCase{"TarOperand", "tar -cf /ziel/a.tar @", true},
                      OptionCase{"TarAfterDashes", "tar -cf /ziel/a.tar -- @", false},
                      OptionCase{"FindStart", "find @ -name x", true},
                      OptionCase{"FindSecondStart", "find . @ -print", true},
                      OptionCase{"SedFile", "sed -i s/a/b/ @", true},
                      OptionCase{"PythonScript", "python3 @", true},
                      OptionCase{"ThroughVariable", "X=@; tar -cf a.tar \"$X\"", true},
                      OptionCase{"ThroughArgument", "sh -c 'tar -cf a.tar \"$1\"' sh @", true},
                      OptionCase{"ThroughVariableNotAtStart", "X=/quelle/@; tar -cf a.tar \"$X\"", false},
                      OptionCase{"ThroughVariableInBraces", "X=@; tar -cf a.tar \"${X}\" ${X}", true},
                      OptionCase{"ThroughVariableInBracesNotAtStart", "X=@; tar -cf a.tar \"/quelle/${X}\"", false},
                      OptionCase{"ThroughArgumentInBraces", "sh -c 'tar -cf a.tar \"${1}\"' sh @", true},
                      OptionCase{"ThroughCopyInBraces", "X=@; Y=${X}; tar -cf a.tar \"$Y\"", true},
                      OptionCase{"ThroughCopy", "X=@; Y=\"$X\"; tar -cf a.tar \"$Y\"", true},
                      OptionCase{"ThroughCopyNotAtStart", "X=@; Y=/quelle/$X; tar -cf a.tar \"$Y\"", false},
                      OptionCase{"LoopWordAtStart", "for f in @; do tar -cf a.tar \"$f\"; done", true},
                      OptionCase{"LoopWordNotAtStart", "for f in /quelle/@; do tar -cf a.tar \"$f\"; done", false},
                      OptionCase{"ReadFromDocument", "read -r X <<EOF\n/quelle/\n@\nEOF\ntar -cf a.tar \"$X\"", true},
                      OptionCase{"ExportedAtStart", "export X=@; tar -cf a.tar \"$X\"", true},
                      OptionCase{"UnknownProgram", "rec @", false},
                      OptionCase{"CopyHasNoCommandOption", "cp @ /ziel/", false}),
    [](const ::testing::TestParamInfo<OptionCase>& i) { return i.param.name; });

// A named program's words: the script of a shell is a shell's text, a word not known to
// be data takes no value.
struct WordsCase {
  const char* name;
  // Handled as the words of one program, not as a shell's text. That is why the end mark of find
  // is a bare ";" here and an escaped one in the table of scripts, and why no row has a pipe, a
  // redirection or a second command outside a quoted script.
  const char* line;  // program first; "@" the value
  // Code covers two kinds of words: the program text of another language, and a script handed to a
  // program whose scripts are not followed, such as flock or su.
  ValuePlace place;
};

class ProgramWordPlaces : public ::testing::TestWithParam<WordsCase> {};

// Takes the other way into the builder: the line is split first, and BuildProgramWords gets the
// finished words. Again a value with shell syntax and a plain one must fare alike. No number is
// tried, so an Arithmetic row shows the refusal only.
TEST_P(ProgramWordPlaces, DecideHowAValueIsPut) {
  for (const char* value : {"a;touch X", "bericht.pdf"}) {
    // The value goes in before the split, so the splitter works on a line that already carries it
    // and hands it on inside the ExpandedText of its word.
    Result<std::vector<ExpandedText>> words =
        SplitShellWords(test::WithValue(GetParam().line, "@", MakeValue(value, "%qdatei%")));
    ASSERT_TRUE(words.ok());
    const ProgramWords built = BuildProgramWords(*words);
    if (GetParam().place == ValuePlace::Data) {
      EXPECT_TRUE(built.refused.empty()) << built.refused.front().where;
      continue;
    }
    // SedScriptOfPlantedName holds the value twice, in the expression and as the file, and still
    // gives one refusal; as the file alone it would be Data, as in SedFile.
    ASSERT_EQ(built.refused.size(), 1u) << value;
    EXPECT_EQ(built.refused[0].reason, GetParam().place == ValuePlace::Code ? Refusal::Code : Refusal::Arithmetic);
  }
}

// Pairs of rows show how far a script is followed. sh -c 'rec @' is Data, since a known shell's
// script is treated as shell text, while flock F -c 'rec @' holds the same script and is Code.
// Inside find -exec, sh -c 'rec @' is Data, but sh -c @ makes the value the whole script and is
// Code. An argument after the script is judged by what the script does with it: eval "$1" makes it
// Code, and $(($1)) makes it Arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramWordPlaces,
    ::testing::Values(WordsCase{"Argument", "cp @ /ziel/", ValuePlace::Data},
                      WordsCase{"OptionValue", "tar --file=@", ValuePlace::Data},
                      WordsCase{"RemoteShellAsOptionValue", "rsync -a -e ssh @ /ziel/", ValuePlace::Data},
                      WordsCase{"ShellScript", "sh -c 'rec \"@\"'", ValuePlace::Data},
                      WordsCase{"RestrictedShell", "rbash -c 'rec @'", ValuePlace::Data},
                      WordsCase{"FindExec", "find . -exec sh -c 'rec @' ;", ValuePlace::Data},
                      WordsCase{"Taskset", "taskset -c 0 sh -c 'rec @'", ValuePlace::Data},
                      WordsCase{"BlankInWord", "rec \"Kopie von @\"", ValuePlace::Data},
                      WordsCase{"InterpreterArgument", "python3 tool.py --titel \"Kopie von @\"", ValuePlace::Data},
                      WordsCase{"SedFile", "sed -n -e s/1/2/ @", ValuePlace::Data},
                      WordsCase{"ControlByteInProgramName", "rec\x1A @", ValuePlace::Data},
                      WordsCase{"FindExecWholeValue", "find . -exec sh -c @ ;", ValuePlace::Code},
                      WordsCase{"Flock", "flock F -c 'rec @'", ValuePlace::Code},
                      WordsCase{"Script", "script -qec @ /dev/null", ValuePlace::Code},
                      WordsCase{"Su", "su nobody -c 'rec @'", ValuePlace::Code},
                      WordsCase{"Sg", "sg users -c 'rec @'", ValuePlace::Code},
                      WordsCase{"EnvSplitString", "env -S @", ValuePlace::Code},
                      WordsCase{"EnvSplitStringJoined", "env --split-string=@", ValuePlace::Code},
                      WordsCase{"EnvClearsEnvironment", "env -i A=1 sh -c 'rec @'", ValuePlace::Code},
                      WordsCase{"SudoShell", "sudo -s rec @", ValuePlace::Code},
                      WordsCase{"Ssh", "ssh host cat @", ValuePlace::Code},
                      WordsCase{"CodeWithBlanks", "python3 -c \"print @\"", ValuePlace::Code},
                      WordsCase{"ClusteredCodeOption", "perl -lne \"print @\"", ValuePlace::Code},
                      WordsCase{"SedScript", "sed \"s/x/@/\" datei", ValuePlace::Code},
                      WordsCase{"SedScriptOfPlantedName", "sed -n -e s,1,@, @", ValuePlace::Code},
                      WordsCase{"CommandForMultiplexer", "tmux new-session -d \"rec @\"", ValuePlace::Code},
                      WordsCase{"UnknownProgramAfterC", "tool -c \"rec @\"", ValuePlace::Code},
                      WordsCase{"ScriptArgumentEvaluated", "sh -c 'eval \"$1\"' sh @", ValuePlace::Code},
                      WordsCase{"ScriptArgumentComputed", "sh -c 'echo $(($1))' sh @", ValuePlace::Arithmetic},
                      WordsCase{"ArithmeticInScript", "bash -c 'echo $((@))'", ValuePlace::Arithmetic}),
    [](const ::testing::TestParamInfo<WordsCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv::test
