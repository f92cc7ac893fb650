#include "tasks/programs/BuiltinCommands.h"

#include <utility>

#include "jobs/options/ProgramKeywords.h"

namespace kv {

namespace {

// "xren" renames files only in the per-file steps of the engine; as a program line it
// does nothing and is no success.
BuiltinResult NoRename(BuiltinCall&) { return {}; }

}  // namespace

const std::vector<BuiltinCommand>& BuiltinCommands() {
  using W = ProgramKeyword;
  const auto row = [](W id, BuiltinHandler handler) { return BuiltinCommand{id, KeywordText(id), std::move(handler)}; };
  static const std::vector<BuiltinCommand> table = {
      row(W::Http, ExternHttp),         row(W::XRen, NoRename),
      row(W::XFrei, ExternXFrei),       row(W::XMap, ExternXMap),
      row(W::XRep, ExternXRep),         row(W::XDub, ExternXDub),
      row(W::XService, ExternXService), row(W::XSepa, ExternXSepa),
  };
  return table;
}

const BuiltinCommand* FindBuiltin(std::string_view program) {
  for (const BuiltinCommand& c : BuiltinCommands())
    if (MentionsKeyword(c.id, program)) return &c;
  return nullptr;
}

std::vector<std::string> SplitArgWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(' ', start);
    if (end == std::string::npos) {
      words.push_back(text.substr(start));
      return words;
    }
    if (end == start && !words.empty()) {
      // Two blanks: the rest after them is the last word.
      words.push_back(text.substr(end + 1));
      return words;
    }
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace kv
