#pragma once
// The program's own commands named in a program line: a table from keyword to handler
// in the order in which they are looked for. The first keyword that the expanded
// program text contains (without regard to case, anywhere in the text) wins; a text
// that contains none is an outside program.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/options/ProgramKeywords.h"

namespace kv {

class RunContext;

struct BuiltinCall {
  RunContext& run;
  std::string program;     // the program text, expanded (for the lines)
  std::string params;      // the chain member, expanded (for the lines)
  // The chain member as written: a command splits it into its fields and expands each
  // on its own (tasks/programs/BuiltinFields.h).
  std::string rawParams;
  std::string rawProgram;  // the program text as written
  // A halt or a termination signal came after the command started: a command that
  // waits (a download) ends at once. Empty: nothing ends it.
  std::function<bool()> halted;
  // "http": the address the program text names, from the same expansion as `program`
  // (tasks/programs/HttpAddress.h).
  std::string address;
};

struct BuiltinResult {
  bool ok = false;
  // 0, or the failure code of a command whose failure is an error in either form of the
  // line, waiting or not: the answer of "xsepa", the failure of "xmap".
  int code = 0;
  // Ended by the halt or a termination signal: not done, and no error.
  bool halted = false;
};

using BuiltinHandler = std::function<BuiltinResult(BuiltinCall& call)>;

struct BuiltinCommand {
  ProgramKeyword id;
  std::string_view keyword;  // KeywordText(id)
  BuiltinHandler handler;
};

// http, xRen, xFrei, xMap, xRep, xDub, xService, xSepa: every keyword of the kind
// built-in command (jobs/options/ProgramKeywords.h), in the order they are looked for.
const std::vector<BuiltinCommand>& BuiltinCommands();
// The command the program text names; nullptr for an outside program.
const BuiltinCommand* FindBuiltin(std::string_view program);

// The handlers (one file each).
BuiltinResult ExternHttp(BuiltinCall& call);
BuiltinResult ExternXFrei(BuiltinCall& call);
BuiltinResult ExternXMap(BuiltinCall& call);
BuiltinResult ExternXRep(BuiltinCall& call);
BuiltinResult ExternXDub(BuiltinCall& call);
BuiltinResult ExternXService(BuiltinCall& call);
BuiltinResult ExternXSepa(BuiltinCall& call);

// Words of an argument list: split at single blanks; the first empty word (two
// blanks in a row) ends the split and the rest becomes the last word.
std::vector<std::string> SplitArgWords(const std::string& text);

}  // namespace kv
