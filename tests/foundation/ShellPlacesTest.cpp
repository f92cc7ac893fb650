// Where a value may stand in a shell's text: proven places get a reference, all others
// the value itself when it fits (inert; a number in arithmetic), else it is refused.
#include "foundation/ShellPlaces.h"

#include <gtest/gtest.h>

#include "foundation/SealedValues.h"
#include "foundation/ShellScript.h"
#include "foundation/ShellWords.h"
#include "foundation/TextUtils.h"

namespace kv::test {
namespace {

struct ValueCase {
  const char* name;
  const char* value;
  bool inert;
  bool number;
};

class Values : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Values, AreInertOrNumbers) {
  EXPECT_EQ(InertValue(GetParam().value), GetParam().inert);
  EXPECT_EQ(NumberValue(GetParam().value), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Values,
    ::testing::Values(ValueCase{"FileName", "bericht-2024_01.pdf", true, false},
                      ValueCase{"Path", "/srv/daten/a+b,c:d@e=f", true, false},
                      ValueCase{"Umlauts", "Gr\xC3\xB6\xC3\x9F" "e_M\xC3\xA4rz", true, false},
                      ValueCase{"CombiningMark", "e\xCC\x81t\xC3\xA9", true, false},
                      ValueCase{"Number", "42", true, true}, ValueCase{"Signed", "-7", true, true},
                      ValueCase{"Empty", "", true, false}, ValueCase{"Blank", "a b", false, false},
                      ValueCase{"Semicolon", "a;touch X", false, false},
                      ValueCase{"Subscript", "a[$(touch X)]", false, false},
                      ValueCase{"Glob", "*", false, false}, ValueCase{"Tilde", "~root", false, false},
                      ValueCase{"Newline", "a\nb", false, false},
                      ValueCase{"NoBreakSpace", "a\xC2\xA0" "b", false, false},
                      ValueCase{"ZeroWidthJoiner", "a\xE2\x80\x8D" "b", false, false},
                      ValueCase{"InvalidUtf8", "a\xFF", false, false},
                      ValueCase{"OwnVariableName", "KV_V1", false, false},
                      ValueCase{"Hex", "0x10", true, false}),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return i.param.name; });

// "@" stands for the value in the text.
struct PlaceCase {
  const char* name;
  const char* text;
  ValuePlace place;
};


ShellScript Build(const char* text, const std::string& value, SealedValues& seals) {
  return BuildShellScript(ReplaceEachText(text, "@", seals.Seal(value, "%qdatei%"), true), seals);
}

class ShellPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ShellPlaces, DecideHowAValueIsPut) {
  const PlaceCase& c = GetParam();
  {
    SealedValues seals;
    const ShellScript hostile = Build(c.text, "a[$(touch X)];`touch X`", seals);
    if (c.place == ValuePlace::Proven) {
      EXPECT_TRUE(hostile.refused.empty());
      ASSERT_EQ(hostile.env.size(), 1u);
      EXPECT_EQ(hostile.text.find("touch"), std::string::npos) << hostile.text;
    } else {
      ASSERT_EQ(hostile.refused.size(), 1u) << hostile.text;
      EXPECT_EQ(hostile.refused[0].place, c.place);
      EXPECT_EQ(hostile.refused[0].index, 0u);
    }
  }
  // An inert value is put in as it stands where the place is not proven, a number even
  // in arithmetic.
  SealedValues seals;
  const ShellScript inert = Build(c.text, "bericht.pdf", seals);
  EXPECT_EQ(inert.refused.empty(), c.place != ValuePlace::Arithmetic);
  if (c.place == ValuePlace::Script) {
    EXPECT_TRUE(inert.env.empty());
    EXPECT_NE(inert.text.find("bericht.pdf"), std::string::npos) << inert.text;
  }
  SealedValues numbers;
  const ShellScript number = Build(c.text, "42", numbers);
  EXPECT_TRUE(number.refused.empty());
  if (c.place != ValuePlace::Proven) {
    EXPECT_NE(number.text.find("42"), std::string::npos) << number.text;
  }
}

