/*
 * Builds the texts and launcher files that start the program again with a job file. CreateLinks
 * serves the shortcut dialog: it turns the choices into one argument string and tries each chosen
 * target in turn, collecting a message block for each. WriteRestartLauncher serves the close, with
 * a tag that RestartLinkTag reads from the option string. It finds its own earlier launcher
 * through a file name computed from the job file alone, and recognises it by the description
 * written inside.
 */
#include "app/host/LinkCommands.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "foundation/FileHelpers.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/cmdline/OptionString.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace kv {

// B1, B2, B3, B9, B7 and B8 are targets; B4 to B6 after the L2 label are options. The numbers
// match those noted at the fields of LinkChoices. Umlauts are UTF-8 bytes in hex escapes: such an
// escape takes in every hex digit that follows, so a letter from a to f directly behind one needs
// a split literal.
const char* const kLinkDialogMarkup =
    "<T0>KARVENO Verkn\xC3\xBCpfung anlegen</T0><L0>Ziel(e) f\xC3\xBCr die Verkn\xC3\xBCpfung ausw\xC3\xA4hlen</L0>"
    "<B1>Link</B1><B1:>auf den Desktop</B1:><B2>Link</B2><B2:>in den Autostartordner des Benutzers</B2:>"
    "<B3>Link</B3><B3:>in den Autostartordner aller Benutzer</B3:>"
    "<B9>Link</B9><B9:>in das Anwendungsmen\xC3\xBC</B9:><B7>Link</B7><B7:>in die Zwischenablage</B7:>"
    "<B8>Link</B8><B8:>in die Zwischenablage mit @start \"karveno\" ...</B8:>"
    "<L2>Welche Option(en) sollen eingestellt werden?<B4>Aktion</B4><B4:>Zeitsteuerung starten</B4:>"
    "<B5>Aktion</B5><B5:>sofort ausf\xC3\xBChren</B5:><B6>Aktion</B6><B6:>in den Infobereich minimieren</B6:>";

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string BaseName(const std::string& path) { return ChangeFileExt(ExtractFileName(path), ""); }

std::string ProgramShortName() {
  const std::string name = GetProgShortName();
  return name.empty() ? GetExeBaseName() : name;
}

// The arguments of this process from the second on, joined as the command line joins them.
std::string ParamsFrom2() {
  const std::vector<std::string>& args = CommandLineArgs();
  std::string out;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument needs the quotes too, or it would vanish from the joined line.
    const bool quote = a.empty() || a.find(' ') != std::string::npos;
    out += (out.empty() ? "" : " ") + (quote ? Quoted(a) : a);
  }
  return out;
}

// A name part that any file system takes.
std::string SafeNamePart(const std::string& s) {
  std::string out;
  // Works on bytes, so an umlaut in UTF-8 becomes two underscores and "Fotos 2" becomes "Fotos_2".
  // Different names can therefore end up alike; the hash in RestartLauncherPath keeps their
  // launchers apart.
  for (unsigned char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    out.push_back(ok ? static_cast<char>(c) : '_');
  }
  return out.empty() ? std::string("karveno") : out;
}

// 32-bit FNV-1a; the unsigned product wraps by design. The result must stay the same from run to
// run, because a later close computes the launcher's name anew: another hash would orphan the
// launchers already written.
std::string Fnv1aHex(const std::string& s) {
  std::uint32_t h = 2166136261U;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619U;
  }
  // Eight digits, padded with zeros, and the terminating null.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", h);
  return buf;
}

// The description of a restart launcher names its job file, so that a later close
// finds it again.
std::string RestartDescription(const std::string& jobFile) { return "KARVENO " + jobFile; }

}  // namespace

std::string LinkArguments(const std::string& jobFile, const LinkChoices& c) {
  std::string args;
  if (c.timeMode) args += " /time ";
  if (c.runNow) args += " /run ";
  if (c.tray) args += " /tray ";
  // Each switch brings its own blanks, so time mode and tray give "job"  /time  /tray with double
  // blanks and one at the end.
  return Quoted(jobFile) + " " + args;
}

std::string LinkFileName(const std::string& jobFile) {
  return "/" + ProgramShortName() + "_" + BaseName(jobFile) + ".lnk";
}

