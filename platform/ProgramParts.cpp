#include "platform/ProgramParts.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/Folders.h"

// The install rules (cmake/Install.cmake) give the folders of the parts and of the
// documents relative to the program's folder; without them (a unit built alone) the
// usual layout.
#ifndef KV_PARTS_FROM_PROGRAM
#define KV_PARTS_FROM_PROGRAM "../lib/karveno"
#endif
#ifndef KV_DOCS_FROM_PROGRAM
#define KV_DOCS_FROM_PROGRAM "../share/doc/karveno"
#endif
#ifndef KV_ICON_FROM_PROGRAM
#define KV_ICON_FROM_PROGRAM "../share/icons/hicolor/scalable/apps/karveno.svg"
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

// Resolved by name only ("/usr/bin/../lib/karveno" is "/usr/lib/karveno"): the
// program's path is already its real one.
std::string BesideProgram(const std::string& programPath, const char* relative) {
  return (std::filesystem::path(FolderOf(programPath)) / relative).lexically_normal().string();
}

}  // namespace

std::string ProgramPartsDirFor(const std::string& programPath) {
  const std::string installed = BesideProgram(programPath, KV_PARTS_FROM_PROGRAM);
  return IsFolder(installed) ? installed : FolderOf(programPath);
}

std::string ProgramPartsDir() { return ProgramPartsDirFor(ExecutablePath()); }

std::string ProgramPartPath(const std::string& name) { return ProgramPartsDir() + "/" + name; }

std::string ProgramDocumentsDirFor(const std::string& programPath) {
  // Installed is what the parts' rule calls installed, so both agree on one program.
  if (ProgramPartsDirFor(programPath) == FolderOf(programPath)) return FolderOf(programPath);
  return BesideProgram(programPath, KV_DOCS_FROM_PROGRAM);
}

std::string ProgramDocumentsDir() { return ProgramDocumentsDirFor(ExecutablePath()); }

std::string ProgramDocumentPath(const std::string& name) { return ProgramDocumentsDir() + "/" + name; }

std::string ProgramIconPathFor(const std::string& programPath) {
  if (ProgramPartsDirFor(programPath) == FolderOf(programPath)) return FolderOf(programPath) + "/karveno.svg";
  return BesideProgram(programPath, KV_ICON_FROM_PROGRAM);
}

std::string ProgramIconPath() { return ProgramIconPathFor(ExecutablePath()); }

}  // namespace kv
