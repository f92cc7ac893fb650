// The process command line, kept for the routines that read it (Linux hands it to
// main() only).
#include <vector>

#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {

namespace {

std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}

std::string Join(std::size_t from) {
  std::string out;
  const auto& a = Args();
  for (std::size_t i = from; i < a.size(); ++i) {
    if (!out.empty() || i > from) out.push_back(' ');
    const bool quote = a[i].empty() || a[i].find_first_of(" \t") != std::string::npos;
    out += quote ? "\"" + a[i] + "\"" : a[i];
  }
  return out;
}

}  // namespace

void SetCommandLineArgs(int argc, const char* const* argv) {
  std::vector<std::string> a;
  for (int i = 0; i < argc && argv; ++i) a.emplace_back(argv[i] ? argv[i] : "");
  SetCommandLineArgs(std::move(a));
}

void SetCommandLineArgs(std::vector<std::string> args) { Args() = std::move(args); }

const std::vector<std::string>& CommandLineArgs() { return Args(); }

std::string CommandLineText() { return Join(0); }

std::string CommandLineParams() { return Join(1); }

std::string CmdLineSwitchValue(const std::string& switchText) {
  const std::string sw = Trim(switchText);
  if (sw.empty()) return {};
  const auto& a = Args();
  for (std::size_t i = 1; i < a.size(); ++i)
    if (AnsiStartsText(sw, a[i])) return a[i].substr(sw.size());
  return {};
}

// A switch's value is the whole rest of its argument, commas and "/" included: "/" is
// the path separator here and a comma a byte of the name. The folder is placed as every
// folder the user names (a share at its mount, a drive letter at its folder, a
// relative one below the current folder).
std::string CmdLineFolderValue(const std::string& switchText) {
  const std::string value = Trim(CmdLineSwitchValue(switchText));
  if (value.empty()) return {};
  const UserFolder folder = ResolveUserFolder(value);
  return folder.ok() && DirectoryExists(folder.path()) ? folder.path() : std::string();
}

}  // namespace kv
