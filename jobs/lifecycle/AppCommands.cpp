// AppState's answers to the window commands of the task families: here, in the last room
// of the job side, every command of the job file, the job list and the pages is seen.
#include "jobs/jobfile/JobFileCommands.h"
#include "jobs/jobfile/JobListCommands.h"
#include "jobs/state/AppState.h"
#include "jobs/state/RunLock.h"
#include "jobs/window/PageRules.h"

namespace kv {

void AppCommands::LockControls() { DisableControls(app_); }

void AppCommands::UnlockControls() { EnableControls(app_); }

Status AppCommands::SaveJobFile() { return A_SichernExecute(app_); }

std::string AppCommands::BackupJobFileSilently() {
  const int tag = app_.Unter2Tag;
  app_.Unter2Tag = 1;
  std::string copy = Unter2Click(app_);
  app_.Unter2Tag = tag;
  return copy;
}

Status AppCommands::ReloadJobList() { return JobListeClick(app_); }

void AppCommands::OptionsChanged() { OptTestChange(app_); }

void AppCommands::RunStatusChanged() { EditJobChange(app_); }

}  // namespace kv
