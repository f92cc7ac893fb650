#pragma once
// Where the program keeps its own files: its settings (the program INI and CFG), its
// logs and the per-user data folder.
//
// A program that runs from a folder this user may write (a build tree, a portable copy)
// keeps its INI, CFG and logs beside itself, as it always did. An installed program
// (its folder is not writable, or it lies in an install tree: "<prefix>/bin" beside
// "<prefix>/lib/karveno") writes nothing beside itself: it reads its settings from the
// system-wide defaults in "/etc/karveno/" and the user's own in
// "$XDG_CONFIG_HOME/karveno/" (the user's win, key by key), and writes to the latter;
// its logs go below "$XDG_STATE_HOME/karveno".
#include <string>

#include "platform/IniFile.h"

namespace kv {

// The folder name below the XDG folders.
inline constexpr const char* kProgramFolderName = "karveno";
// The system-wide defaults of an installed program.
inline constexpr const char* kSystemConfigDir = "/etc/karveno";

enum class SettingsPlace { BesideProgram, UserConfig };

// Where this process keeps its INI, CFG and logs (see above).
SettingsPlace ProgramSettingsPlace();
// "$XDG_CONFIG_HOME/karveno" (default "~/.config/karveno"), without trailing "/".
std::string UserConfigDir();
// "$XDG_STATE_HOME/karveno" (default "~/.local/state/karveno"), without trailing "/".
std::string UserStateDir();

// The program's settings file with the extension (".INI", ".CFG"): beside the program,
// or "<UserConfigDir>/<base name><ext>" for an installed program. This is the file
// that is written.
std::string ProgramSettingsFile(const std::string& ext);
// The system-wide defaults of the same file ("/etc/karveno/<base name><ext>") for an
// installed program; empty beside the program.
std::string SystemSettingsFile(const std::string& ext);
// The settings as the program reads them: the system-wide defaults, then the user's
// file over them; its file name is ProgramSettingsFile(ext). Unreadable files read
// as empty.
IniFile LoadProgramSettings(const std::string& ext);

// The folder below which the program's own logs go when no "/log=" names one: the
// program folder beside the program, else UserStateDir().
std::string ProgramLogFolder();

// The per-user data folder (job file, bank code file, drives): "$XDG_DATA_HOME/karveno"
// (a renamed program "<base name>" keeps "$XDG_DATA_HOME/karveno/<base name>"). Where
// only the folder of earlier versions exists ("$XDG_DATA_HOME/Brodalwick/<base name>"),
// that folder is used, so that its files are found.
std::string PerUserDataDir();
// The folder of earlier versions; for the look-up above and for tests.
std::string LegacyPerUserDataDir();

// Tests: the system-wide folder instead of "/etc/karveno" (empty: the real one).
void SetSystemConfigDirForTesting(const std::string& dir);

}  // namespace kv