std::string CreateLinks(const LinkChoices& c, const std::string& jobFile,
                        const std::function<bool(const std::string&)>& setClipboard) {
  const std::string base = BaseName(jobFile);
  const std::string program = Quoted(GetProgramFile());
  const std::string arguments = LinkArguments(jobFile, c);
  const std::string linkName = LinkFileName(jobFile);
  std::string message;
  auto block = [&](const std::string& text) { message += (message.empty() ? "" : "\n\n") + text; };

  const struct {
    bool chosen;
    std::string folder;
  } targets[] = {{c.desktop, GetDesktopDir()}, {c.userStartup, GetUserStartupDir()}, {c.commonStartup, GetCommonStartupDir()},
                 {c.applicationMenu, GetUserApplicationsDir()}};
  for (const auto& t : targets) {
    if (!t.chosen) continue;
    // linkName starts with the slash, so the folder must not end with one.
    const std::string path = ExcludeTrailingPathDelimiter(t.folder) + linkName;
    // The block says which link failed; the user's message stays as it was, without the reason.
    const bool ok =
        !t.folder.empty() && ForceDirsW(t.folder) && CreateShellLink(program, arguments, path, base).ok();
    block(std::string(ok ? "Link wurde angelegt." : "Link konnte nicht angelegt werden!") + "\n" + base + "\n" +
          program + "\n" + arguments + "\n" + ChangeFileExt(path, ".desktop"));
  }
  const struct {
    bool chosen;
    std::string prefix;
  } clips[] = {{c.clipboard, ""}, {c.clipboardStart, kBackgroundStartPrefix}};
  for (const auto& clip : clips) {
    if (!clip.chosen) continue;
    // Without a clipboard function the target counts as failed and still gets its block.
    const bool ok = setClipboard && setClipboard(clip.prefix + program + " " + arguments);
    block(std::string(ok ? "Link wurde in die Zischenablage kopiert."
                         : "Link konnte nicht in die Zischenablage kopiert werden.") +
          "\n" + base + "\n" + clip.prefix + program + "\n" + arguments);
  }
  return message;
}

int RestartLinkTag(const OptionList& optionen) {
  if (!optionen.Contains("/restart")) return 0;
  // Lower-cased first, so "Common" gives 3 as "common" does; an empty or unknown value falls
  // through to the desktop.
  const std::string where = AnsiLowerCase(OptionValue("/restart=", optionen));
  if (where == "common") return 3;
  if (where == "startup") return 2;
  return 1;
}

std::string RestartLauncherPath(const std::string& folder, const std::string& jobFile) {
  // The hash covers the full path, the readable part only the base name: /a/Fotos.job and
  // /b/Fotos.job get separate launchers.
  return JoinPath(folder, "kvc_restart_" + SafeNamePart(BaseName(jobFile)) + "_" + Fnv1aHex(jobFile) + ".desktop");
}

RestartOutcome WriteRestartLauncher(AppState& app, int tag) {
  const std::string folder = tag == 3 ? GetCommonStartupDir() : tag == 2 ? GetUserStartupDir() : GetDesktopDir();
  if (folder.empty()) return RestartOutcome::NoFolder;
  DebugTraceAlways("### restart");
  const std::string jobFile = app.Session.JobFileName();
  const std::string program = GetProgramFile();
  const std::string params = ParamsFrom2();
  // The job file comes from the session, and only what follows it from the command line.
  const std::string arguments = Quoted(jobFile) + (params.empty() ? "" : " " + params);
  const std::string line = Quoted(program) + " " + arguments;
  // Only for the trace; the launcher itself gets the unmasked arguments.
  const std::string shown = MaskPasswordSwitches(line, " ,\"");
  const std::string path = RestartLauncherPath(folder, jobFile);
  DebugTraceAlways("### " + path);
  try {
    RestartOutcome outcome = RestartOutcome::Added;
    if (FileExists(path)) {
      DebugTraceAlways("### load " + path);
      StringList lines;
      // A file that cannot be read is treated like one with another description: it is replaced.
      if (lines.LoadFromFile(path)) {
        // Only the description is compared, so a launcher for this job file stays even when the
        // switches have changed since.
        for (const std::string& l : lines)
          if (l == "Comment=" + RestartDescription(jobFile)) return RestartOutcome::Unchanged;
      }
      outcome = RestartOutcome::Replaced;
      DebugTraceAlways("### upd " + shown);
    } else {
      DebugTraceAlways("### add " + shown);
    }
    // Failures here and below are thrown so that the one handler masks, traces and reports them.
    if (!ForceDirsW(folder)) throw std::runtime_error("Ordner " + folder + " konnte nicht angelegt werden");
    DebugTraceAlways("### save " + path);
    if (!CreateShellLink(program, arguments, path, RestartDescription(jobFile)).ok())
      throw std::runtime_error("Datei " + path + " konnte nicht gespeichert werden");
    // The launcher carries the command line (switch values included): the owner's only.
    ::chmod(path.c_str(), 0700);
    DebugTraceAlways("### save " + path + "OK");
    return outcome;
  } catch (const std::exception& e) {
    const std::string message = MaskPasswordSwitches(e.what(), " ,\"");
    DebugTraceAlways("### Err " + message);
    FehlerOK(app, message);
    return RestartOutcome::Failed;
  }
}

}  // namespace kv
