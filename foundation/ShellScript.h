#pragma once
// A shell's text built from an expanded text whose values are sealed (SealedValues).
// Where the value's place is proven (foundation/ShellPlaces.h), the value does not become
// part of the text: it is handed to the shell as an environment variable of its own
// (KV_V1, KV_V2, ... in the order they first appear), and the text refers to it in the
// form its place needs, following the quoting of the text around:
//   bare, in $(..), in backquotes, in ${..:-..}   "${KV_V1}"
//   in "...", in a here-document                  ${KV_V1}
//   in '...'                                      '"${KV_V1}"'  (the quote closed and reopened)
//   right after a backslash                       a line continuation first, so the
//                                                 backslash takes nothing of the reference
// A quoted script handed to a further shell in the text ("sh -c '...'", "bash -c \"...\"",
// "eval '...'") is followed as a shell text of its own: the reference is the one that
// shell needs, written so the outer shell passes it on unchanged, and the variable
// reaches the inner shell through the environment.
//
// That holds only where the builder follows the text fully (foundation/ShellPlaces.h).
// Everywhere else a value is written into the text as it stands when it fits the place
// (an inert value; in arithmetic a number) and is refused otherwise: a text with a
// refused value must not run.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ShellPlaces.h"

namespace kv {

class SealedValues;

// A value that does not fit the place where it stands.
struct RefusedValue {
  std::size_t index;  // in the seals
  ValuePlace place;   // Script or Arithmetic
};

struct ShellScript {
  std::string text;                                       // the shell's text
  std::vector<std::pair<std::string, std::string>> env;  // KV_Vn and its value
  std::vector<RefusedValue> refused;                      // each value once
  bool computesArguments = false;  // the text computes with its arguments ($(($1)))
};

// `least` is the surest place any value of the text can have: Script for the script of
// a shell whose environment does not reach it (env -i, sudo).
ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals,
                             ValuePlace least = ValuePlace::Proven);

// The argument words of a program started without a shell (the split, sealed words,
// the program first): a plain argument gets its values as they are, the script word of
// a shell is built as a shell's text, and a word some program may read as code gets its
// values only where they fit (as above).
struct ProgramWords {
  std::vector<std::string> args;  // the words after the program
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<RefusedValue> refused;
};
ProgramWords BuildProgramWords(const std::vector<std::string>& words, const SealedValues& seals);

// Where a command line (the program and its words) hands a script to a shell: the index
// of the script word (of "sh -c SCRIPT", also behind the programs that start a further
// program: env, nice, nohup, timeout, sudo, xargs, setsid, stdbuf, ionice, as in "nice
// -n 5 bash -c SCRIPT"); 0 when it starts no shell with a script. The words are the split, sealed
// words; a value is never taken for a program or an option.
std::size_t ShellScriptWord(const std::vector<std::string>& words);
// The same, and whether the shell gets the environment (not after env -i or sudo).
struct ShellScriptCall {
  std::size_t word = 0;
  bool environment = true;
};
ShellScriptCall FindShellScript(const std::vector<std::string>& words);

}  // namespace kv
