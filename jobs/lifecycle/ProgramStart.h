#pragma once
// The start of the program before its window is shown (FormNew): the option string
// from the environment variable "karveno" and the command line, the job file, and the
// first job loaded from it.
#include <string>
#include <vector>

#include "jobs/state/AppState.h"
#include "jobs/jobfile/JobFileLadder.h"
#include "platform/IniFile.h"

namespace kv {

struct StartInput {
  std::string environment;        // the value of "karveno"
  std::vector<std::string> args;  // the arguments after the program
  StartFolders folders;
};
// The environment, arguments and folders of this process.
StartInput CurrentStartInput();

struct FormNewResult {
  // No job file could be settled, or an argument has no place: the program ends (exit
  // status 1).
  bool endProgram = false;
  bool twoArgumentForm = false;  // source and target on the command line: page "Auswahl" first
  std::string report;            // the error report when the program ends
};

// Builds app.Optionen, settles the job file and loads its first job. A job file that
// cannot be read as one is reported in the error memo and left untouched: the program
// works on a temporary job file instead (exit status 2 at the end).
FormNewResult FormNew(AppState& app, const StartInput& in);

// The option string from the input, without touching the file system beyond the
// existence tests (steps 3 to 7 of the start; for tests and FormNew).
// A path argument without a place sets argumentError (when given), and so does a start
// that runs jobs ("/run", "/start", "/down") with no job file named, no default job file
// found and no source given ("/Q="): there are no jobs to run.
OptionList BuildOptionString(AppState& app, const StartInput& in, bool& twoArgumentForm,
                              std::string* argumentError = nullptr);

// The built-in address of the self-update when the program's ".CFG" file names none.
inline constexpr const char* kBuiltInUpdateUrl = "";
// The update settings of the program's CFG file (section "karveno": "UpdateUrl",
// "UpdatePublicKey", "CaFile"); without the file or a key the value stays (the update
// address falls back to the built-in one).
void ReadProgramCfg(AppState& app, const std::string& cfgFile);
// The same from settings already read (LoadProgramSettings: the system-wide defaults and
// the user's file of an installed program).
void ReadProgramCfg(AppState& app, const IniFile& cfg);

}  // namespace kv
