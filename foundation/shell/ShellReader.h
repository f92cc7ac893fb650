#pragma once
// The reader behind ReadCommand (foundation/shell/ShellPrograms.h): one pass over a command's
// words from its program on. Its parts are one file each: the shell's builtins
// (ShellReaderBuiltins.cpp), the wrappers (ShellReaderWrappers.cpp), the interpreters
// (ShellReaderInterpreters.cpp), the data programs and the programs not known
// (ShellReaderPrograms.cpp). Internal to the shell-line builder.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/shell/ShellPlaces.h"
#include "foundation/shell/ShellPrograms.h"

namespace kv::shell {

class CommandReader {
 public:
  explicit CommandReader(const std::vector<CommandWord>& words);
  CommandReading Take() { return std::move(out_); }

  // Where the program at `at` is named: at the shell's command word (where builtins and
  // keywords are), or handed to another program that starts it.
  enum class Level { Shell, Program };
  // The words at..end are a command of their own; `environment`: the line's environment
  // (its KV_V variables) reaches the program.
  void Command(std::size_t at, std::size_t end, Level level, bool environment);

  // The parts; each answers true where the program is one of its own.
  bool Builtin(std::size_t at, std::size_t end, std::string_view name, bool environment);
  bool Wrapper(std::size_t at, std::size_t end, std::string_view name, bool environment);
  bool Interpreter(std::size_t at, std::size_t end, std::string_view name);
  bool DataProgram(std::size_t at, std::size_t end, std::string_view name);
  void Unknown(std::size_t at, std::size_t end, std::string_view name);
  // The interpreters whose program is a word of their own.
  void Awk(std::size_t at, std::size_t end, std::string_view name);
  void Sed(std::size_t at, std::size_t end, std::string_view name);
  void Jq(std::size_t at, std::size_t end);
  // A shell the builder follows.
  void Shell(std::size_t at, std::size_t end, std::string_view name, bool environment);

  // The words as the parts see them.
  const CommandWord& Word(std::size_t i) const { return words_[i]; }
  bool Computed(std::size_t i) const { return words_[i].Computed(); }
  // The word begins with a computed part.
  bool ComputedFirst(std::size_t i) const { return words_[i].ComputedFirst(); }
  // The literal text before the word's first computed part.
  std::string_view Prefix(std::size_t i) const { return words_[i].Prefix(); }
  // An option word: literal, "-" and at least one more character.
  bool OptionWord(std::size_t i) const;

  void Set(std::size_t i, Use use, std::string why = {});
  void SetOption(std::size_t i) { out_.words[i].option = true; }
  // Every word from..end is code.
  void CodeFrom(std::size_t from, std::size_t end, const std::string& why);
  // The command reads its input so; the least sure of all its programs holds.
  void SetInput(Input input, std::string why = {});
  void ChangesCommands() { out_.changesCommands = true; }

  // NAME=VALUE at i: data for NAME, or code when NAME is read by the shell or a program
  // itself, or is not a literal name.
  void Assignment(std::size_t i);

 private:
  // The wrapper xargs: it reads back what the reader made of the program it starts.
  void Xargs(std::size_t at, std::size_t end, bool environment);

  const std::vector<CommandWord>& words_;
  CommandReading out_;
};

inline bool Starts(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
// The name without a version after it ("python3.11" is python3, "lua5.4" lua).
std::string_view Unversioned(std::string_view name);
// A program that runs the programs or code it is given: a shell, an interpreter, a
// program that runs its words as a command, a wrapper.
bool StartsCode(std::string_view name);
// A name of a variable: letters, digits and "_", not beginning with a digit.
bool VariableName(std::string_view word);

// The texts of the places, as the protocol says where a value stood.
namespace why {
std::string CodeOf(std::string_view program);
std::string RunsWords(std::string_view program);
std::string NoEnvironment(std::string_view via);
std::string UnknownOption(std::string_view program, std::string_view option);
std::string InputOf(std::string_view program);
}  // namespace why

}  // namespace kv::shell
