/*
 * Asks for a file name and passes it, with the session's job model, to the functions that read or
 * write the mail settings; what fails is reported through the run.
 */
#include "tasks/mail/MailSettingsFile.h"

#include "engine/services/RunContext.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SystemHelpers.h"
#include "jobs/jobfile/JobFile.h"
#include "platform/FileIo.h"

namespace kv {

void OptMailLoadClick(RunContext& run) {
  FileDialogRequest req;
  req.initialDir = GetAppDataDir();
  req.filter = kMailSettingsFilter;
  req.fileName = "*.KVCM";
  std::vector<std::string> files;
  // A cancelled dialog ends the click silently; of several chosen files only the first is read.
  if (!run.Dialogs().ChooseOpenFiles(req, files) || files.empty()) return;
  const std::string& name = files.front();
  if (!FileExists(name)) {
    (void)run.ReportError("#001 Datei " + name + " wurde nicht gefunden");
    return;
  }
  if (Status s = LoadMailSettings(run.Session().Model(), name); !s)
    (void)run.ReportError("#002 Datei " + name + " konnte nicht geöffnet werden");
}

void OptMailSaveClick(RunContext& run) {
  FileDialogRequest req;
  req.initialDir = GetAppDataDir();
  req.filter = kMailSettingsFilter;
  req.fileName = "Mail-Einstellungen";
  std::string name;
  if (!run.Dialogs().ChooseSaveFile(req, name) || name.empty()) return;
  // The question comes only when the name is taken, and a no leaves the file as it was.
  if (FileExists(name) && !AskYesNo("Datei " + name + " überschreiben?")) return;
  if (Status s = SaveMailSettings(run.Session().Model(), name); !s)
    (void)run.ReportError("Datei " + name + " konnte nicht gesichert werden!");
}

}  // namespace kv
