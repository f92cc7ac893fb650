#include "tasks/programs/BuiltinCommands.h"

#include "foundation/TextUtils.h"
#include "jobs/options/ProgramKeywords.h"

namespace kv {

namespace {

// "xren" renames files only in the per-file steps of the engine; as a program line it
// does nothing and is no success.
BuiltinResult NoRename(BuiltinCall&) { return {}; }

}  // namespace

const std::vector<BuiltinCommand>& BuiltinCommands() {
  using W = ProgramKeyword;
  static const std::vector<BuiltinCommand> table = {
      {KeywordText(W::Http), ExternHttp},         {KeywordText(W::XRen), NoRename},
      {KeywordText(W::XFrei), ExternXFrei},       {KeywordText(W::XMap), ExternXMap},
      {KeywordText(W::XRep), ExternXRep},         {KeywordText(W::XDub), ExternXDub},
      {KeywordText(W::XService), ExternXService}, {KeywordText(W::XSepa), ExternXSepa},
  };
  return table;
}

const BuiltinCommand* FindBuiltin(std::string_view program) {
  for (const BuiltinCommand& c : BuiltinCommands())
    if (ContainsText(c.keyword, program, false)) return &c;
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
