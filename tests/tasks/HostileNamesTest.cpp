// Source file names built to run commands, in every form a program line may take: no
// marker file ever appears, and the program gets the name byte for byte.
#include <unistd.h>

#include <gtest/gtest.h>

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
    ASSERT_EQ(::chdir(tmp.Path("").c_str()), 0);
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

}  // namespace
}  // namespace kv::test
