// What a command does with one of its words and with its input, read from its program.
#include "foundation/shell/ShellPrograms.h"

#include <gtest/gtest.h>

#include "foundation/shell/ShellWords.h"

namespace kv::test {
namespace {

using shell::Input;
using shell::Use;

// One row of the table below. Its name becomes the test's name, so names must be unique and hold
// only letters, digits or underscores.
struct ReadingCase {
  const char* name;
  const char* line;  // "@" stands for a computed part
  // Counts from zero after splitting, with the program as word 0. In "perl -e 'print @ARGV' -- @"
  // the quoted program is one word, so the last "@" is word 4.
  std::size_t word;  // the word asked about
  Use use;
  // Belongs to the command as a whole, while the use above belongs to the one word asked about.
  Input input;
};

class CommandReading : public ::testing::TestWithParam<ReadingCase> {};

// The words of the line, each "@" in them a computed part.
std::vector<shell::CommandWord> ReadingWords(const std::vector<std::string>& split) {
  // Takes words that are already split, so the quotes are gone and an "@" that stood inside quotes
  // counts as a computed part too, as in 'print @ARGV'.
  std::vector<shell::CommandWord> out;
  for (const std::string& text : split) {
    // An empty word still gets its entry here, which keeps the positions equal to those in split.
    // The reference is used only until the next emplace_back, which may move the elements.
    shell::CommandWord& w = out.emplace_back();
    for (char c : text) {
      // Literal and computed pieces can mix in one word: "--rsh=@" becomes six plain characters
      // followed by one computed part.
      if (c == '@')
        w.AddComputed();
      else
        w.Add(c);
    }
  }
  return out;
}

// Runs a row through the splitter, the "@" conversion and ReadCommand, then compares one word's
// use and the input of the whole command.
TEST_P(CommandReading, KnowsTheWordAndTheInput) {
  Result<std::vector<std::string>> split = SplitShellWords(GetParam().line);
  // Fatal, because the result is dereferenced on the next line.
  ASSERT_TRUE(split.ok());
  const std::vector<shell::CommandWord> words = ReadingWords(*split);
  // Stops a row with a wrong word number before it is used as an index.
  ASSERT_LT(GetParam().word, words.size());
  const shell::CommandReading r = shell::ReadCommand(words);
  // ReadCommand gives one reading for each word, in the same positions. The index below relies on
  // that.
  ASSERT_EQ(r.words.size(), words.size());
  // Compared as int so that a failure prints plain numbers; the reading's own reason is added to
  // the message.
  EXPECT_EQ(static_cast<int>(r.words[GetParam().word].use), static_cast<int>(GetParam().use))
      << r.words[GetParam().word].why;
  EXPECT_EQ(static_cast<int>(r.input), static_cast<int>(GetParam().input)) << r.inputWhy;
}

// Many rows come in pairs that differ in one detail. "env -u B A=1 sh -c x" leaves x a script,
// while "env -i A=1 sh -c x" makes it code. After "env A=1" the word -i is no option any more, so
// it is data. An option letter counts for the program it belongs to: in "ionice -c 3 sh -c x" the
// first -c takes the class 3, and only word 5, after the second -c, is the script. For a program
// that is not known, "@" alone is data, but after -c or a shell's name it is code.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandReading,
    ::testing::Values(
        // The script of a followed shell, through its options and the wrappers.
        ReadingCase{"Sh", "sh -c 'echo x'", 2, Use::Script, Input::Script},
        ReadingCase{"BashPath", "/bin/bash -c x", 2, Use::Script, Input::Script},
        ReadingCase{"ClusteredOption", "bash -ec x y", 2, Use::Script, Input::Script},
        ReadingCase{"OptionWithValue", "bash -o pipefail -c x", 4, Use::Script, Input::Script},
        ReadingCase{"ScriptArgument", "sh -c x sh @", 4, Use::Argument, Input::Script},
        ReadingCase{"ScriptFile", "sh script.sh -c", 1, Use::Data, Input::Code},
        ReadingCase{"ScriptFromInput", "bash -s @", 2, Use::Data, Input::Code},
        ReadingCase{"EnvKeeps", "env -u B A=1 sh -c x", 6, Use::Script, Input::Script},
        ReadingCase{"EnvEmptied", "env -i A=1 sh -c x", 5, Use::Code, Input::Code},
        ReadingCase{"EnvOptionsEndAtAssignment", "env A=1 -i sh -c x", 2, Use::Data, Input::Code},
        ReadingCase{"Nice", "nice -n 5 dash -c x", 5, Use::Script, Input::Script},
        ReadingCase{"Timeout", "timeout -s KILL 10 sh -c x", 6, Use::Script, Input::Script},
        ReadingCase{"SudoEmpties", "sudo -u root -- bash -c x", 6, Use::Code, Input::Code},
        ReadingCase{"Xargs", "xargs -0 -n 1 sh -c x", 6, Use::Script, Input::Data},
        ReadingCase{"Nested", "nohup setsid stdbuf -oL sh -c x", 6, Use::Script, Input::Script},
        ReadingCase{"IoniceClassIsNoScript", "ionice -c 3 sh -c x", 5, Use::Script, Input::Script},
        // Data programs and their options that take a command.
        ReadingCase{"CopyTakesData", "cp @ /tmp/x", 1, Use::Data, Input::Data},
        ReadingCase{"GrepReadsData", "grep -F -- @ liste.txt", 3, Use::Data, Input::Data},
        ReadingCase{"RsyncShell", "rsync -e @ a b", 2, Use::Code, Input::Data},
        ReadingCase{"RsyncShellJoined", "rsync --rsh=@ a b", 1, Use::Code, Input::Data},
        ReadingCase{"TarCommand", "tar -cf a.tar --to-command=@ x", 3, Use::Code, Input::Data},
        ReadingCase{"FindName", "find . -name @ -print", 3, Use::Data, Input::Data},
        ReadingCase{"FindExecArgument", "find . -exec cp {} @ ';'", 5, Use::Data, Input::Data},
        ReadingCase{"FindExecShell", "find . -exec sh -c @ ';'", 5, Use::Script, Input::Script},
        // Interpreters: their program is code, their arguments data.
        ReadingCase{"PythonCode", "python3 -c @", 2, Use::Code, Input::Code},
        ReadingCase{"PythonArgument", "python3 -c 'import sys' @", 3, Use::Data, Input::Code},
        ReadingCase{"PythonReadsInput", "python3 -", 1, Use::Data, Input::Code},
        ReadingCase{"PerlArgument", "perl -e 'print @ARGV' -- @", 4, Use::Data, Input::Code},
        ReadingCase{"PerlModule", "perl -M@ -e 1", 1, Use::Code, Input::Code},
        ReadingCase{"PerlClusteredCode", "perl -lne @ datei", 2, Use::Code, Input::Code},
        ReadingCase{"PerlIncludeDirectory", "perl -I@ tool.pl", 1, Use::Data, Input::Code},
        ReadingCase{"AwkProgram", "awk @ datei", 1, Use::Code, Input::Data},
        ReadingCase{"AwkFile", "awk '{print}' @", 2, Use::Data, Input::Data},
        ReadingCase{"SedScript", "sed -e @ datei", 2, Use::Code, Input::Data},
        ReadingCase{"SedInPlace", "sed -i s/a/b/ @", 3, Use::Data, Input::Data},
        ReadingCase{"JqArgument", "jq --arg n @ .x", 3, Use::Data, Input::Data},
        ReadingCase{"JqFilter", "jq @", 1, Use::Code, Input::Data},
        // Programs that run their words, and programs named by a value.
        ReadingCase{"Ssh", "ssh host cat @", 3, Use::Code, Input::Code},
        ReadingCase{"ComputedProgram", "@ datei", 1, Use::Code, Input::Code},
        ReadingCase{"ComputedWrapped", "nice @ datei", 2, Use::Code, Input::Code},
        ReadingCase{"WrapperOfOtherProgram", "nice python -c x", 3, Use::Code, Input::Code},
        // Programs not known: data, but not after an option that may take code.
        ReadingCase{"UnknownPlain", "meinprogramm @", 1, Use::Data, Input::Code},
        ReadingCase{"UnknownAfterDashC", "meinprogramm -c @", 2, Use::Code, Input::Code},
        ReadingCase{"UnknownAfterShellName", "meinprogramm bash @", 2, Use::Code, Input::Code},
        // The shell's builtins.
        ReadingCase{"Eval", "eval @", 1, Use::SameShell, Input::Script},
        ReadingCase{"Export", "export A=@", 1, Use::Assignment, Input::Data},
        ReadingCase{"ExportPath", "export PATH=@", 1, Use::Code, Input::Data},
        ReadingCase{"ReadInput", "read -r a", 2, Use::Data, Input::Variables},
        ReadingCase{"EchoTakesData", "echo @", 1, Use::Data, Input::Data},
        ReadingCase{"PrintfFormat", "printf @", 1, Use::Data, Input::Data},
        ReadingCase{"PrintfArgument", "printf '%s\\n' @", 2, Use::Data, Input::Data},
        ReadingCase{"TestOperand", "test -f @", 2, Use::Data, Input::Data},
        ReadingCase{"SourcedFile", "source @", 1, Use::Data, Input::Code}),
    [](const ::testing::TestParamInfo<ReadingCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv::test
