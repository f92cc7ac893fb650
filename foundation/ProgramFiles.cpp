#include "foundation/ProgramFiles.h"

#include <unistd.h>

#include <cstdlib>

#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

namespace kv {

namespace {

std::string& SystemConfigOverride() {
  static std::string dir;
  return dir;
}

std::string SystemConfigDir() {
  return SystemConfigOverride().empty() ? std::string(kSystemConfigDir) : SystemConfigOverride();
}

std::string XdgHome(const char* variable, const char* fallback) {
  if (const char* x = std::getenv(variable); x && *x == '/') return ExcludeTrailingPathDelimiter(x);
  const std::string home = HomeDir();
  return home.empty() ? std::string() : JoinPath(home, fallback);
}

// An install tree puts the program's modules into "<prefix>/lib/karveno" beside
// "<prefix>/bin"; a build tree or a portable copy keeps them beside the program.
bool InInstallTree(const std::string& programDir) {
  const std::string prefix = ExtractFileDir(programDir);
  return !prefix.empty() && DirectoryExists(JoinPath(prefix, "lib/karveno"));
}

// A renamed program keeps a folder of its own below the program's folder.
std::string BelowProgramFolder(const std::string& base) {
  if (base.empty()) return {};
  const std::string base_name = GetExeBaseName();
  if (base_name.empty() || base_name == kProgramFolderName) return JoinPath(base, kProgramFolderName);
  return JoinPath(JoinPath(base, kProgramFolderName), base_name);
}

// Copies every entry of `from` over those of `into`.
void Overlay(IniFile& into, const IniFile& from) {
  for (const IniFile::Section& s : from.Sections())
    for (const IniFile::Entry& e : s.entries) into.WriteString(s.name, e.key, e.value);
}

}  // namespace

SettingsPlace ProgramSettingsPlace() {
  const std::string dir = GetExeDir();
  if (dir.empty() || InInstallTree(dir)) return SettingsPlace::UserConfig;
  return ::access(dir.c_str(), W_OK) == 0 ? SettingsPlace::BesideProgram : SettingsPlace::UserConfig;
}

std::string UserConfigDir() { return BelowProgramFolder(XdgHome("XDG_CONFIG_HOME", ".config")); }

std::string UserStateDir() { return BelowProgramFolder(XdgHome("XDG_STATE_HOME", ".local/state")); }

std::string ProgramSettingsFile(const std::string& ext) {
  if (ProgramSettingsPlace() == SettingsPlace::BesideProgram) return ChangeFileExt(GetExeFileName(), ext);
  const std::string dir = UserConfigDir();
  return dir.empty() ? std::string() : JoinPath(dir, GetExeBaseName() + ext);
}

std::string SystemSettingsFile(const std::string& ext) {
  if (ProgramSettingsPlace() == SettingsPlace::BesideProgram) return {};
  return JoinPath(SystemConfigDir(), GetExeBaseName() + ext);
}

IniFile LoadProgramSettings(const std::string& ext) {
  IniFile merged;
  if (const std::string system = SystemSettingsFile(ext); !system.empty() && FileExists(system)) {
    IniFile defaults(system);
    merged = defaults;
  }
  const std::string own = ProgramSettingsFile(ext);
  IniFile user(own);
  Overlay(merged, user);
  IniFile result(own);
  result.Sections() = merged.Sections();
  return result;
}

std::string ProgramLogFolder() {
  if (ProgramSettingsPlace() == SettingsPlace::BesideProgram) return GetExeDir();
  return UserStateDir();
}

std::string LegacyPerUserDataDir() {
  const std::string base = UserDataHome();
  if (base.empty()) return {};
  return JoinPath(JoinPath(base, kMakerFolderName), GetExeBaseName());
}

std::string PerUserDataDir() {
  const std::string current = BelowProgramFolder(UserDataHome());
  if (current.empty() || DirectoryExists(current)) return current;
  const std::string legacy = LegacyPerUserDataDir();
  return !legacy.empty() && DirectoryExists(legacy) ? legacy : current;
}

void SetSystemConfigDirForTesting(const std::string& dir) { SystemConfigOverride() = dir; }

}  // namespace kv
