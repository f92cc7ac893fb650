// Which word of a command line is a script that a shell reads.
#include "foundation/ShellScript.h"

#include <gtest/gtest.h>

#include "foundation/ShellWords.h"

namespace kv::test {
namespace {

struct ScriptWordCase {
  const char* name;
  const char* line;
  std::size_t script;  // 0: no script for a shell
};

class ScriptWord : public ::testing::TestWithParam<ScriptWordCase> {};

TEST_P(ScriptWord, IsFoundThroughWrappers) {
  Result<std::vector<std::string>> words = SplitShellWords(GetParam().line);
  ASSERT_TRUE(words.ok());
  EXPECT_EQ(ShellScriptWord(*words), GetParam().script);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptWord,
    ::testing::Values(ScriptWordCase{"Sh", "sh -c 'echo x'", 2}, ScriptWordCase{"BashPath", "/bin/bash -c x", 2},
                      ScriptWordCase{"ClusteredOption", "bash -ec x y", 2},
                      ScriptWordCase{"OptionWithValue", "bash -o pipefail -c x", 4},
                      ScriptWordCase{"ScriptFile", "sh script.sh -c", 0}, ScriptWordCase{"NoShell", "echo -c x", 0},
                      ScriptWordCase{"Env", "env -i A=1 -u B sh -c x", 7},
                      ScriptWordCase{"Nice", "nice -n 5 dash -c x", 5},
                      ScriptWordCase{"Timeout", "timeout -s KILL 10 sh -c x", 6},
                      ScriptWordCase{"Sudo", "sudo -u root -- bash -c x", 6},
                      ScriptWordCase{"Xargs", "xargs -0 -n 1 sh -c x", 6},
                      ScriptWordCase{"Nested", "nohup setsid stdbuf -oL sh -c x", 6},
                      ScriptWordCase{"IoniceClassIsNoScript", "ionice -c 3 sh -c x", 5},
                      ScriptWordCase{"WrapperOfOtherProgram", "nice python -c x", 0},
                      ScriptWordCase{"ValueIsNeverTheProgram", "env \x0e" "0\x0f -c x", 0}),
    [](const ::testing::TestParamInfo<ScriptWordCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv::test
