#pragma once
// The command-line switches that set options of the current job: the switch table as
// data, its matching and the routines of the ten switch kinds.
//
// Matching is by the beginning of a switch without regard to case: a shorter switch
// also occurs in every longer switch that begins with it ("/XAQU=" also checks XAQ).
// A value is the whole rest of its switch (jobs/state/OptionList.h), so no value or path
// ever matches a switch and a comma in a path stays in it.
#include <string>
#include <string_view>
#include <vector>

#include "jobs/state/AppState.h"
#include "jobs/state/OptionList.h"

namespace kv {

enum class SwitchKind {
  Check,      // flag switch: alone checks, "-" unchecks, "_" grays (when allowed)
  Text,       // the value becomes the button or text edit's text
  Integer,    // the value as a decimal integer becomes the spin edit's value
  Date,       // the value in the short date format becomes the date
  Time,       // the value in the time format becomes the time
  Folder,     // the folder part of the value with its trailing "/" becomes the text
  FileName,   // the file-name part of the value becomes the text
  Prepend,    // trimmed value + " " + the control's text, trimmed, when the value is not blank
  CheckList,  // the value split at ";", each item inserted checked into the folder list
  Preset,     // the option presets of group "/K"
  HtmlUrl,    // the value of "/htmlurl=" becomes the text of htmlUrl
  Reduced,    // "/DAU": the reduced window
};

struct SwitchRow {
  const char* text;     // the switch ("/XFS=")
  const char* control;  // the option it sets; empty for the special steps
  SwitchKind kind;
};

// One step of the table: its rows are tested only when the prefix occurs (no prefix:
// always).
struct SwitchStep {
  const char* prefix;  // nullptr: always tested
  std::vector<SwitchRow> rows;
};

// The switch table in the order of application.
const std::vector<SwitchStep>& SwitchTable();

// Every switch text the program knows besides the table: the run and flow switches,
// the job file, the foundation's switches and the presets.
const std::vector<std::string_view>& FlowSwitchTexts();

// True when the argument is a switch the program knows, written alone, with a value
// after its "=", or followed by "-" or "_" (case-insensitive). "/K" with one more
// letter is a preset.
bool IsKnownSwitchArgument(std::string_view arg);

// The switch occurs in the option string (a switch begins with it, any case).
bool SwitchOccurs(std::string_view switchText, const OptionList& options);
// The value of a value switch: the rest of the first switch that begins with it. Empty
// when the switch is missing or has no value.
std::string SwitchValueText(std::string_view switchText, const OptionList& options);

// The routines of the switch kinds; each does nothing when the switch does not occur.
// A value that cannot be converted leaves the option as it was and reports
// "Format-Fehler im Parameter:" CR CR switch + value through FehlerExit.
void SwitchToCheckBox(std::string_view s, const OptionList& options, Option& box);
void SwitchToTextEdit(std::string_view s, const OptionList& options, Option& edit);
void SwitchToButtonEdit(std::string_view s, const OptionList& options, Option& edit);
void SwitchToSpinEdit(AppState& app, std::string_view s, const OptionList& options, Option& spin);
void SwitchToDate(AppState& app, std::string_view s, const OptionList& options, Option& date);
void SwitchToTime(AppState& app, std::string_view s, const OptionList& options, Option& time);
void SwitchToFolder(std::string_view s, const OptionList& options, Option& edit);
void SwitchToFileName(std::string_view s, const OptionList& options, Option& edit);
void SwitchToText(std::string_view s, const OptionList& options, std::string& variable);
void SwitchToCheckList(std::string_view s, const OptionList& options, CheckList& list);

// Applies the switch table to the current job (first-show step 12). The presets act on
// the session; "/DAU" asks the window for its reduced form.
void ApplySwitchTable(AppState& app, const OptionList& options);

// The switch texts whose values are passwords ("/XAQP=", "/JAQP=", "/htmlpass=", ...).
const std::vector<std::string>& PasswordSwitchTexts();

}  // namespace kv
