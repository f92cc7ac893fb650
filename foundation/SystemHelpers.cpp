/*
 * Answers questions about the program's own path and about the user's folders, name and idle time.
 * The functions for the program's folder, base name and .HTM file build on GetExeFileName, so a
 * path set for tests reaches them all. The user's folders come from XDG settings first and from
 * the home folder otherwise.
 */
#include "foundation/SystemHelpers.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "foundation/ProgramFiles.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace kv {

namespace {

std::string& ProgramPathOverride() {
  static std::string path;
  return path;
}

std::function<int()>& IdleSource() {
  static std::function<int()> source;
  return source;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string ConfigHome() {
  const std::string x = Env("XDG_CONFIG_HOME");
  // The XDG rules call for absolute paths, so a relative value is treated as if the variable were
  // not set.
  if (!x.empty() && x[0] == '/') return x;
  const std::string home = HomeDir();
  return home.empty() ? std::string() : JoinPath(home, ".config");
}

}  // namespace

void SetProgramPathForTesting(const std::string& path) { ProgramPathOverride() = path; }

std::string GetExeFileName() {
  if (!ProgramPathOverride().empty()) return ProgramPathOverride();
  return ExecutablePath();
}

std::string GetProgramFile() { return GetExeFileName(); }

std::string GetExeDir() { return ExtractFileDir(GetExeFileName()); }

std::string GetExeBaseName() { return ChangeFileExt(ExtractFileName(GetExeFileName()), ""); }

std::string ExeBasedFileName(const std::string& suffix) {
  const std::string s = Trim(suffix);
  // For the base name tool, an empty suffix gives tool.INI, "LOG" gives tool.LOG and "_old.txt"
  // gives tool_old.txt.
  if (s.empty()) return GetExeBaseName() + ".INI";
  if (s.find('.') != std::string::npos) return GetExeBaseName() + s;
  return GetExeBaseName() + "." + s;
}

std::string GetIniFileName() { return ProgramSettingsFile(".INI"); }
std::string GetHtmFileName() { return ChangeFileExt(GetExeFileName(), ".HTM"); }
std::string GetCfgFileName() { return ProgramSettingsFile(".CFG"); }

std::string GetAppDataDir() { return PerUserDataDir(); }

std::string GetProgShortName() { return ChangeFileExt(ExtractFileName(ProgVersionFileName), ""); }

std::string GetCommonStartupDir() {
  std::string dirs = Env("XDG_CONFIG_DIRS");
  // Only the first folder of the list counts: "/etc/a:/etc/b" leads to /etc/a/autostart. Without a
  // colon, find returns npos and substr takes the whole text.
  std::string first = dirs.substr(0, dirs.find(':'));
  if (first.empty() || first[0] != '/') first = "/etc/xdg";
  return JoinPath(first, "autostart");
}

std::string GetUserStartupDir() {
  const std::string c = ConfigHome();
  return c.empty() ? std::string() : JoinPath(c, "autostart");
}

// XDG_DESKTOP_DIR of user-dirs.dirs ("$HOME/Desktop" or an absolute path), else ~/Desktop.
std::string GetDesktopDir() {
  const std::string home = HomeDir();
  const std::string c = ConfigHome();
  if (!c.empty()) {
    StringList lines;
    if (lines.LoadFromFile(JoinPath(c, "user-dirs.dirs"))) {
      for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.rfind("XDG_DESKTOP_DIR=", 0) != 0) continue;
        // 16 is the length of "XDG_DESKTOP_DIR=".
        std::string v = line.substr(16);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) {
          if (home.empty()) return {};
          // 5 is the length of "$HOME": with the home folder /home/u, "$HOME/Desktop" becomes
          // /home/u/Desktop.
          v = home + v.substr(5);
        }
        // A value that is still not absolute is passed over; the search goes on with later lines
        // and ends at the fallback below.
        if (!v.empty() && v[0] == '/') return ExcludeTrailingPathDelimiter(v);
      }
    }
  }
  return home.empty() ? std::string() : JoinPath(home, "Desktop");
}

std::string GetUserApplicationsDir() {
  const std::string base = UserDataHome();
  return base.empty() ? std::string() : JoinPath(base, "applications");
}

std::string GetWinUserName() {
  std::string name;
  std::vector<char> buf(16384);
  passwd pw {};
  passwd* res = nullptr;
  // getpwuid_r also returns 0 when the user has no entry and then leaves res null, so both are
  // checked. pw_name points into buf, so the name is copied while buf still exists.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_name)
    name = res->pw_name;
  if (name.empty()) name = Env("USER");
  if (name.empty()) name = Env("LOGNAME");
  if (name.size() > 255) name.resize(255);
  return name;
}

std::string GetWorkgroupName() {
  char buf[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the text even at full
  // length.
  if (::getdomainname(buf, sizeof buf - 1) != 0) return {};
  const std::string d = Trim(buf);
  // Linux reports "(none)" while no domain name has been set.
  return d == "(none)" ? std::string() : d;
}

int IdleSeconds() {
  const auto& src = IdleSource();
  if (!src) return 0;
  // A negative answer from the source is read as no idle time.
  const int s = src();
  return s > 0 ? s : 0;
}

void SetIdleSecondsSource(std::function<int()> source) { IdleSource() = std::move(source); }


}  // namespace kv
