#include "jobs/cmdline/OptionString.h"

#include "foundation/SecretSwitches.h"
#include "foundation/TextUtils.h"
#include "jobs/cmdline/Switches.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A switch keeps its leading "/"; nothing after it (its name, its value) starts another.
OptionText SwitchOf(std::string_view arg) {
  OptionText out("/");
  out.AddValue(arg.substr(1));
  return out;
}

// A switch that takes a value, and the value.
OptionText SwitchWith(std::string_view switchText, std::string_view value) {
  OptionText out(switchText);
  out.AddValue(value);
  return out;
}

std::string AbsoluteIfRelative(const std::string& path, const std::string& cwd) {
  if (!path.empty() && path.front() == '/') return path;
  return ExpandFileName(JoinPath(cwd, path));
}

struct Source {
  std::string folder;
  std::string mask;
};

Source SplitSource(const std::string& arg, const CommandLineInput& in) {
  const std::string cwd = in.currentDir;
  const std::string absolute = AbsoluteIfRelative(arg, cwd);
  if (in.dirExists(absolute)) return {absolute, "*"};
  // A name that exists nowhere and holds no wildcard is a missing source folder, not a
  // mask in its parent: the job reports the missing source instead of walking the
  // parent (which holds the target more often than not).
  const std::string last = absolute.substr(absolute.rfind('/') + 1);
  if (!last.empty() && last.find_first_of("*?") == std::string::npos && !in.pathExists(absolute))
    return {absolute, "*"};
  std::string withFolder = arg.find('/') == std::string::npos ? JoinPath(cwd, arg) : arg;
  const std::size_t slash = withFolder.rfind('/');
  std::string folder = withFolder.substr(0, slash + 1);
  std::string mask = withFolder.substr(slash + 1);
  if (folder.front() != '/') folder = IncludeTrailingPathDelimiter(ExpandFileName(JoinPath(cwd, folder)));
  if (mask.empty() || mask == "." || mask == "..") mask = "*";
  return {folder, mask};
}

// The environment variable's words: a word that is a switch keeps its "/". Blanks
// between words that are not switches stay (a value may hold blanks); the blanks
// before a switch only separate it, as the shell separates arguments, so that a
// path value does not end in a blank.
OptionText EnvironmentText(const std::string& env, const CommandLineInput& in) {
  OptionText out;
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
    const bool isSwitch = IsSwitchArgument(word, in.pathExists);
    if (!isSwitch) out.AddSwitches(pendingBlanks);
    pendingBlanks.clear();
    if (isSwitch) out += SwitchOf(word);
    else out.AddValue(word);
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
  out.text = EnvironmentText(in.environment, in);
  if (args.empty()) return out;
  auto isSwitch = [&](const std::string& a) { return IsSwitchArgument(a, in.pathExists); };
  auto sourceAndTarget = [&](const std::string& source, const std::string& targetArg) {
    const Source src = SplitSource(source, in);
    out.text += SwitchWith("/Q=", src.folder);
    out.text += SwitchWith("/F=", src.mask);
    std::string target = targetArg;
    out.nulTarget = AnsiSameText(target, "NUL");
    if (!out.nulTarget) target = AbsoluteIfRelative(target, in.currentDir);
    out.text += SwitchWith("/Z=", target);
    out.twoArgumentForm = true;
  };
  std::size_t next = 0;
  if (args.size() >= 2 && InSourceAndTargetPlaces(args[0], args[1], in.pathExists)) {
    sourceAndTarget(args[0], args[1]);
    out.text += SwitchWith("/INI=", in.newTempJobFile ? in.newTempJobFile() : std::string());
    out.tempJobFile = true;
    next = 2;
  } else if (!isSwitch(args[0])) {
    out.text += SwitchWith("/INI=", AbsoluteIfRelative(args[0], in.currentDir));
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
      out.text.AddSwitches("-");
      continue;
    }
    if (!isSwitch(args[i])) {
      paths.push_back(args[i]);
      continue;
    }
    iniSwitch = iniSwitch || (args[i].size() >= 5 && AnsiSameText(std::string_view(args[i]).substr(0, 5), "/INI="));
    out.text += SwitchOf(args[i]);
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

OptionText RemoveHtmlUrl(const OptionText& text, std::string_view value) {
  if (value.empty()) return text;
  return text.ReplacedAll(SwitchWith("/htmlurl=", value), OptionText());
}

OptionText NormaliseOptions(const OptionText& text) {
  OptionText t;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text.Text()[i] != ',') t += text.Part(i, 1);
  t.AddSwitches(",");
  // Blanks and control characters at both ends.
  auto trimmable = [&t](std::size_t i) { return static_cast<unsigned char>(t.Text()[i]) <= 0x20; };
  std::size_t b = 0, e = t.size();
  while (b < e && trimmable(b)) ++b;
  while (e > b && trimmable(e - 1)) --e;
  OptionText out;
  for (std::size_t i = b; i < e; ++i) {
    if (t.Text()[i] == '/' && !t.InValue(i)) out.AddSwitches(", ");
    out += t.Part(i, 1);
  }
  if (!out.empty() && out.Text().front() == ',') out = out.Part(1);
  return out;
}

bool TrayRequested(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (IsSwitchArgument(a) && ContainsText("/tray", a, false)) return true;
  return false;
}

std::string OptionValue(std::string_view switchText, const OptionText& options) {
  return SwitchValueText(switchText, options);
}

std::string MaskPasswordSwitches(std::string_view text, std::string_view terminators) {
  return MaskSwitchValues(text, PasswordSwitchTexts(), terminators);
}

std::string OptionsForDisplay(const OptionText& options) {
  return MaskPasswordSwitches(options.Text(), ",");
}

}  // namespace kv
