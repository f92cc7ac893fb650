#pragma once
// "Verknüpfung anlegen" (A_LinkExecute): launchers that start the program with the job
// file, and the restart launcher that the close writes for "/restart".
//
// On this platform a shortcut is a freedesktop launcher (".desktop" file, written by
// CreateShellLink) on the desktop or in an autostart folder, and the restart entry is
// one such launcher per job file ("kvc_restart_<name>_<hash>.desktop") instead of the
// lines of a batch file: a launcher that already starts this job file is left as it
// is, one for another job file is never touched.
#include <functional>
#include <string>

#include "jobs/state/AppState.h"

namespace kv {

// The choices of the shortcut dialog.
struct LinkChoices {
  bool desktop = false;         // B1 "auf den Desktop"
  bool userStartup = false;     // B2 "in den Autostartordner des Benutzers"
  bool commonStartup = false;   // B3 "in den Autostartordner aller Benutzer"
  bool applicationMenu = false; // B9 "in das Anwendungsmenü" ($XDG_DATA_HOME/applications)
  bool clipboard = false;       // B7 "in die Zwischenablage"
  bool clipboardStart = false;  // B8 "in die Zwischenablage mit @start "karveno" ..."
  bool timeMode = false;        // B4 "Zeitsteuerung starten"
  bool runNow = false;          // B5 "sofort ausführen"
  bool tray = false;            // B6 "in den Infobereich minimieren"
};

// The markup of the shortcut dialog, as the run-time dialog reads it.
extern const char* const kLinkDialogMarkup;
// What stands before a clipboard line of B8: this platform's way to start a program in
// the background from a shell line.
inline constexpr const char* kBackgroundStartPrefix = "setsid -f ";

// The quoted job file, a blank and " /time ", " /run ", " /tray " as chosen.
std::string LinkArguments(const std::string& jobFile, const LinkChoices& choices);
// The launcher name: "/" + the program's short name + "_" + the job file's base name +
// ".lnk" (CreateShellLink writes it as ".desktop").
std::string LinkFileName(const std::string& jobFile);
// Creates the chosen launchers and clipboard texts; the message text with one block
// per target (the other targets are tried after a failure).
std::string CreateLinks(const LinkChoices& choices, const std::string& jobFile,
                        const std::function<bool(const std::string&)>& setClipboard);

// The A_Link Tag the close uses for the option string: 0 without "/restart" (any case);
// else 3 for "/restart=common", 2 for "startup", 1 for "desktop" or anything else.
int RestartLinkTag(const OptionList& optionen);
// The restart launcher of a job file in a folder.
std::string RestartLauncherPath(const std::string& folder, const std::string& jobFile);

enum class RestartOutcome { Added, Replaced, Unchanged, NoFolder, Failed };
// A_LinkExecute with Tag 1 (desktop), 2 (the user's autostart folder) or 3 (the
// system's autostart folder): the launcher that restarts this job file with the
// command line's arguments from the second on. NoFolder: the folder cannot be told
// (the caller shows the shortcut dialog instead). A failure is traced ("### Err ")
// and reported through FehlerOK.
RestartOutcome WriteRestartLauncher(AppState& app, int tag);

}  // namespace kv
