#include "jobs/cmdline/OptionString.h"

#include <algorithm>

#include "foundation/SecretSwitches.h"
#include "foundation/TextUtils.h"
#include "jobs/cmdline/Switches.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A switch that takes a value, and the value.
std::string SwitchWith(std::string_view switchText, std::string_view value) {
  return std::string(switchText) + std::string(value);
}

// A share or a drive letter stays as the user wrote it (the job and its protocol show
// it so; the run finds its place); a relative folder is taken below the current one.
std::string AbsoluteIfRelative(const std::string& path, const std::string& cwd) {
  return IsAbsoluteFolderText(path) ? path : ResolveUserFolder(path, cwd).path();
}

struct Source {
  std::string folder;
  std::string mask;
};

Source SplitSource(const std::string& arg, const CommandLineInput& in) {
  const std::string absolute = AbsoluteIfRelative(arg, in.currentDir);
  // Where the file system has it: a share at its mount, a drive at its folder. One that
  // is not there is taken as a folder; the run reports it.
  const UserFolder local = ResolveUserFolder(absolute);
  if (!local.ok() || in.dirExists(local.path())) return {absolute, "*"};
  // A name that exists nowhere and holds no wildcard is a missing source folder, not a
  // mask in its parent: the job reports the missing source instead of walking the
  // parent (which holds the target more often than not).
  const bool backslashes = NamesShareOrDrive(absolute);
  const std::size_t sep = backslashes ? absolute.find_last_of("/\\") : absolute.rfind('/');
  std::string folder = absolute.substr(0, sep + 1);
  std::string mask = absolute.substr(sep + 1);
  if (!mask.empty() && mask.find_first_of("*?") == std::string::npos && !in.pathExists(local.path()))
    return {absolute, "*"};
  if (mask.empty() || mask == "." || mask == "..") mask = "*";
  return {folder, mask};
}

// The environment variable's words: a word that is a switch begins a switch. A word
// that is none belongs to the value before it, with the blanks between them (a value
// may hold blanks); the blanks before a switch only separate it, as the shell
// separates arguments, so that a path value does not end in a blank.
OptionList EnvironmentSwitches(const std::string& env, const CommandLineInput& in) {
  OptionList out;
  std::string pendingBlanks;
  std::size_t i = 0;
  while (i < env.size()) {
    if (IsBlankChar(env[i])) {
      pendingBlanks += env[i++];
      continue;
    }
    std::size_t end = i;
    while (end < env.size() && !IsBlankChar(env[end])) ++end;
    const std::string word = env.substr(i, end - i);
    if (IsSwitchArgument(word, in.pathExists)) out.Add(word);
    else out.AppendToLast(pendingBlanks + word);
    pendingBlanks.clear();
    i = end;
  }
  return out;
}

}  // namespace

bool IsSwitchArgument(std::string_view arg, const std::function<bool(const std::string&)>& pathExists) {
  if (arg.empty() || arg.front() != '/') return false;
  if (IsKnownSwitchArgument(arg)) return true;
  const std::size_t second = arg.find('/', 1);
  const std::size_t eq = arg.find('=');
  if (second != std::string_view::npos && (eq == std::string_view::npos || second < eq)) return false;
  const std::string path(arg);
  return !(pathExists ? pathExists(path) : PathExists(path));
}

bool IsSwitchArgument(std::string_view arg) { return IsSwitchArgument(arg, nullptr); }

bool InSourceAndTargetPlaces(std::string_view first, std::string_view second,
                             const std::function<bool(const std::string&)>& pathExists) {
  // A job file named first keeps its place: "job.kvc /kopie" is a job file and an
  // unknown switch, not a job file copied into "/kopie".
  const bool jobFile = first.size() > 4 && AnsiSameText(first.substr(first.size() - 4), ".kvc");
  if (jobFile && IsSwitchArgument(second, pathExists)) return false;
  // Source and target may be folders that do not exist yet and lie just below "/" (a
  // new backup folder "/sicherung"): only a switch of the table is a switch here.
  return !first.empty() && !second.empty() && !IsKnownSwitchArgument(first) && !IsKnownSwitchArgument(second);
}

