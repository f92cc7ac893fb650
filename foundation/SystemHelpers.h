#pragma once
// Questions about the computer and the program's own files: program paths and folders,
// the process command line, memory figures, the system-information listing and the
// program's version information.
//
// Failures map to fixed values (empty texts, 0); the reason goes to the last-error pair.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/StringList.h"

namespace kv {

// The maker's name (version texts; the per-user data folder of earlier versions).
inline constexpr const char* kMakerFolderName = "Brodalwick";

// ---- The process command line -------------------------------------------------------
// Linux hands the command line to main() only; the program entry stores it here.
void SetCommandLineArgs(int argc, const char* const* argv);
void SetCommandLineArgs(std::vector<std::string> args);
// argv[0] first; empty before SetCommandLineArgs.
const std::vector<std::string>& CommandLineArgs();
// The arguments joined by blanks, one that holds a blank or is empty in double quotes.
std::string CommandLineText();
// The arguments after the program, joined the same way.
std::string CommandLineParams();

// ---- Program files and folders ------------------------------------------------------
// Full path of the program file (two names, one result).
std::string GetExeFileName();
std::string GetProgramFile();
// Folder of the program file, without trailing "/".
std::string GetExeDir();
// Name of the program file without folder and extension.
std::string GetExeBaseName();
// Trimmed suffix empty: base + ".INI"; with a ".": base + suffix; else base + "." + suffix.
std::string ExeBasedFileName(const std::string& suffix);
// The program INI and CFG (foundation/ProgramFiles.h: beside the program, or the user's
// in $XDG_CONFIG_HOME/karveno for an installed program) and the program path with the
// extension replaced by ".HTM".
std::string GetIniFileName();
std::string GetHtmFileName();
std::string GetCfgFileName();
// The per-user program folder (PerUserDataDir: $XDG_DATA_HOME/karveno, or the folder of
// earlier versions where only that exists), without trailing "/".
std::string GetAppDataDir();
// File name part of ProgVersionFileName without extension (empty before
// ProgramVersionInfo ran).
std::string GetProgShortName();
// The value of a switch ("/MaxRunTimeMinutes=") in the command line: the rest of the
// first argument that begins with it (any case), whole; empty when none does. A switch
// inside another argument's value ("/Q=/srv/log=x") is none.
std::string CmdLineSwitchValue(const std::string& switchText);
// The folder a switch ("/log=") names in the command line, placed as every folder the
// user names (platform/JobFolders.h), when it exists; else empty.
std::string CmdLineFolderValue(const std::string& switchText);
// The system-wide and the user's autostart folders and the user's desktop folder (XDG);
// empty when they cannot be told.
std::string GetCommonStartupDir();
std::string GetUserStartupDir();
std::string GetDesktopDir();
// The user's application menu: $XDG_DATA_HOME/applications (else
// ~/.local/share/applications).
std::string GetUserApplicationsDir();
// Name of the user this process runs as (at most 255 characters).
std::string GetWinUserName();
// The computer's NIS/YP domain; empty when none is set.
std::string GetWorkgroupName();
// Whole seconds since the last keyboard or mouse input; 0 when nothing can tell. A
// window layer that knows registers its source.
int IdleSeconds();
void SetIdleSecondsSource(std::function<int()> source);

// Tests stand in for the running program's path; empty means the real one.
void SetProgramPathForTesting(const std::string& path);

// ---- Memory and the system-information listing ---------------------------------------
// Available physical memory (MemAvailable) in MB; the reason when it cannot be read.
Result<std::int64_t> GetMemoryMB();

// Unit flags of FormatBytesUnit; the first that is set decides.
constexpr int fbuKB = 1;
constexpr int fbuMB = 2;
constexpr int fbuGB = 4;
constexpr int fbuTB = 8;
// The count in the unit (powers of 1024) with the decimals and the locale's thousands
// separators, or the plain count with separators; one blank follows.
std::string FormatBytesUnit(int unitFlags, int decimals, std::int64_t count);

// Item flags of MemoryStatusText, appended in this order: load, physical total, free,
// used, swap total, swap free, commit limit, commit free, committed.
constexpr int msLoad = 0x01;           // memory in use, whole percent
constexpr int msTotalPhys = 0x02;
constexpr int msAvailPhys = 0x04;      // MemAvailable
constexpr int msUsedPhys = 0x08;
constexpr int msTotalVirtual = 0x10;   // CommitLimit
constexpr int msAvailVirtual = 0x20;   // CommitLimit - Committed_AS (not below 0)
constexpr int msUsedVirtual = 0x40;    // Committed_AS
constexpr int msTotalPage = 0x80;      // SwapTotal
constexpr int msAvailPage = 0x100;     // SwapFree
// The chosen figures separated by blanks, trimmed; the reason when /proc/meminfo cannot
// be read.
Result<std::string> MemoryStatusText(int items, int unitFlags, int decimals);

// Appends the system-information listing to the list (tempInfo for the no-argument form).
void ShowInfoAll(StringList& list);
void ShowInfoAll();
void ClearTempInfo();

// ---- Version information --------------------------------------------------------------
extern std::string ProgCompanyName;      // "CompanyName"
extern std::string ProgVersionFileName;  // "OriginalFilename"
extern std::string ProgFileVersion;      // "FileVersion"
extern std::string ProgVersionTitle;     // company - file name - version

// The program's version: the project's version number, the one the package carries.
const char* ProgramVersion();

// Appends the version lines to the list (at least 15 lines, fixed positions) and sets the
// version globals. With names false the values stand alone (except Program-FileName and
// Program-StartPar). A null list uses a list of its own.
void ProgramVersionInfo(StringList* list, bool names);

}  // namespace kv