const PlaceCase kPlaces[] = {
    {"Argument", "rec @", ValuePlace::Proven},
    {"Quoted", "rec \"@\" '@'", ValuePlace::Proven},
    {"JoinedToText", "rec x@'y'\"z\"", ValuePlace::Proven},
    {"InCommandSubstitution", "rec \"$(basename @)\"", ValuePlace::Proven},
    {"DefaultWord", "rec \"${X:-@}\" ${Y-@}", ValuePlace::Proven},
    {"ShScript", "sh -c 'rec @'", ValuePlace::Proven},
    {"BashScriptThroughNice", "nice -n 5 bash -c \"rec '@'\"", ValuePlace::Proven},
    {"Eval", "eval 'rec \"@\"'", ValuePlace::Proven},
    {"WholeScript", "sh -c @", ValuePlace::Proven},
    {"ArgumentOfScript", "sh -c 'rec \"$1\"' sh @", ValuePlace::Proven},
    {"RedirectionAfter", "rec @ > out.txt 2>&1", ValuePlace::Proven},
    {"AfterVariable", "rec \"$HOME/@\" $1", ValuePlace::Proven},
    {"SecondCommand", "cd /tmp; rec @ | sort", ValuePlace::Proven},
    {"TestOfFile", "[ -f @ ]", ValuePlace::Proven},
    {"FindExec", "find . -exec sh -c 'rec @' \\;", ValuePlace::Script},
    {"Flock", "flock F -c 'rec @'", ValuePlace::Script},
    {"FlockWholeValue", "flock F -c @", ValuePlace::Script},
    {"Taskset", "taskset -c 0 sh -c 'rec @'", ValuePlace::Script},
    {"Command", "command sh -c 'rec @'", ValuePlace::Script},
    {"Exec", "exec sh -c 'rec @'", ValuePlace::Script},
    {"ScriptC", "script -qec 'rec @' /dev/null", ValuePlace::Script},
    {"Su", "su nobody -c @", ValuePlace::Script},
    // The grammar of every day: compound commands, assignments, redirections, here-documents.
    {"Assignment", "X=1 sh -c 'rec @'", ValuePlace::Proven},
    {"AssignedValue", "X=@", ValuePlace::Proven},
    {"AssignedThenUsed", "X=@; rec \"$X\"", ValuePlace::Proven},
    {"RedirectionBefore", ">/dev/null sh -c 'rec @'", ValuePlace::Proven},
    {"RedirectionTarget", "rec > @", ValuePlace::Proven},
    {"RedirectionTargetJoined", "rec @ > @.lst 2>>@.err", ValuePlace::Proven},
    {"BraceGroup", "{ sh -c 'rec @'; }", ValuePlace::Proven},
    {"ReservedWord", "if true; then sh -c 'rec @'; fi", ValuePlace::Proven},
    {"IfElse", "if [ -s @ ]; then rec @; elif [ -e @ ]; then :; else rec x; fi", ValuePlace::Proven},
    {"Bang", "! sh -c 'rec @'", ValuePlace::Proven},
    {"IfNot", "if ! grep -q x @; then rec @; fi", ValuePlace::Proven},
    {"ForList", "for f in \"@\" @ x; do rec \"$f\"; done", ValuePlace::Proven},
    {"ForOverArguments", "for f do rec \"$f\" @; done", ValuePlace::Proven},
    {"WhileLoop", "while [ -e @ ]; do rm -- @; done", ValuePlace::Proven},
    {"UntilLoop", "until [ -e @ ]\ndo sleep 1\ndone", ValuePlace::Proven},
    {"CaseSubjectPatternsBodies", "case @ in\n  (*.txt|@) rec @ ;;\n  *) rec x ;&\n  y) ;;\nesac", ValuePlace::Proven},
    {"NestedCase", "case x in x) case @ in @) rec @;; esac;; esac; rec @", ValuePlace::Proven},
    {"Subshell", "( cd /tmp && rec @ ) > @.log", ValuePlace::Proven},
    {"Function", "f() { rec \"$1\" @; }; f @", ValuePlace::Proven},
    {"FunctionKeyword", "function f { rec @; }\nf", ValuePlace::Proven},
    {"FunctionKeywordWithParens", "function f () ( rec @ ); f", ValuePlace::Proven},
    {"NestedCompounds", "for f in @; do if [ -n \"$f\" ]; then { rec \"$f\"; } fi; done", ValuePlace::Proven},
    {"IfInCommandSubstitution", "echo \"$(if true; then rec @; fi)\"", ValuePlace::Proven},
    {"HereDocument", "cat <<EOF > @.txt\n@ und \"@\" '@'\nEOF\nrec @", ValuePlace::Proven},
    {"HereDocumentTabsStripped", "cat <<-EOF\n\t@\n\tEOF\nrec @", ValuePlace::Proven},
    {"HereDocumentExpansion", "cat <<EOF\n$(basename @) ${X:-@}\nEOF", ValuePlace::Proven},
    {"TwoHereDocuments", "cat <<A; sort <<B\n@\nA\n@\nB\nrec @", ValuePlace::Proven},
    {"HereString", "cat <<< @", ValuePlace::Proven},
    {"AfterHereDocumentForShell", "sh <<EOF\necho x\nEOF\nrec @", ValuePlace::Proven},
    {"Time", "time sh -c 'rec @'", ValuePlace::Script},
    {"EnvSplitString", "env -S 'sh -c \"rec @\"'", ValuePlace::Script},
    {"EnvClearsEnvironment", "env -i sh -c 'rec @'", ValuePlace::Script},
    {"Sudo", "sudo sh -c 'rec @'", ValuePlace::Script},
    {"HereDocumentForShell", "sh <<EOF\nrec @\nEOF", ValuePlace::Script},
    {"QuotedHereDocument", "cat <<'EOF'\n@\nEOF", ValuePlace::Script},
    {"HereDocumentForInterpreter", "python3 <<EOF\nprint('@')\nEOF", ValuePlace::Script},
    {"HereDocumentForDatabaseShell", "sqlite3 db.sqlite <<EOF\nselect '@';\nEOF", ValuePlace::Script},
    {"HereDocumentOfALoop", "while read -r l; do rec \"$l\"; done <<EOF\n@\nEOF", ValuePlace::Script},
    {"HereDocumentInCommandSubstitution", "rec \"$(cat <<EOF\n@\nEOF\n)\"", ValuePlace::Proven},
    {"HereDocumentForShellInCommandSubstitution", "rec \"$(sh <<EOF\nrec @\nEOF\n)\"", ValuePlace::Script},
    {"ScriptOfOtherProgramInCommandSubstitution", "rec \"$(python3 -c 'print(\"@\")')\"", ValuePlace::Script},
    {"HereDocumentOfAFunction", "f() { sh; }\nf <<EOF\nrec @\nEOF", ValuePlace::Script},
    {"HereStringOfAFunction", "f() { sh; }; f <<< @", ValuePlace::Script},
    {"HereDocumentOfAProgramFromAVariable", "P=sh\n$P <<EOF\nrec @\nEOF", ValuePlace::Script},
    {"HereDocumentOfAProgramFromAVariableThroughExec", "P=sh\nexec \"$P\" <<EOF\nrec @\nEOF", ValuePlace::Script},
    {"HereDocumentOfAnAlias", "alias c=sh\nc <<EOF\nrec @\nEOF", ValuePlace::Script},
    {"ArgumentOfAnAlias", "alias r='sh -c'\nr @", ValuePlace::Script},
    {"HereStringForShell", "bash <<< @", ValuePlace::Script},
    {"DelimiterFromAValue", "cat <<@\nx\n@\nrec @", ValuePlace::Script},
    {"ProcessSubstitution", "diff <(rec @) x", ValuePlace::Script},
    {"CaseInCommandSubstitution", "echo \"$(case x in x) rec @;; esac)\"", ValuePlace::Script},
    {"AfterCase", "case x in x) ;; esac; rec @", ValuePlace::Proven},
    {"ScriptOfOtherProgram", "python3 -c 'print(\"@\")'", ValuePlace::Script},
    {"CodeWithBlanksOfOtherProgram", "python3 -c \"print @\"", ValuePlace::Script},
    {"SedScript", "sed -i \"s/alt/@/\" liste.txt", ValuePlace::Script},
    {"BlankInWord", "rec \"Kopie von @\"", ValuePlace::Proven},
    {"BlankInWordOfInterpreterArgument", "python3 tool.py \"Kopie von @\"", ValuePlace::Proven},
    {"ExpansionInScript", "sh -c \"rec $(printf %s @)\"", ValuePlace::Script},
    {"Ssh", "ssh host rec @", ValuePlace::Script},
    {"PrintfIntoVariable", "printf -v @ x", ValuePlace::Script},
    {"Declare", "declare X=@", ValuePlace::Script},
    {"AnsiCQuotes", "rec $'a\\'@'", ValuePlace::Script},
    {"InnerReservedWord", "bash -c 'time rec @'", ValuePlace::Script},
    {"Arithmetic", "echo $((@ + 1))", ValuePlace::Arithmetic},
    {"ArithmeticInBash", "bash -c 'echo $((@ + 1))'", ValuePlace::Arithmetic},
    {"DoubleBracket", "[[ @ -eq 0 ]]", ValuePlace::Arithmetic},
    {"DoubleBracketAfterOr", "[[ x || @ -eq 0 ]]", ValuePlace::Arithmetic},
    {"ArithmeticCommand", "(( @ > 1 ))", ValuePlace::Arithmetic},
    {"Let", "let x=@", ValuePlace::Arithmetic},
    {"Substring", "echo \"${X:@}\"", ValuePlace::Arithmetic},
    {"Subscript", "echo \"${X[@]}\"", ValuePlace::Arithmetic},
    {"OldArithmetic", "echo $[@+1]", ValuePlace::Arithmetic},
    // A variable that holds a value, computed with later (or earlier, in a loop).
    {"AssignedThenComputed", "X=@; echo $((X + 1))", ValuePlace::Arithmetic},
    {"ComputedBeforeAssigned", "while true; do echo $(($X)); X=@; done", ValuePlace::Arithmetic},
    {"LoopVariableComputed", "for i in @; do echo $((i * 2)); done", ValuePlace::Arithmetic},
    {"AssignedThenOffset", "X=@; echo \"${Y:X}\"", ValuePlace::Arithmetic},
    {"DeclaredInteger", "declare -i X; X=@", ValuePlace::Arithmetic},
    {"FunctionArgumentComputed", "f() { echo $(($1)); }; f @", ValuePlace::Arithmetic},
    {"ScriptArgumentComputed", "sh -c 'echo $((${1} + 1))' sh @", ValuePlace::Arithmetic},
    // ... also after it went through further variables.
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
    // A copy nobody computes with stays a value.
    {"CopiedThenUsed", "X=@; Y=\"$X\"; rec \"$Y\"", ValuePlace::Proven},
    {"CopiedNextToComputation", "X=@; Y=\"$X\"; N=1; rec \"$Y\" $((N + 1))", ValuePlace::Proven},
    {"ArgumentCopiedThenUsed", "f() { X=$1; rec \"$X\"; }; f @", ValuePlace::Proven},
    {"ReadThenUsed", "read -r X <<< @; rec \"$X\"", ValuePlace::Proven},
    {"PipedIntoLoopThenUsed", "echo @ | while read -r f; do rec \"$f\"; done", ValuePlace::Proven},
    {"ReadAfterOr", "rec @ || read -r X; echo $((X))", ValuePlace::Proven},
    {"ReadAfterPipeline", "rec @ | sort; read -r X; echo $((X))", ValuePlace::Proven},
    {"InputOfBuiltinThatReadsNames", "while read -r l; do rec \"$l\"; done < @", ValuePlace::Proven},
    {"FileOfBuiltinThatReadsNames", "read -r X < \"$HOME/@\"", ValuePlace::Proven},
    {"WordOfBuiltinThatReadsNames", "read -r @ < liste.txt", ValuePlace::Script},
    {"InputReadAsCode", ". /dev/stdin <<< @", ValuePlace::Script},
    {"LengthOfVariable", "X=@; echo \"${#X}\"", ValuePlace::Proven},
    {"NamesWithPrefix", "X=@; echo \"${!X*}\"", ValuePlace::Proven},
};

