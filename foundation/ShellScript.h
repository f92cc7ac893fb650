#pragma once
// A shell's text built from an expanded text whose values are sealed (SealedValues).
// A value never becomes part of the text: where its reader is known to take it as data
// (foundation/ShellPrograms.h, foundation/ShellTracker.h) it is handed to the shell as an
// environment variable of its own (KV_V1, KV_V2, ... in the order they first appear), and
// the text refers to it in the form its place needs, following the quoting of the text
// around:
//   bare, in $(..), in backquotes, in ${..:-..}   "${KV_V1}"
//   in "...", in a here-document                  ${KV_V1}
//   in '...'                                      '"${KV_V1}"'  (the quote closed and reopened)
//   right after a backslash                       a line continuation first, so the
//                                                 backslash takes nothing of the reference
// A quoted script handed to a further shell in the text ("sh -c '...'", "bash -c \"...\"")
// or to this one ("eval '...'", a trap's action) is followed as a shell text of its own:
// the reference is the one that shell needs, written so the outer shell passes it on
// unchanged, and the variable reaches the inner shell through the environment.
//
// In arithmetic a value goes in as it stands when it is a number. Everywhere else a
// value is code, whatever it holds, and refused: a text with a refused value must not run.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ShellPlaces.h"

namespace kv {

class SealedValues;

// Why a value may not stand where it stands.
enum class Refusal {
  Code,        // its reader may take it as code
  Arithmetic,  // it is no number and stands in a computation
  Option,      // it begins with "-" where its reader takes an option
};

// A value that may not stand where it stands.
struct RefusedValue {
  std::size_t index;  // in the seals
  Refusal reason;
  std::string where;  // the place, as the protocol says it
};

struct ShellScript {
  std::string text;                                       // the shell's text
  std::vector<std::pair<std::string, std::string>> env;  // KV_Vn and its value
  std::vector<RefusedValue> refused;                      // each value once
  // What the text does with its arguments ($1, $@): Data, a number only, or code.
  ValuePlace arguments = ValuePlace::Data;
  std::string argumentsWhy;
  bool argumentsOption = false;  // an argument begins a word its reader takes for an option
};

ShellScript BuildShellScript(std::string_view sealed, const SealedValues& seals);

// The argument words of a program started without a shell (the split, sealed words,
// the program first): a plain argument gets its values as they are, the script word of
// a shell is built as a shell's text, and a word not known to be data is refused.
struct ProgramWords {
  std::vector<std::string> args;  // the words after the program
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<RefusedValue> refused;
};
ProgramWords BuildProgramWords(const std::vector<std::string>& words, const SealedValues& seals);

}  // namespace kv
