#pragma once
// The option string Optionen: the switches of the environment variable "karveno", then
// those of the command line, as a list of switches with their values
// (jobs/state/OptionList.h).
//
// On this platform paths begin with "/", so a "/" starts a switch only at the start of
// an argument (or of a blank-separated word of the environment variable) that is not
// a path. An argument is one switch with its whole value: its commas, slashes and
// blanks stay in the value, no value or path ever matches a switch (a target
// "/srv/start/stop" starts and stops nothing), and every value keeps the bytes it was
// given.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/state/OptionList.h"

namespace kv {

// An argument is a switch when it begins with "/" and either is a switch the program
// knows (with its value, "-" or "_") or is no path: a path has a second "/" before any
// "=" or names an existing file or folder.
bool IsSwitchArgument(std::string_view arg, const std::function<bool(const std::string&)>& pathExists);
bool IsSwitchArgument(std::string_view arg);
// The first two arguments are source and target (the two-argument form): neither is
// exactly a switch of the table (with or without its value, "-" or "_"), so a path
// there needs no second "/" and need not exist ("karveno ~/daten /sicherung /kx /run").
// A first argument ending in ".kvc" followed by a word that is a switch by the rule
// above is a job file, not a source.
bool InSourceAndTargetPlaces(std::string_view first, std::string_view second,
                             const std::function<bool(const std::string&)>& pathExists);

struct CommandLineInput {
  std::string environment;        // the value of "karveno" (empty when unset)
  std::vector<std::string> args;  // the arguments after the program
  std::string currentDir;         // absolute
  // A new temporary job file name for the two-argument form.
  std::function<std::string()> newTempJobFile;
  // Defaults: the file system (tests stand in).
  std::function<bool(const std::string&)> pathExists;
  std::function<bool(const std::string&)> dirExists;
};

struct JoinedCommandLine {
  OptionList options;             // the environment's switches, then the command line's
  bool twoArgumentForm = false;  // source and target given as the first two arguments
  bool tempJobFile = false;      // "/INI=" names a temporary job file made for this start
  bool nulTarget = false;        // the target is "NUL"
  // A path argument that has no place (neither source and target nor the job file):
  // the start ends with this text instead of gluing it to a switch's value.
  std::string error;
};

// The environment's switches followed by the command line's (steps 3 and 4 of the
// start): a job file as first argument becomes "/INI=" + its absolute path; source and
// target as the first two arguments become "/Q=", "/F=", "/Z=" and "/INI=" with a
// temporary job file; switch arguments are appended as they are. Two paths after the
// switch "/INI=" are source and target as in the two-argument form (with that job file);
// any other path argument sets error.
JoinedCommandLine JoinCommandLine(const CommandLineInput& in);

// The value of "/htmlurl=" in the command line's switch arguments (up to the first
// blank); empty when absent or empty.
std::string HtmlUrlArgument(const std::vector<std::string>& args);
// The option list without the switches "/htmlurl=" + value (any case); an empty value
// removes nothing.
OptionList RemoveHtmlUrl(const OptionList& options, std::string_view value);

// The command line asks for the tray start ("/tray" in a switch argument).
bool TrayRequested(const std::vector<std::string>& args);

// The value of a switch in the option string (SwitchValueText).
std::string OptionValue(std::string_view switchText, const OptionList& options);

// The option string as it may be traced, logged or shown: the values of password
// switches replaced by "***".
std::string OptionsForDisplay(const OptionList& options);
// One argument or switch as it may be shown: the value of a password switch, and the
// password of an address "smb://user:password@host/...", replaced by "***".
std::string MaskedArgument(std::string_view argument);
// The program's arguments (the program first) as ps and /proc/PID/cmdline may show
// them: MaskedArgument, each no longer than the argument itself (a password shorter
// than "***" gets as many "*" as it has bytes).
std::vector<std::string> ArgumentsAsShown(const std::vector<std::string>& arguments);
// The values of password switches in any text replaced by "***"; a value ends at one
// of the terminators or at the end of the text.
std::string MaskPasswordSwitches(std::string_view text, std::string_view terminators);

}  // namespace kv
