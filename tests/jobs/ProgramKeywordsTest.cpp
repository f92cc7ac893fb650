// The catalogue of program keywords against the variable menu that inserts them, and
// the one way every reader finds a keyword in a text.
#include "jobs/options/ProgramKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/window/VariableMenu.h"

namespace kv {
namespace {

using W = ProgramKeyword;

// Compares the whole spelling, case included, unlike MentionsKeyword. The result points into the
// catalogue itself, or is nullptr when no row has this text.
const ProgramKeywordRow* RowSpelled(std::string_view text) {
  for (const ProgramKeywordRow& row : kProgramKeywords)
    if (row.text == text) return &row;
  return nullptr;
}

// Walks the tree depth first. A node with children is only descended into and never collected
// itself; headings and nameless entries are dropped. The collected pointers refer to the nodes
// passed in, so these must outlive the list.
void Leaves(const std::vector<VariableMenuNode>& nodes, std::vector<const VariableMenuNode*>& out) {
  for (const VariableMenuNode& n : nodes) {
    if (!n.children.empty())
      Leaves(n.children, out);
    else if (!n.heading && !n.name.empty())
      out.push_back(&n);
  }
}

// The pointers are used after this returns, so VariableMenuTree() has to hand out a tree that
// lives on, not a temporary.
std::vector<const VariableMenuNode*> AllLeaves() {
  std::vector<const VariableMenuNode*> out;
  Leaves(VariableMenuTree(), out);
  return out;
}

// Tests a node before its subtree, so the first match in menu order wins. A leaf with the same
// caption is passed over, because only an entry with children counts as a submenu.
const VariableMenuNode* Submenu(const std::vector<VariableMenuNode>& nodes, std::string_view caption) {
  for (const VariableMenuNode& n : nodes) {
    if (n.caption == caption && !n.children.empty()) return &n;
    if (const VariableMenuNode* inner = Submenu(n.children, caption)) return inner;
  }
  return nullptr;
}

// The commands of "Funktionen nur in Extern" are its own items (the useful parameters
// are a submenu of their own).
TEST(ProgramKeywordMenuTest, EveryCommandEntryIsAMenuKeyword) {
  const VariableMenuNode* commands = Submenu(VariableMenuTree(), "Funktionen nur in Extern");
  ASSERT_NE(commands, nullptr);
  for (const VariableMenuNode& item : commands->children) {
    // Only direct items are checked: nested submenus are skipped rather than descended into, and a
    // nameless entry has nothing to look up.
    if (!item.children.empty() || item.name.empty()) continue;
    SCOPED_TRACE(item.caption);
    const ProgramKeywordRow* row = RowSpelled(item.name);
    ASSERT_NE(row, nullptr) << item.name << " is no program keyword";
    EXPECT_EQ(row->menu, MenuUse::Command);
    EXPECT_EQ(item.hint, item.name);
    // The caption must begin with the keyword but may go on with further text.
    EXPECT_EQ(item.caption.substr(0, row->text.size()), row->text);
  }
}

// An item anywhere in the menu that menu_var1 takes for a command names its keyword
// exactly, or is a parameter template that starts with "xPar ".
TEST(ProgramKeywordMenuTest, AnItemNamingAKeywordNamesItExactly) {
  // The trailing blank is part of the test: a longer word that merely begins with the keyword is
  // no template, while the bare keyword passes as an exact name.
  const std::string parameterTemplate = std::string(KeywordText(W::XPar)) + " ";
  for (const VariableMenuNode* item : AllLeaves()) {
    for (const ProgramKeywordRow& row : kProgramKeywords) {
      // MentionsKeyword also finds a keyword inside longer text and in other case, so a misspelled
      // or decorated item name gets past this line and fails below.
      if (row.menu != MenuUse::Command || !MentionsKeyword(row.id, item->name)) continue;
      SCOPED_TRACE(item->caption);
      const bool exact = RowSpelled(item->name) != nullptr;
      const bool isTemplate = item->name.rfind(parameterTemplate, 0) == 0;
      EXPECT_TRUE(exact || isTemplate) << item->name;
    }
  }
}

TEST(ProgramKeywordMenuTest, EveryMenuKeywordIsInTheMenu) {
  const std::vector<const VariableMenuNode*> leaves = AllLeaves();
  for (const ProgramKeywordRow& row : kProgramKeywords) {
    if (row.menu != MenuUse::Command) continue;
    // An item counts when its name is the keyword alone or the keyword followed by a blank, so
    // parameter templates satisfy this too.
    bool found = false;
    for (const VariableMenuNode* item : leaves)
      found = found || item->name == row.text || item->name.rfind(std::string(row.text) + " ", 0) == 0;
    EXPECT_TRUE(found) << row.text << " is in no menu item";
  }
}

// Keywords the menu does not offer are none of its items' names either.
TEST(ProgramKeywordMenuTest, KeywordsOutsideTheMenuAreNoItems) {
  for (const ProgramKeywordRow& row : kProgramKeywords) {
    if (row.menu == MenuUse::Command) continue;
    // Only an identical name fails here; a name that merely contains such a keyword passes.
    for (const VariableMenuNode* item : AllLeaves()) EXPECT_NE(item->name, row.text) << item->caption;
  }
}

// One row becomes one test. GoogleTest appends name to the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct MentionCase {
  const char* name;
  ProgramKeyword keyword;
  const char* text;
  bool mentioned;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MentionCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const MentionCase& c, std::ostream* os) { *os << c.name; }

class KeywordMention : public ::testing::TestWithParam<MentionCase> {};

TEST_P(KeywordMention, AnywhereInAnyCase) {
  EXPECT_EQ(MentionsKeyword(GetParam().keyword, GetParam().text), GetParam().mentioned);
}

// There are no word boundaries: "httpd" mentions Http. The keyword must be there in full, though,
// so "xServ" does not mention XService.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordMention,
    ::testing::Values(MentionCase{"AsWritten", W::XBat, "xBat", true}, MentionCase{"UpperCase", W::XBat, "XBAT", true},
                      MentionCase{"InsideAPath", W::X7zip, "/opt/tools/x7zip.sh", true},
                      MentionCase{"HttpInsideAWord", W::Http, "/usr/sbin/httpd", true},
                      MentionCase{"ParametersWithRunDaten", W::RunDaten, "/q RUN=Daten /x", true},
                      MentionCase{"RepIsNotRen", W::XRen, "xRep", false},
                      MentionCase{"UmlautNeighbours", W::XDaten, "Prüfe xdaten für Grüße", true},
                      MentionCase{"Empty", W::XHtml, "", false},
                      MentionCase{"PartOfTheKeywordOnly", W::XService, "xServ", false}),
    [](const ::testing::TestParamInfo<MentionCase>& i) { return i.param.name; });

}  // namespace
}  // namespace kv