INSTANTIATE_TEST_SUITE_P(Forms, ShellPlaces, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& i) { return i.param.name; });

// A named program's words: the script of a shell is a shell's text, a word another
// program may read as code takes only what fits there.
struct WordsCase {
  const char* name;
  const char* line;  // program first; "@" the value
  ValuePlace place;
};

class ProgramWordPlaces : public ::testing::TestWithParam<WordsCase> {};

TEST_P(ProgramWordPlaces, DecideHowAValueIsPut) {
  SealedValues seals;
  const std::string mark = seals.Seal("a;touch X", "%qdatei%");
  Result<std::vector<std::string>> words = SplitShellWords(ReplaceEachText(GetParam().line, "@", mark, true));
  ASSERT_TRUE(words.ok());
  const ProgramWords built = BuildProgramWords(*words, seals);
  if (GetParam().place == ValuePlace::Proven) {
    EXPECT_TRUE(built.refused.empty());
  } else {
    ASSERT_EQ(built.refused.size(), 1u);
    EXPECT_EQ(built.refused[0].place, GetParam().place);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramWordPlaces,
    ::testing::Values(WordsCase{"Argument", "cp @ /ziel/", ValuePlace::Proven},
                      WordsCase{"OptionValue", "tar --file=@", ValuePlace::Proven},
                      WordsCase{"RemoteShellAsOptionValue", "rsync -a -e ssh @ /ziel/", ValuePlace::Proven},
                      WordsCase{"ShellScript", "sh -c 'rec \"@\"'", ValuePlace::Proven},
                      WordsCase{"FindExec", "find . -exec sh -c 'rec @' ;", ValuePlace::Script},
                      WordsCase{"FindExecWholeValue", "find . -exec sh -c @ ;", ValuePlace::Script},
                      WordsCase{"Flock", "flock F -c 'rec @'", ValuePlace::Script},
                      WordsCase{"Script", "script -qec @ /dev/null", ValuePlace::Script},
                      WordsCase{"Su", "su nobody -c 'rec @'", ValuePlace::Script},
                      WordsCase{"EnvSplitString", "env -S @", ValuePlace::Script},
                      WordsCase{"EnvSplitStringJoined", "env --split-string=@", ValuePlace::Script},
                      WordsCase{"EnvClearsEnvironment", "env -i A=1 sh -c 'rec @'", ValuePlace::Script},
                      WordsCase{"SudoShell", "sudo -s rec @", ValuePlace::Script},
                      WordsCase{"Taskset", "taskset -c 0 sh -c 'rec @'", ValuePlace::Script},
                      WordsCase{"Ssh", "ssh host cat @", ValuePlace::Script},
                      WordsCase{"BlankInWord", "rec \"Kopie von @\"", ValuePlace::Proven},
                      WordsCase{"BlankInWordOfInterpreterArgument", "python3 tool.py --titel \"Kopie von @\"",
                                ValuePlace::Proven},
                      WordsCase{"CodeWithBlanks", "python3 -c \"print @\"", ValuePlace::Script},
                      WordsCase{"ClusteredCodeOption", "perl -lne \"print @\"", ValuePlace::Script},
                      WordsCase{"SedScript", "sed \"s/x/@/\" datei", ValuePlace::Script},
                      WordsCase{"CommandForMultiplexer", "tmux new-session -d \"rec @\"", ValuePlace::Script},
                      WordsCase{"ScriptArgumentComputed", "sh -c 'echo $(($1))' sh @", ValuePlace::Arithmetic},
                      WordsCase{"ArithmeticInScript", "bash -c 'echo $((@))'", ValuePlace::Arithmetic},
                      WordsCase{"ArithmeticInOtherScript", "timeout 5 sudo bash -c 'echo $((@))'",
                                ValuePlace::Arithmetic}),
    [](const ::testing::TestParamInfo<WordsCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv::test
