#pragma once
// What a command does with each of its words and with its standard input, read from the
// program its first word names. A value may stand only where this reading knows that its
// reader takes it as data; everywhere else it counts as code:
//   - a word of a program named by a literal word that is known: the data programs (cp,
//     grep, tar ...) with their options that take a command, the shells the builder
//     follows (their script), the interpreters whose call is read (python, perl, awk,
//     sed, jq ...), the wrappers read through to the program they run (env, nice,
//     timeout, xargs, find -exec ...), the shell's builtins;
//   - a word of a program that is not known: data unless it follows an option that may
//     take code (-c, -e, --eval ...), names a shell or an interpreter among the words
//     before, or carries shell syntax of its own;
//   - a program named by an expansion may be any program: all its words are code;
//   - standard input: data only for a program known to read it as data (or not at all).
// Internal to the shell-line builder (foundation/shell/ShellScript.h).
#include <string>
#include <string_view>
#include <vector>

#include "foundation/shell/CommandWord.h"

namespace kv::shell {

// What a word is to the command that gets it.
enum class Use : unsigned char {
  Data,        // taken as data
  Argument,    // data, an argument of a script the builder follows or of a function ("$1")
  Script,      // the script of a shell that gets this line's environment: followed
  SameShell,   // code for this shell itself (eval's words, trap's action): followed
  Assignment,  // NAME=VALUE (export, local, readonly, declare, env): data that goes into NAME
  Code,        // read as code, or not known to be data
};

// What the command does with its standard input (a here-document, a here-string, a pipe).
enum class Input : unsigned char {
  Data,       // reads it as data, or not at all
  Variables,  // reads it into variables (read, mapfile)
  Script,     // as the script the builder follows does (sh -c '...', eval '...')
  Code,       // may read it as code
};

struct WordUse {
  Use use = Use::Data;
  // A value at the start of the word is taken for an option when it begins with "-"
  // (the program reads options there: "tar -cf x %name%" with a name "--to-command=...").
  bool option = false;
  std::string why;  // for Code: where the word stands, as the protocol says it
};

struct CommandReading {
  std::vector<WordUse> words;  // one per word, the program's first
  Input input = Input::Code;
  std::string inputWhy;
  // The command may change what later command words run (alias, source, hash, enable):
  // from here on the commands are not known.
  bool changesCommands = false;
};

// The words after quote removal, with the parts the shell computes (values, expansions);
// a computed part is never taken for a program or an option.
CommandReading ReadCommand(const std::vector<CommandWord>& words);

// The shells whose text the builder follows: POSIX shells and bash.
bool FollowedShell(std::string_view name);

// A variable the shell or a program reads for its own working (PATH, IFS, PS4,
// BASH_ENV, LD_PRELOAD, PERL5OPT ...): a value assigned to it is code.
bool SelfReadVariable(std::string_view name);

}  // namespace kv::shell
