/*
 * Turns a chosen menu name and a target code into a list of requested insertions, and computes the
 * text and caret an edit has after one. The table maps a code to its control and to the kind of
 * insertion, which tells the caller which of the insert functions applies. menu_var1 only
 * describes the insertions, and the insert functions return a new state and leave the one passed
 * in unchanged, so applying the result is up to the caller.
 */
#include "jobs/window/VariableMenu.h"

#include <algorithm>

#include "foundation/TextUtils.h"
#include "jobs/options/ProgramKeywords.h"
#include "platform/Text.h"

namespace kv {
namespace {

using K = VarInsertKind;

// Built on the first call and constant afterwards, so references to it stay valid. The codes are
// unique and ascending, and the groups below refer to them by number, so renumbering a row means
// changing kGroups and the 20 to 25 range in menu_var1 too.
const std::vector<VariableTarget>& Table() {
  static const std::vector<VariableTarget> table = {
      {1, "SuchPfad", K::Path},        {2, "ZielPfad", K::Path},         {3, "ArchivPfad", K::Path},
      {4, "VersionPfad", K::Path},     {5, "LogPfad", K::Path},          {6, "XPAV", K::Plain},
      {7, "XPAN", K::Plain},           {8, "APAV", K::Plain},            {9, "APAN", K::Plain},
      {10, "SuchDatei", K::Plain},     {11, "FilterDatei", K::Plain},    {12, "LogDatei", K::Plain},
      {13, "LogBetreff", K::Plain},    {14, "XPLV", K::Plain},           {15, "XPLN", K::Plain},
      {16, "APLV", K::Plain},          {17, "APLN", K::Plain},           {18, "APVDPP", K::Plain},
      {19, "APVDPL", K::Plain},        {20, "XPRV", K::Path},            {21, "XPRN", K::Path},
      {22, "APRV", K::Path},           {23, "APRN", K::Path},            {24, "APVDPR", K::Path},
      {25, "APNDPR", K::Path},         {26, "XMAD", K::Path},            {28, "APNDPP", K::Plain},
      {29, "APNDPL", K::Plain},        {32, "ArchivPfad2", K::Path},     {33, "XMVN", K::Plain},
      {34, "AuftragInfo", K::Memo},    {35, "XMAD1", K::Path},           {36, "XMAD2", K::Path},
      {37, "XMAD3", K::Path},          {38, "sqlExpFolder", K::Path},    {39, "sqlExpFile", K::Path},
      {40, "htmlExpFolder", K::Path},  {41, "htmlExpFile", K::Path},     {42, "sqlStatement", K::SynEdit},
      {43, "sqlImpFolder", K::Path},   {44, "sqlimpFile", K::Path},      {45, "XMAD4", K::Path},
      {46, "XMAD5", K::Path},          {47, "sqlScriptFolder", K::Path}, {48, "sqlScriptFile", K::Path},
      {49, "xEditText", K::SynEdit},   {50, "xInfo1", K::Path},          {51, "xInfo2", K::Path},
      {52, "xInfo3", K::Path},         {53, "xInfo4", K::Path},          {54, "xInfo5", K::Path},
      {55, "SqlTableName", K::Path},   {56, "sqlExpReportName", K::Path}, {57, "EditJob", K::Plain},
      {58, "htmlPar", K::Plain},       {59, "ProgDashboardProxy", K::Plain},
  };
  return table;
}

// The six groups of the external programs: program, parameter and protocol edit codes.
struct ProgramGroup {
  int program, parameter, protocol;
};
constexpr ProgramGroup kGroups[] = {{20, 6, 14}, {21, 7, 15}, {22, 8, 16}, {23, 9, 17}, {24, 18, 19}, {25, 28, 29}};

// No code occurs in two groups, so the first match is the only one; null means the code belongs to
// no external program.
const ProgramGroup* GroupOf(int code) {
  for (const ProgramGroup& g : kGroups)
    if (code == g.program || code == g.parameter || code == g.protocol) return &g;
  return nullptr;
}

// An item that names a program keyword meant for the menu goes to a program or
// parameter edit, not in as a placeholder.
bool NamesMenuCommand(std::string_view name) {
  for (const ProgramKeywordRow& row : kProgramKeywords)
    if (row.menu == MenuUse::Command && MentionsKeyword(row.id, name)) return true;
  return false;
}

// A caret beyond the end would make insert or substr throw, so it is pulled back to the end of the
// text.
size_t Clamp(size_t pos, const std::string& text) { return std::min(pos, text.size()); }

// Runs of the separator reduced to one, except a pair at the very start.
std::string ReduceSeparators(std::string_view text, char sep, bool keepLeadingPair) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The check looks at what was already written, so a run of any length shrinks to one. With the
    // pair kept, the second separator passes because out then holds one character, and a third is
    // dropped.
    if (text[i] == sep && !out.empty() && out.back() == sep && !(keepLeadingPair && out.size() == 1)) continue;
    out += text[i];
  }
  return out;
}

}  // namespace

const std::vector<VariableTarget>& VariableTargets() { return Table(); }

VariableTarget VariableTargetOf(int code) {
  for (const VariableTarget& t : Table())
    if (t.code == code) return t;
  // An unknown code comes back with kind None, which menu_var1 takes as nothing to insert.
  return {code, "", K::None};
}

