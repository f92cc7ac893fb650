#pragma once
// What the command line asks for as a script sees it: whether the start runs without
// a window, and which switches the program does not know.
#include <string>
#include <string_view>
#include <vector>

#include "jobs/state/OptionList.h"
#include "jobs/state/RunState.h"

namespace kv {

// A switch that makes the program do its work and end, or work on without a window:
// "/run", "/start", "/stop", "/time", "/down", "/mailing", "/halt" (substring test, as
// the run switches themselves are found).
bool RunSwitchGiven(const OptionList& options);

// A switch that runs the active jobs at start: "/run", "/start" or "/down".
bool JobRunAsked(const OptionList& options);

// A start that needs no window: without a display every start with a run switch; with
// one a start that ends by itself ("/run", "/down" or "/stop", none of them turned into
// the automatic mode by "/time"). Such a start runs on the window-less host.
bool RunsWithoutWindow(const OptionList& options, bool noDisplay);

// The normalised option string of the environment variable "karveno" and the
// arguments, before anything is read or created (the temporary job file of the
// two-argument form is neither named nor made).
OptionList StartOptions(const std::string& environment, const std::vector<std::string>& args);

// The switches of the normalised option string that the program does not know, as
// written (values with their "/"). They are ignored; the caller warns.
std::vector<std::string> UnknownSwitches(const OptionList& options);

// The warning for an unknown switch. Switches are found by substring, so an unknown
// switch that begins with a known one acts as that one ("/runx" as "/run", "/Kopie" as
// the preset "/K"); the warning says so, else that the switch is ignored.
std::string UnknownSwitchNotice(std::string_view unknown);

// Why a start without a display and without such a switch ends at once.
std::string NoWindowReport();

// One line for standard error: "karveno: " + the text with its line breaks as blanks.
std::string NoticeLine(std::string_view text);

// The line a command-line run ends with on standard output: the counts and where the
// full protocol is.
// The window groups the figures by thousands ("10.000 kopiert") as in its other fields;
// the line of a command-line run keeps plain digits for the scripts that read it.
enum class Figures { Plain, Grouped };
std::string RunSummaryLine(const RunState::RunSummary& r, Figures figures = Figures::Plain);

}  // namespace kv
