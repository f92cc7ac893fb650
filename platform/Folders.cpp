/*
 * Finds the program's own path and the user's folders from /proc, the environment and the password
 * database, with fixed fallbacks. Environment values are read anew on each call and used only if
 * they pass a check, so an empty or unusable one falls through to the next source.
 * UserPrivateTempDir goes further: it creates its folder and has EnsurePrivateDir check owner and
 * mode before naming it.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/FileIo.h"

namespace kv {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink writes no NUL, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return ExecutablePathFromLink(std::string(buf, static_cast<std::size_t>(n)));
}

std::string ExecutablePathFromLink(const std::string& linkText) {
  static constexpr std::string_view kDeleted = " (deleted)";
  if (linkText.size() <= kDeleted.size() ||
      linkText.compare(linkText.size() - kDeleted.size(), kDeleted.size(), kDeleted) != 0)
    return linkText;
  // A file whose name really ends so keeps it.
  struct stat st {};
  if (::lstat(linkText.c_str(), &st) == 0) return linkText;
  // "/opt/app (deleted)" becomes "/opt/app" when nothing exists under the longer name.
  return linkText.substr(0, linkText.size() - kDeleted.size());
}

std::string HomeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string UserDataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return ExcludeTrailingPathDelimiter(x);
  return JoinPath(HomeDir(), ".local/share");
}

std::string UserStateHome() {
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') return ExcludeTrailingPathDelimiter(x);
  return JoinPath(HomeDir(), ".local/state");
}

std::string TempDir() {
  if (const char* t = std::getenv("TMPDIR"); t && *t && DirectoryExists(t))
    return ExcludeTrailingPathDelimiter(t);
  return "/tmp";
}

namespace {

Status EnsurePrivateDir(const std::string& dir) {
  // An existing folder is no error here; the checks below judge it like a new one.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Status::FromErrno(errno, dir);
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR even if
  // it leads to a folder.
  if (::lstat(dir.c_str(), &st) != 0) return Status::FromErrno(errno, dir);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
    return Status::Error(EACCES, "Der private Ordner gehört einem anderen Benutzer oder ist "
                                 "für andere beschreibbar: " + dir);
  return Status::Ok();
}

}  // namespace

Status UserPrivateTempDir(std::string& out) {
  std::string dir;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/' && DirectoryExists(r)) {
    dir = JoinPath(r, "karveno");
  } else {
    dir = JoinPath(TempDir(), "karveno-" + std::to_string(::getuid()));
  }
  Status s = EnsurePrivateDir(dir);
  if (s) out = dir;
  return s;
}

}  // namespace kv