int VariableCodeOf(std::string_view control) {
  for (const VariableTarget& t : Table())
    if (control == t.control) return t.code;
  return 0;
}

std::vector<VariableInsertion> menu_var1(std::string_view name, int code) {
  // Names that contain one of these markers go in as they stand; others are wrapped, so "abc"
  // becomes "%abc%". Commands further down use the bare name instead of this text.
  std::string text = ContainsAnyText({"xi[", "xf[", "xm(", "xl{", "x_sl(", "x_sr(", "x_sm(", "\\\\?\\", "m_command"},
                                     name, false)
                         ? std::string(name)
                         : "%" + std::string(name) + "%";
  const bool command = NamesMenuCommand(name);
  if (!command) {
    const VariableTarget t = VariableTargetOf(code);
    if (t.kind == K::None) return {};
    return {{t.control, text, t.kind, false}};
  }
  const ProgramGroup* group = GroupOf(code);
  // Codes 20 to 25 are the program edits, and each has a group, so group is not null whenever this
  // is true. The parameter branch below relies on that before the null check.
  const bool programTarget = code >= 20 && code <= 25;
  auto control = [](int c) { return std::string(VariableTargetOf(c).control); };
  using W = ProgramKeyword;
  if (MentionsKeyword(W::XPar, name)) {
    // A parameter template needs a program edit as the target.
    if (!programTarget) return {};
    // The keyword itself is cut out and the trimmed rest becomes the parameter text, meant only
    // for an empty edit so that existing parameters survive.
    return {{control(group->parameter), Trim(ReplaceEachText(name, KeywordText(W::XPar), "", false)), K::Plain, true}};
  }
  if (!group) return {};
  // The command goes to the program edit even when the code names the parameter or protocol edit
  // of the group: code 14 leads to group {20, 6, 14} and so to XPRV. Plain is used although the
  // table lists that edit as Path, so no separator is added.
  std::vector<VariableInsertion> out{{control(group->program), std::string(name), K::Plain, false}};
  if (programTarget) {
    if (MentionsKeyword(W::XRep, name))
      out.push_back({control(group->parameter), "c:\\temp\\*.txt alt neu /a /i /b", K::Plain, true});
    else if (MentionsKeyword(W::XDub, name))
      out.push_back({control(group->parameter), "c:\\temp\\*.txt /i /b", K::Plain, true});
  }
  return out;
}

EditState InsertTextAtCaret(const EditState& edit, std::string_view text) {
  EditState out = edit;
  const size_t at = Clamp(edit.selStart, edit.text);
  // With "abcdef", a selection of 2 from position 1 and the text "X", the result is "aXbcdef" with
  // the caret at 2.
  out.text.insert(at, text);
  out.selStart = at + text.size();
  out.selLength = 0;
  return out;
}

bool IsAbsoluteExpansion(std::string_view e) {
  return (e.size() > 1 && e[1] == ':') || e.substr(0, 2) == "\\\\" || e.substr(0, 1) == "/";
}

EditState InsertVarAtCaret(const EditState& edit, std::string_view text, std::string_view expansion) {
  if (IsAbsoluteExpansion(expansion) || IsBlank(edit.text)) return {std::string(text), text.size(), 0};
  // Text without any separator, or with both kinds, gets "/".
  const char sep =
      (edit.text.find('\\') != std::string::npos && edit.text.find('/') == std::string::npos) ? '\\' : '/';
  const size_t at = Clamp(edit.selStart, edit.text);
  // Tested on the text before the insertion, so that the leading pair of a network path survives
  // the reduction.
  const bool network = edit.text.size() > 1 && edit.text[0] == sep && edit.text[1] == sep;
  const std::string front = edit.text.substr(0, at) + sep + std::string(text);
  // The front is reduced on its own to find the caret. Reduction runs from left to right, so this
  // is also the start of the reduced whole: "C:\a\" with the caret at 5 and "%x%" gives "C:\a\%x%"
  // and caret 8.
  const std::string reducedFront = ReduceSeparators(front, sep, network);
  EditState out;
  out.text = ReduceSeparators(front + edit.text.substr(at), sep, network);
  out.selStart = std::min(reducedFront.size(), out.text.size());
  return out;
}

EditState InsertBehindSelection(const EditState& edit, std::string_view text) {
  EditState out = edit;
  // Same input as for InsertTextAtCaret, "abcdef" with 2 selected from position 1, gives "abcXdef"
  // and caret 4 here.
  const size_t at = Clamp(edit.selStart + edit.selLength, edit.text);
  out.text.insert(at, text);
  out.selStart = at + text.size();
  out.selLength = 0;
  return out;
}

const VariableMenuNode* FindVariableMenuItem(std::string_view caption) {
  struct Walk {
    static const VariableMenuNode* In(const std::vector<VariableMenuNode>& nodes, std::string_view c) {
      for (const VariableMenuNode& n : nodes) {
        // A node with children is never a hit itself, only searched, so a submenu sharing an
        // item's caption does not hide that item. The comparison is exact, including case.
        if (n.children.empty() && n.caption == c) return &n;
        if (const VariableMenuNode* hit = In(n.children, c)) return hit;
      }
      return nullptr;
    }
  };
  return Walk::In(VariableMenuTree(), caption);
}

}  // namespace kv