JoinedCommandLine JoinCommandLine(const CommandLineInput& given) {
  CommandLineInput in = given;
  if (!in.pathExists) in.pathExists = [](const std::string& p) { return PathExists(p); };
  if (!in.dirExists) in.dirExists = [](const std::string& p) { return DirectoryExists(p); };
  const std::vector<std::string>& args = in.args;

  JoinedCommandLine out;
  out.options = EnvironmentSwitches(in.environment, in);
  if (args.empty()) return out;
  auto isSwitch = [&](const std::string& a) { return IsSwitchArgument(a, in.pathExists); };
  auto sourceAndTarget = [&](const std::string& source, const std::string& targetArg) {
    const Source src = SplitSource(source, in);
    out.options.Add(SwitchWith("/Q=", src.folder));
    out.options.Add(SwitchWith("/F=", src.mask));
    std::string target = targetArg;
    out.nulTarget = AnsiSameText(target, "NUL");
    if (!out.nulTarget) target = AbsoluteIfRelative(target, in.currentDir);
    out.options.Add(SwitchWith("/Z=", target));
    out.twoArgumentForm = true;
  };
  std::size_t next = 0;
  if (args.size() >= 2 && InSourceAndTargetPlaces(args[0], args[1], in.pathExists)) {
    sourceAndTarget(args[0], args[1]);
    out.options.Add(SwitchWith("/INI=", in.newTempJobFile ? in.newTempJobFile() : std::string()));
    out.tempJobFile = true;
    next = 2;
  } else if (!isSwitch(args[0])) {
    out.options.Add(SwitchWith("/INI=", AbsoluteIfRelative(args[0], in.currentDir)));
    next = 1;
  }
  // Switches go in as they are. A path among them would run into the value before it
  // (the option string has no separator of its own): only a source and a target after a
  // job file given by "/INI=" have a place, as in the two-argument form; any other is
  // an error.
  std::vector<std::string> paths;
  bool iniSwitch = false;
  for (std::size_t i = next; i < args.size(); ++i) {
    // "/XPS" "-" is "/XPS-", which unchecks the box, as when written together.
    if (args[i] == "-" && i > next && isSwitch(args[i - 1]) && args[i - 1].back() != '=') {
      out.options.AppendToLast("-");
      continue;
    }
    if (!isSwitch(args[i])) {
      paths.push_back(args[i]);
      continue;
    }
    iniSwitch = iniSwitch || (args[i].size() >= 5 && AnsiSameText(std::string_view(args[i]).substr(0, 5), "/INI="));
    out.options.Add(args[i]);
  }
  if (paths.size() == 2 && iniSwitch && next == 0) {
    sourceAndTarget(paths[0], paths[1]);
  } else if (!paths.empty()) {
    out.error = "Das Argument " + paths.front() +
                " ist kein Schalter; Quelle und Ziel stehen am Anfang oder als zwei Pfade nach /INI=";
  }
  return out;
}

std::string HtmlUrlArgument(const std::vector<std::string>& args) {
  static constexpr std::string_view kSwitch = "/htmlurl=";
  for (const std::string& a : args) {
    if (a.size() < kSwitch.size() || !AnsiSameText(std::string_view(a).substr(0, kSwitch.size()), kSwitch)) continue;
    std::string value = a.substr(kSwitch.size());
    const std::size_t blank = value.find(' ');
    if (blank != std::string::npos) value.resize(blank);
    return value;
  }
  return {};
}

OptionList RemoveHtmlUrl(const OptionList& options, std::string_view value) {
  if (value.empty()) return options;
  return options.Without(SwitchWith("/htmlurl=", value));
}

bool TrayRequested(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (IsSwitchArgument(a) && ContainsText("/tray", a, false)) return true;
  return false;
}

std::string OptionValue(std::string_view switchText, const OptionList& options) {
  return SwitchValueText(switchText, options);
}

std::string MaskPasswordSwitches(std::string_view text, std::string_view terminators) {
  return MaskSwitchValues(text, PasswordSwitchTexts(), terminators);
}

std::string MaskedArgument(std::string_view argument) {
  std::string out(argument);
  for (const std::string& sw : PasswordSwitchTexts())
    if (out.size() > sw.size() && AnsiStartsText(sw, out)) return out.substr(0, sw.size()) + "***";
  return MaskAddressPasswords(out, "");
}

std::vector<std::string> ArgumentsAsShown(const std::vector<std::string>& arguments) {
  std::vector<std::string> out;
  for (const std::string& a : arguments) {
    std::string shown = MaskedArgument(a);
    const std::size_t stars = shown.find("***");
    if (shown != a && shown.size() > a.size() && stars != std::string::npos)
      shown.erase(stars, std::min<std::size_t>(2, shown.size() - a.size()));
    out.push_back(shown);
  }
  return out;
}

std::string OptionsForDisplay(const OptionList& options) {
  OptionList shown;
  for (const std::string& s : options.Switches()) shown.Add(MaskedArgument(s));
  return shown.Text();
}

}  // namespace kv
