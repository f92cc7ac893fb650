// Every option name the program's code spells out must be in the catalogue, with a kind
// that has the property the code reads or sets. A misspelt name would otherwise fail
// only when its line runs (the model throws for an unknown name or a wrong kind).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "jobs/options/OptionCatalog.h"
#include "jobs/options/OptionKinds.h"

namespace kv {
namespace {

// The kinds that carry the property each accessor works on; empty: any kind.
const std::map<std::string, std::set<OptionKind>>& AccessorKinds() {
  static const std::map<std::string, std::set<OptionKind>> kinds = [] {
    const std::set<OptionKind> box{OptionKind::CheckBox};
    const std::set<OptionKind> text{OptionKind::TextEdit, OptionKind::ButtonEdit};
    const std::set<OptionKind> number{OptionKind::SpinEdit, OptionKind::JobList};
    return std::map<std::string, std::set<OptionKind>>{
        {"Checked", box},          {"SetChecked", box},
        {"State", box},            {"SetState", box},
        // Every kind reads as text (a number, a date, the checked items).
        {"Text", {}},              {"SetText", text},
        {"Value", number},         {"SetValue", number},
        {"Date", {OptionKind::DateEdit}},      {"SetDate", {OptionKind::DateEdit}},
        {"Time", {OptionKind::TimeEdit}},      {"SetTime", {OptionKind::TimeEdit}},
        {"EditValue", {OptionKind::CheckList}}, {"SetEditValue", {OptionKind::CheckList}},
        {"ItemIndex", {OptionKind::RadioGroup}}, {"SetItemIndex", {OptionKind::RadioGroup}},
        {"Opt", {}},               {"O", {}},
    };
  }();
  return kinds;
}

struct Use {
  std::string accessor;
  std::string name;
  std::string where;  // file:line
};

std::vector<Use> UsesInCode(const std::filesystem::path& root) {
  static const std::regex call(
      R"re((?:^|[^A-Za-z0-9_])(Checked|SetChecked|State|SetState|Text|SetText|Value|SetValue|Date|SetDate|Time|)re"
      R"re(SetTime|EditValue|SetEditValue|ItemIndex|SetItemIndex|Opt|O)\("([A-Za-z_][A-Za-z0-9_]*)")re");
  // An option looked up through its holder: O(app, "Name").
  static const std::regex held(R"re((?:^|[^A-Za-z0-9_])O\([A-Za-z_][A-Za-z0-9_]*, "([A-Za-z_][A-Za-z0-9_]*)")re");
  // A row of option names (engine/ProgramPoints.h): program, parameters, wait seconds,
  // end after the wait, wait.
  static const std::regex row(
      R"re(ProgramLineOptions [A-Za-z0-9_]+\{"([A-Za-z0-9_]+)", "([A-Za-z0-9_]+)", "([A-Za-z0-9_]+)", )re"
      R"re("([A-Za-z0-9_]+)", "([A-Za-z0-9_]+)"\})re");
  static const char* const kRowAccessors[] = {"Text", "Text", "Value", "Checked", "Checked"};
  std::vector<Use> uses;
  for (const char* layer : {"jobs", "engine", "tasks", "app", "controls"}) {
    const auto dir = root / layer;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        // Every match holds a quote: lines without one skip the regexes, which are slow
        // (the more so under the sanitizers).
        if (line.find('"') == std::string::npos) continue;
        const std::string where = std::filesystem::relative(entry.path(), root).string() + ":" + std::to_string(n);
        if (line.find("O(") != std::string::npos)
          for (std::sregex_iterator m(line.begin(), line.end(), held), end; m != end; ++m)
            uses.push_back({"O", (*m)[1], where});
        if (line.find("ProgramLineOptions") != std::string::npos)
          for (std::sregex_iterator m(line.begin(), line.end(), row), end; m != end; ++m)
            for (int i = 0; i < 5; ++i) uses.push_back({kRowAccessors[i], (*m)[i + 1], where});
        // The calls hold an opening bracket and a quote together.
        if (line.find("(\"") == std::string::npos) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), call), end; m != end; ++m) {
          // The page display's labels have names of their own, not options.
          const std::string before = line.substr(0, static_cast<std::size_t>(m->position(1)));
          if (before.ends_with("Pages.") || before.ends_with("pages.")) continue;
          // A setter names its option first and the value after it; with one argument it is
          // an option's own setter, and the text is the value.
          const std::size_t after = static_cast<std::size_t>(m->position(0) + m->length(0));
          if ((*m)[1].str().starts_with("Set") && (after >= line.size() || line[after] != ',')) continue;
          // A name put together ("optSqlImpTyp" + number) is no literal name.
          const std::size_t next = line.find_first_not_of(' ', after);
          if (next != std::string::npos && line[next] == '+') continue;
          uses.push_back({(*m)[1], (*m)[2], where});
        }
      }
    }
  }
  return uses;
}

TEST(OptionNamesInCode, EveryNamedOptionExistsWithAFittingKind) {
  const char* source = std::getenv("KV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::vector<Use> uses = UsesInCode(source);
  ASSERT_FALSE(uses.empty()) << "no option names found under " << source;
  const OptionCatalog& catalogue = OptionCatalog::Instance();
  for (const Use& u : uses) {
    const OptionSpec* entry = catalogue.Find(u.name);
    if (!entry) {
      ADD_FAILURE() << u.where << ": " << u.accessor << "(\"" << u.name << "\") names no option";
      continue;
    }
    const auto& kinds = AccessorKinds().at(u.accessor);
    EXPECT_TRUE(kinds.empty() || kinds.count(entry->kind) > 0)
        << u.where << ": " << u.accessor << "(\"" << u.name << "\") on an option of kind " << static_cast<int>(entry->kind);
  }
}

}  // namespace
}  // namespace kv
