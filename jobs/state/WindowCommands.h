#pragma once
// The window's commands that the engine or a task family's step or button calls: the run
// lock, the save and the backup copy of the job file, the job list read again, the page
// rules after an option change, the job name with the run status. The window's state (AppState) answers them; a RunState of its
// own (a family alone) locks nothing and refuses the save and the job list.
#include <string>

#include "platform/Status.h"

namespace kv {

class WindowCommands {
 public:
  virtual ~WindowCommands() = default;
  // The run lock (jobs/state/RunLock.h: DisableControls, EnableControls).
  virtual void LockControls() {}
  virtual void UnlockControls() {}
  // "&Speichern" with its questions (A_SichernExecute).
  virtual Status SaveJobFile() { return Status::Error(-1, "Kein Fenster: der Auftrag wurde nicht gespeichert"); }
  // The backup copy of the job file on disk, silently (Unter2Click); where it went.
  virtual std::string BackupJobFileSilently() { return {}; }
  // The selected job of the job list made current again (JobListeClick).
  virtual Status ReloadJobList() { return Status::Error(-1, "Kein Fenster: die Auftragsliste wurde nicht gelesen"); }
  // The page rules after a change of the options (OptTestChange).
  virtual void OptionsChanged() {}
  // The run-status display changed RunStatusSuffix: the job-name item shows it
  // (EditJobChange).
  virtual void RunStatusChanged() {}
};

}  // namespace kv
