#include "jobs/cmdline/CommandLineChecks.h"

#include <unistd.h>

#include <climits>

#include "foundation/NumberFormat.h"
#include "jobs/cmdline/OptionString.h"
#include "jobs/cmdline/Switches.h"
#include "platform/Text.h"

namespace kv {

namespace {

constexpr std::string_view kRunSwitches[] = {"/run", "/start", "/stop", "/time", "/down", "/mailing", "/halt"};

std::string CurrentDir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool RunSwitchGiven(const OptionList& options) {
  for (std::string_view s : kRunSwitches)
    if (SwitchOccurs(s, options)) return true;
  return false;
}

bool JobRunAsked(const OptionList& options) {
  for (std::string_view s : {"/run", "/start", "/down"})
    if (SwitchOccurs(s, options)) return true;
  return false;
}

bool RunsWithoutWindow(const OptionList& options, bool noDisplay) {
  if (noDisplay) return RunSwitchGiven(options);
  // "/time" keeps the program in the automatic mode ("/time /run" is "/time /start").
  if (SwitchOccurs("/time", options)) return false;
  for (std::string_view s : {"/run", "/down", "/stop"})
    if (SwitchOccurs(s, options)) return true;
  return false;
}

OptionList StartOptions(const std::string& environment, const std::vector<std::string>& args) {
  CommandLineInput in;
  in.environment = environment;
  in.args = args;
  in.currentDir = CurrentDir();
  in.newTempJobFile = [] { return std::string(); };
  return JoinCommandLine(in).options;
}

std::vector<std::string> UnknownSwitches(const OptionList& options) {
  std::vector<std::string> out;
  for (const std::string& s : options.Switches()) {
    const std::string item(TrimBlanks(s));
    if (item.empty()) continue;
    if (item.front() != '/' || !IsKnownSwitchArgument(item)) out.push_back(item);
  }
  return out;
}

std::string UnknownSwitchNotice(std::string_view unknown) {
  std::string_view actsAs;
  auto consider = [&](std::string_view text) {
    if (text.size() > actsAs.size() && SwitchOccurs(text, unknown)) actsAs = text;
  };
  for (const SwitchStep& step : SwitchTable())
    for (const SwitchRow& row : step.rows) consider(row.text);
  for (std::string_view text : FlowSwitchTexts()) consider(text);
  if (actsAs.empty()) return "Unbekannter Schalter wird übergangen: " + std::string(unknown);
  return "Unbekannter Schalter " + std::string(unknown) + " wirkt als " + std::string(actsAs);
}

std::string NoWindowReport() {
  return "Kein Bildschirm (DISPLAY und WAYLAND_DISPLAY sind leer) und kein Lauf verlangt: ohne Fenster arbeitet "
         "das Programm nur mit /run, /start, /stop, /time, /down, /mailing oder /halt (karveno --help).";
}

std::string NoticeLine(std::string_view text) {
  std::string out = "karveno: ";
  // A line break and the indent after it become one blank.
  bool lineBreak = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      lineBreak = true;
      continue;
    }
    if (lineBreak && c == ' ') continue;
    if (lineBreak && out.back() != ' ') out += ' ';
    lineBreak = false;
    out += c;
  }
  return MaskPasswordSwitches(out, " ,");
}

std::string RunSummaryLine(const RunState::RunSummary& r, Figures figures) {
  auto n = [figures](long long v) { return figures == Figures::Grouped ? FormatThousands(v) : std::to_string(v); };
  std::string line;
  if (r.mailing)
    line = "KARVENO: Serienmail " + n(r.sent) + " gesendet, " + n(r.refused) + " Adressen abgelehnt, " +
           n(r.errors) + " Fehler";
  else if (r.dryRun)  // nothing was copied or deleted: the figures are what a run would do
    line = "KARVENO: Probelauf, würde " + n(r.copied) + " kopieren, " + n(r.deleted) + " löschen, " +
           n(r.skipped) + " übersprungen, " + n(r.errors) + " Fehler";
  else
    line = "KARVENO: " + n(r.copied) + " kopiert, " + n(r.skipped) + " übersprungen, " + n(r.deleted) +
           " gelöscht, " + n(r.errors) + " Fehler";
  if (r.halted) line += ", angehalten";
  if (r.mailFailed) line += ", Protokoll-Mail nicht gesendet";
  line += r.protocolFile.empty() ? "; kein Protokoll gespeichert" : "; Protokoll: " + r.protocolFile;
  return line;
}

}  // namespace kv
