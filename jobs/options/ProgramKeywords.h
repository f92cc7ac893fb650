#pragma once
// The keywords a program line of the job is recognised by, as the user writes them in
// the program edit (and as the variable menu inserts them). Every reader looks for a
// keyword the same way: anywhere in its text, in any case (MentionsKeyword). Which text
// is searched and in which order the keywords are tried stays with each reader: the
// built-in commands (tasks/programs/BuiltinCommands), the runner's script and tool
// keywords (tasks/programs/ExternRunner), the routes to a part of the job
// (engine/services/ProgramRoutes) and the variable menu (jobs/window/VariableMenu).
#include <array>
#include <cstddef>
#include <string_view>

namespace kv {

enum class ProgramKeyword {
  Http,
  XRen,
  XFrei,
  XMap,
  XRep,
  XDub,
  XService,
  XSepa,
  XBat,
  X7zip,
  XFmpg,
  XHtml,
  XDaten,
  XBlob,
  RunDaten,
  XPar,
};

enum class KeywordKind {
  BuiltinCommand,   // the program runs it itself instead of an outside program
  ShellScript,      // the parameter is a script the shell runs
  ToolLauncher,     // stands for an outside tool found on PATH
  JobPartRoute,     // the line runs a part of the job (HTML part, data part) or hands it the file
  ParameterMarker,  // a menu item's text meant for the parameter edit
};

// Whether the variable menu treats an item naming the keyword as a command for the
// program edit (menu_var1).
enum class MenuUse { None, Command };

struct ProgramKeywordRow {
  ProgramKeyword id;
  std::string_view text;
  KeywordKind kind;
  MenuUse menu;
};

// The built-in commands stand in the order they are looked for (the first one a program
// text names wins: "http" before "xRep", "xRen" before "xMap", "xService" before "xSepa").
inline constexpr std::array kProgramKeywords = {
    ProgramKeywordRow{ProgramKeyword::Http, "http", KeywordKind::BuiltinCommand, MenuUse::None},
    ProgramKeywordRow{ProgramKeyword::XRen, "xRen", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XFrei, "xFrei", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XMap, "xMap", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XRep, "xRep", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XDub, "xDub", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XService, "xService", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XSepa, "xSepa", KeywordKind::BuiltinCommand, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XBat, "xBat", KeywordKind::ShellScript, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::X7zip, "x7zip", KeywordKind::ToolLauncher, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XFmpg, "xFmpg", KeywordKind::ToolLauncher, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XHtml, "xHtml", KeywordKind::JobPartRoute, MenuUse::Command},
    ProgramKeywordRow{ProgramKeyword::XDaten, "xDaten", KeywordKind::JobPartRoute, MenuUse::None},
    ProgramKeywordRow{ProgramKeyword::XBlob, "xBlob", KeywordKind::JobPartRoute, MenuUse::None},
    // Looked for in the expanded parameters, not in the program.
    ProgramKeywordRow{ProgramKeyword::RunDaten, "run=daten", KeywordKind::JobPartRoute, MenuUse::None},
    ProgramKeywordRow{ProgramKeyword::XPar, "xPar", KeywordKind::ParameterMarker, MenuUse::Command},
};

// The rows stand in the order of the enum, so a keyword's row is found by its number.
constexpr bool RowsInEnumOrder() {
  for (std::size_t i = 0; i < kProgramKeywords.size(); ++i)
    if (static_cast<std::size_t>(kProgramKeywords[i].id) != i) return false;
  return true;
}
static_assert(RowsInEnumOrder(), "kProgramKeywords must list every ProgramKeyword once, in enum order");

constexpr const ProgramKeywordRow& KeywordRow(ProgramKeyword k) { return kProgramKeywords[static_cast<std::size_t>(k)]; }
constexpr std::string_view KeywordText(ProgramKeyword k) { return KeywordRow(k).text; }

// Whether the text names the keyword: anywhere in it, in any case.
bool MentionsKeyword(ProgramKeyword k, std::string_view text);

}  // namespace kv
