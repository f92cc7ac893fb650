// Source file names built to run commands, in every form a program line may take: no
// marker file ever appears, and the program gets the name byte for byte, or, where the
// line may read a value as code, the call is refused with a counted error unless the
// name is inert.
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "foundation/TextUtils.h"
#include "tasks/ProgramTestUtil.h"

namespace kv::test {
namespace {

struct LineForm {
  const char* name;
  const char* program;  // may name the recorder as REC
  const char* params;   // REC: the recorder; the value is the placeholder %qdatei%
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
};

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
    "¶touch PWNED",
};

class HostileNames : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    engine.SetExpander(nullptr);  // the job's own expansion
    ASSERT_TRUE(MoveIntoTemp());
    tmp.MakeDir("src");
    out_ = tmp.Path("out");
    rec_ = Script("rec", "printf '%s\\0' \"$@\" > " + out_);
    Set("AktPfad", tmp.Path("src"));
    Set("ZielPfad", "/ziel;touch PWNED");
  }
  std::string With(const char* text) const { return ReplaceEachText(text, "REC", rec_, true); }

  std::string out_, rec_;
};

TEST_F(HostileNames, NothingRunsAndTheProgramGetsTheName) {
  for (const char* name : kNames) {
    Set("AktDatei", name);
    const std::string value = tmp.Path("src") + "/" + name;
    for (const LineForm& f : kForms) {
      SCOPED_TRACE(std::string(f.name) + " with the name <" + name + ">");
      ::unlink(out_.c_str());
      // The recorder ends at once; the limit is for a machine busy with much else.
      EXPECT_TRUE(Run(With(f.program), With(f.params), 120));
      EXPECT_EQ(ReadText(out_), f.before + value + f.after + std::string(1, '\0'));
      ASSERT_FALSE(FileExists(tmp.Path("PWNED")));
    }
  }
}

// Forms in which a value may be read as code. An inert name still runs and arrives as it
// is; any other is refused.
struct UnprovenForm {
  const char* name;
  const char* program;
  const char* params;  // REC: the recorder
  bool arithmetic;     // only a number passes (the names are used by %qdateiname%)
  bool runs;           // the form may run on every machine (su needs a password)
};

const UnprovenForm kUnproven[] = {
    {"FindExec", "", "find %qdateiordner% -maxdepth 0 -exec sh -c 'REC %qdatei%' \\;", false, true},
    {"NamedFindExec", "find", "%qdateiordner% -maxdepth 0 -exec sh -c 'REC %qdatei%' ;", false, true},
    {"Flock", "", "flock LOCK -c 'REC %qdatei%'", false, true},
    {"NamedFlock", "flock", "LOCK -c 'REC %qdatei%'", false, true},
    {"Taskset", "", "taskset ffffffff sh -c 'REC %qdatei%'", false, true},
    {"NamedTaskset", "taskset", "ffffffff sh -c 'REC %qdatei%'", false, true},
    {"Command", "", "command sh -c 'REC %qdatei%'", false, true},
    {"Exec", "", "exec sh -c 'REC %qdatei%'", false, true},
    {"Script", "", "script -qec 'REC %qdatei%' /dev/null >/dev/null", false, true},
    {"NamedScript", "script", "-qec 'REC %qdatei%' /dev/null", false, true},
    {"Su", "", "su nobody -s /bin/sh -c 'REC %qdatei%'", false, false},
    {"NamedSu", "su", "nobody -s /bin/sh -c 'REC %qdatei%'", false, false},
    {"TimeInBash", "", "bash -c \"time sh -c 'REC %qdatei%' 2>/dev/null\"", false, true},
    {"EnvSplitString", "", "env -S 'sh -c \"REC %qdatei%\"'", false, true},
    {"NamedEnvSplitString", "env", "-S 'sh -c \"REC %qdatei%\"'", false, true},
    {"EnvClearsEnvironment", "", "env -i sh -c 'REC %qdatei%'", false, true},
    {"NamedEnvClearsEnvironment", "env", "-i sh -c 'REC %qdatei%'", false, true},
    {"HereDocument", "", "sh <<EOF\nREC %qdatei%\nEOF", false, true},
    {"HereDocumentOfAFunction", "", "f() { sh; }\nf <<EOF\nREC %qdatei%\nEOF", false, true},
    {"HereDocumentOfAProgramFromAVariable", "", "P=sh\n$P <<EOF\nREC %qdatei%\nEOF", false, true},
    {"HereDocumentOfAnAlias", "", "alias c=sh\nc <<EOF\nREC %qdatei%\nEOF", false, true},
    {"CaseInCommandSubstitution", "", "echo \"$(case x in x) REC %qdatei% ;; esac)\"", false, true},
    {"Arithmetic", "", "REC $((%qdateiname% + 0))", true, true},
    {"ArithmeticInBash", "", "bash -c 'REC $((%qdateiname% + 0))'", true, true},
    {"DoubleBracket", "", "bash -c '[[ %qdateiname% -lt 0 ]] || REC %qdateiname%'", true, true},
    {"ArithmeticCommand", "", "bash -c '(( %qdateiname% < 0 )) || REC %qdateiname%'", true, true},
    {"Let", "bash", "-c 'let \"y = %qdateiname% + 0\"; REC $y'", true, true},
    {"CodeOfOtherInterpreter", "", "python3 -c \"import subprocess; subprocess.run(['REC', '%qdatei%'])\"", false, true},
    {"NamedCodeOfOtherInterpreter", "python3", "-c \"import subprocess; subprocess.run(['REC', '%qdatei%'])\"", false,
     true},
    {"SedScript", "", "printf x | sed \"s|x|%qdatei%|\" | xargs -0 REC", false, true},
    {"QuotedHereDocument", "", "REC \"$(cat <<'EOF'\n%qdatei%\nEOF\n)\"", false, true},
    {"AssignedThenComputed", "bash", "-c 'X=%qdateiname%; REC $((X + 0))'", true, true},
    {"FunctionArgumentComputed", "bash", "-c 'f() { REC $(($1 + 0)); }; f %qdateiname%'", true, true},
    {"CopiedThenComputed", "bash", "-c 'X=%qdateiname%; Y=\"$X\"; REC $((Y + 0))'", true, true},
    {"IndirectName", "bash", "-c 'X=%qdateiname%; REC \"${!X:-$X}\"'", true, true},
    {"ReadThenComputed", "bash", "-c 'read -r X <<< %qdateiname%; REC $((X + 0))'", true, true},
    {"PipedIntoReadThenComputed", "", "echo %qdateiname% | { read -r X; REC $((X + 0)); }", true, true},
};

