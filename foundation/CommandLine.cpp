// The process command line, kept for the routines that read it (Linux hands it to
// main() only).
#include <vector>

#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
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

// A switch's value runs to the end of the argument that holds it; commas are dropped
// (they separated switches), so "/log=/srv/logs," gives "/srv/logs". Unlike the old
// command line, "/" cannot end the value: it is the path separator here.
std::string CmdLineFolderValue(const std::string& switchText) {
  const std::string sw = Trim(switchText);
  if (sw.empty()) return {};
  const std::string key = AnsiLowerCase(sw);
  const auto& a = Args();
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::size_t p = AnsiLowerCase(a[i]).find(key);
    if (p == std::string::npos) continue;
    std::string value;
    for (char c : a[i].substr(p + sw.size()))
      if (c != ',') value.push_back(c);
    value = Trim(value);
    return !value.empty() && DirectoryExists(value) ? value : std::string();
  }
  return {};
}

}  // namespace kv
