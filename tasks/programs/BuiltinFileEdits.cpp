// "xrep" (replace texts in files) and "xdub" (remove duplicate lines).
#include "engine/services/RunContext.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/Text.h"
#include "tasks/programs/BuiltinCommands.h"
#include "tasks/programs/BuiltinFields.h"
#include "tasks/programs/ExternLog.h"

namespace kv {

namespace {

const char* const kPilcrow = "\xC2\xB6";

// The letter counts wherever it stands in the text, so "ab" and "/a /b" set the same options.
bool HasOption(const std::string& options, char letter) {
  return ContainsText(std::string(1, letter), options, false);
}

// The fields of a replacement line at the separator, empty fields kept.
std::vector<std::string> Fields(const std::string& line, const std::string& sep) {
  // At ";" the line "*.txt;old;" gives three fields, the last one empty, so an empty replacement
  // still passes the check for three fields in ExternXRep. The separator must not be empty: the
  // search would then find it at start again and again and the loop would not end.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = line.find(sep, start);
    if (p == std::string::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, p - start));
    start = p + sep.size();
  }
}

}  // namespace

// Works through the replacement lines in order. A line or file that fails clears ok but does not
// stop the ones after it, so a false result can still mean that some files were changed. A text
// with nothing but empty lines and comments succeeds.
BuiltinResult ExternXRep(BuiltinCall& c) {
  RunContext& e = c.run;
  const std::string prog = Trim(c.program);
  BuiltinResult r{true, 0};
  // Lines, separator and fields are taken from the text as written; each field is
  // expanded on its own.
  StringList all;
  SplitToLines(c.rawParams, kPilcrow, all);
  std::vector<std::string> lines;
  for (const std::string& l : all) {
    const std::string t = Trim(l);
    if (t.empty() || t.rfind("::", 0) == 0) continue;  // comments
    lines.push_back(l);
  }
  std::string sep = " ";
  // A single line is itself the replacement and is split at blanks. From two lines on, the first
  // one names the separator and is taken out before the count is logged.
  if (lines.size() >= 2) {
    // A separator of one blank has to be written in quotes, because a line of blanks alone was
    // already dropped above.
    sep = lines[0] == "\" \"" ? " " : ExpandField(e, Trim(lines[0]));
    if (sep.empty()) sep = " ";
    lines.erase(lines.begin());
    ExternLogInfo(e, prog, "Anzahl unterschiedlicher Ersetzungen", " = " + std::to_string(lines.size()) + " ");
    ExternLogInfo(e, prog, "Das Trennzeichen in der 1. Zeile", " = {" + sep + "} ");
  }
  for (const std::string& line : lines) {
    std::vector<std::string> used = Fields(line, sep);
    // Trimming comes before the expansion: the blanks the job wrote around a field go, those
    // inside a value stay.
    for (std::string& x : used) x = Trim(x);
    if (used.size() < 3) {
      r.ok = false;
      ExternLogFehlerOK(e, prog, c.params, "Zu wenige Parameter angegeben");
      continue;
    }
    const std::string search = ExpandField(e, used[1]);
    const std::string replacement = ExpandField(e, used[2]);
    std::string options;
    // The fourth to sixth fields are joined, so the options may stand together or apart; later
    // fields are ignored.
    for (std::size_t i = 3; i < used.size() && i < 6; ++i) options += ExpandField(e, used[i]);
    StringList files;
    // The path goes in unexpanded, as FilesOfField must see which wildcards the job wrote.
    if (!FilesOfField(e, used[0], files)) {
      r.ok = false;
      ExternLogFehlerOK(e, prog, c.params, "Datei(en) nicht gefunden");
      continue;
    }
    const int flags = (HasOption(options, 'a') ? rfReplaceAll : 0) | (HasOption(options, 'i') ? rfIgnoreCase : 0);
    for (const std::string& file : files) {
      const Result<int> replaced =
          FileReplaceText(file, HasOption(options, 'b') ? file + ".bak" : "", search, flags, replacement);
      if (replaced) {
        ExternLogInfo(e, prog, file,
                      "verarbeitet : " + std::to_string(*replaced) + " x " + search + " durch " + replacement +
                          " ersetzt.");
      } else {
        ExternLogFehlerOK(e, prog, c.params, replaced.status().text);
        r.ok = false;
      }
    }
  }
  return r;
}

BuiltinResult ExternXDub(BuiltinCall& c) {
  RunContext& e = c.run;
  const std::string prog = Trim(c.program);
  BuiltinResult r{true, 0};
  // The words of the text as written; the path's value is one word whatever it holds.
  const std::vector<std::string> words = SplitArgWords(c.rawParams);
  // Left unexpanded for FilesOfField, which is why the words come from SplitArgWords and not from
  // ExpandedArgWords.
  const std::string path = words.empty() ? std::string() : Trim(words[0]);
  std::string options;
  for (std::size_t i = 1; i < words.size() && i < 4; ++i) options += ExpandField(e, Trim(words[i]));
  StringList files;
  if (path.empty() || !FilesOfField(e, path, files)) {
    ExternLogFehlerOK(e, prog, c.params, "Datei(en) nicht gefunden");
    return {};
  }
  for (const std::string& file : files) {
    StringList removed;
    const Result<int> dropped =
        FileRemoveDuplicateLines(file, HasOption(options, 'b') ? file + ".bak" : "", HasOption(options, 'i'), &removed);
    // As in xrep, a failed file clears ok and the next file still gets its turn.
    if (!dropped) {
      ExternLogFehlerOK(e, prog, c.params, dropped.status().text);
      r.ok = false;
      continue;
    }
    ExternLogInfo(e, prog, file, "verarbeitet : " + std::to_string(removed.Count()) + " Dublette(n) entfernt.");
    if (HasOption(options, 'l'))
      for (const std::string& line : removed) ExternLogInfo(e, prog, line, "");
  }
  return r;
}

}  // namespace kv
