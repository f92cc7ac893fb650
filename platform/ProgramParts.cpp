#include "platform/ProgramParts.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/Folders.h"

// The install rules (cmake/Install.cmake) give the parts' folder relative to the
// program's folder; without them (a unit built alone) the usual layout.
#ifndef KV_PARTS_FROM_PROGRAM
#define KV_PARTS_FROM_PROGRAM "../lib/karveno"
#endif

namespace kv {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ProgramPartsDirFor(const std::string& programPath) {
  const std::string own = FolderOf(programPath);
  // Resolved by name only ("/usr/bin/../lib/karveno" is "/usr/lib/karveno"): the
  // program's path is already its real one.
  const std::string installed = (std::filesystem::path(own) / KV_PARTS_FROM_PROGRAM).lexically_normal().string();
  return IsFolder(installed) ? installed : own;
}

std::string ProgramPartsDir() { return ProgramPartsDirFor(ExecutablePath()); }

std::string ProgramPartPath(const std::string& name) { return ProgramPartsDir() + "/" + name; }

}  // namespace kv