const char* const kInertNames[] = {"bericht.pdf", "Gr\xC3\xB6\xC3\x9F" "e_M\xC3\xA4rz-2024.txt", "a+b,c:d@e=f", "42"};

bool Inert(const std::string& name) {
  for (const char* n : kInertNames)
    if (name == n) return true;
  return false;
}

TEST_F(HostileNames, UnprovenFormsRunOnlyInertNames) {
  std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  names.insert(names.end(), std::begin(kInertNames), std::end(kInertNames));
  names.push_back("a[$(touch PWNED)]");
  names.push_back("KV_V1");
  for (const std::string& name : names) {
    Set("AktDatei", name);
    for (const UnprovenForm& f : kUnproven) {
      SCOPED_TRACE(std::string(f.name) + " with the name <" + name + ">");
      const bool passes = f.arithmetic ? name == "42" : Inert(name);
      if (passes && !f.runs) continue;
      ::unlink(out_.c_str());
      const long long errors = app.ErrorExtern, all = app.ErrorCountAll;
      app.Log.dxMemoAll.Clear();
      app.Log.dxMemoErr.Clear();
      app.Log.dxMemoExt.Clear();
      const bool ok = Run(With(f.program), With(f.params), 120);
      ASSERT_FALSE(FileExists(tmp.Path("PWNED")));
      if (passes) {
        EXPECT_TRUE(ok);
        const std::string value = f.arithmetic ? name : tmp.Path("src") + "/" + name;
        EXPECT_EQ(ReadText(out_), value + std::string(1, '\0'));
        continue;
      }
      EXPECT_FALSE(ok);
      EXPECT_FALSE(FileExists(out_));
      const std::string placeholder = f.arithmetic ? "%qdateiname%" : "%qdatei%";
      EXPECT_TRUE(AnyHas(app, "Wert von " + placeholder + " nicht eingesetzt: \""));
      EXPECT_TRUE(AnyHas(app, "sh -c '\xE2\x80\xA6 \"$1\"' sh " + placeholder));
      EXPECT_EQ(app.ErrorExtern, errors + 1);
      EXPECT_EQ(app.ErrorCountAll, all + 1);
    }
  }
}

}  // namespace
}  // namespace kv::test
