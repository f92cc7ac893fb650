#include "tasks/mail/MailSettingsFile.h"

#include "foundation/MessageBoxes.h"
#include "foundation/SystemHelpers.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/state/ErrorReport.h"
#include "platform/FileIo.h"

namespace kv {

void OptMailLoadClick(RunState& app) {
  FileDialogRequest req;
  req.initialDir = GetAppDataDir();
  req.filter = kMailSettingsFilter;
  req.fileName = "*.KVCM";
  std::vector<std::string> files;
  if (!app.Dialogs().ChooseOpenFiles(req, files) || files.empty()) return;
  const std::string& name = files.front();
  if (!FileExists(name)) {
    FehlerOK(app, "#001 Datei " + name + " wurde nicht gefunden");
    return;
  }
  if (Status s = LoadMailSettings(app.Session.Model(), name); !s)
    FehlerOK(app, "#002 Datei " + name + " konnte nicht geöffnet werden");
}

void OptMailSaveClick(RunState& app) {
  FileDialogRequest req;
  req.initialDir = GetAppDataDir();
  req.filter = kMailSettingsFilter;
  req.fileName = "Mail-Einstellungen";
  std::string name;
  if (!app.Dialogs().ChooseSaveFile(req, name) || name.empty()) return;
  if (FileExists(name) && !AskYesNo("Datei " + name + " überschreiben?")) return;
  if (Status s = SaveMailSettings(app.Session.Model(), name); !s)
    FehlerOK(app, "Datei " + name + " konnte nicht gesichert werden!");
}

}  // namespace kv
