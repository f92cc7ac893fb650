#include "jobs/cmdline/OptionString.h"

#include "foundation/SecretSwitches.h"
#include "foundation/TextUtils.h"
#include "jobs/cmdline/Switches.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A text that came from outside: the marker character cannot occur in it.
std::string Clean(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != kValueSlash) out += c;
  return out;
}

// A switch keeps its leading "/"; every other "/" belongs to its value.
std::string EncodeSwitch(std::string_view arg) { return "/" + EncodeValueSlashes(arg.substr(1)); }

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
std::string EnvironmentText(const std::string& env, const CommandLineInput& in) {
  std::string out;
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
    if (!isSwitch) out += pendingBlanks;
    pendingBlanks.clear();
    out += isSwitch ? EncodeSwitch(word) : EncodeValueSlashes(word);
    i = end;
  }
  return out;
}

}  // namespace

std::string EncodeValueSlashes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '/') c = kValueSlash;
  return out;
}

std::string DecodeValueSlashes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == kValueSlash) c = '/';
  return out;
}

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
  std::vector<std::string> args;
  for (const std::string& a : in.args) args.push_back(Clean(a));

  JoinedCommandLine out;
  out.text = EnvironmentText(Clean(in.environment), in);
  if (args.empty()) return out;
  auto isSwitch = [&](const std::string& a) { return IsSwitchArgument(a, in.pathExists); };
  auto sourceAndTarget = [&](const std::string& source, const std::string& targetArg) {
    const Source src = SplitSource(source, in);
    out.text += "/Q=" + EncodeValueSlashes(src.folder) + "/F=" + EncodeValueSlashes(src.mask);
    std::string target = targetArg;
    out.nulTarget = AnsiSameText(target, "NUL");
    if (!out.nulTarget) target = AbsoluteIfRelative(target, in.currentDir);
    out.text += "/Z=" + EncodeValueSlashes(target);
    out.twoArgumentForm = true;
  };
  std::size_t next = 0;
  if (args.size() >= 2 && InSourceAndTargetPlaces(args[0], args[1], in.pathExists)) {
    sourceAndTarget(args[0], args[1]);
    out.text += "/INI=" + EncodeValueSlashes(in.newTempJobFile ? in.newTempJobFile() : std::string());
    out.tempJobFile = true;
    next = 2;
  } else if (!isSwitch(args[0])) {
    out.text += "/INI=" + EncodeValueSlashes(AbsoluteIfRelative(args[0], in.currentDir));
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
      out.text += "-";
      continue;
    }
    if (!isSwitch(args[i])) {
      paths.push_back(args[i]);
      continue;
    }
    iniSwitch = iniSwitch || (args[i].size() >= 5 && AnsiSameText(std::string_view(args[i]).substr(0, 5), "/INI="));
    out.text += EncodeSwitch(args[i]);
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

std::string RemoveHtmlUrl(std::string_view text, std::string_view value) {
  if (value.empty()) return std::string(text);
  return ReplaceAllText(text, "/htmlurl=" + EncodeValueSlashes(Clean(value)), "", false);
}

std::string NormaliseOptions(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c != ',') t += c;
  t += ',';
  // Blanks and control characters at both ends, but never the marker of a "/".
  auto trimmable = [](char c) { return static_cast<unsigned char>(c) <= 0x20 && c != kValueSlash; };
  std::size_t b = 0, e = t.size();
  while (b < e && trimmable(t[b])) ++b;
  while (e > b && trimmable(t[e - 1])) --e;
  t = t.substr(b, e - b);
  std::string out;
  for (char c : t) {
    if (c == '/') out += ", ";
    out += c;
  }
  if (!out.empty() && out.front() == ',') out.erase(0, 1);
  return out;
}

bool TrayRequested(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (IsSwitchArgument(a) && ContainsText("/tray", a, false)) return true;
  return false;
}

std::string OptionValue(std::string_view switchText, std::string_view options) {
  return SwitchValueText(switchText, options);
}

std::string MaskPasswordSwitches(std::string_view text, std::string_view terminators) {
  return MaskSwitchValues(text, PasswordSwitchTexts(), terminators);
}

std::string OptionsForDisplay(std::string_view options) {
  return MaskPasswordSwitches(DecodeValueSlashes(options), ",");
}

}  // namespace kv
