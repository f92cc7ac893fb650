#include "jobs/lifecycle/ProgramClose.h"

#include <exception>

#include "foundation/FileHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Trace.h"
#include "jobs/jobfile/JobFile.h"
#include "platform/FileIo.h"

namespace kv {

void CloseJobFile(AppState& app) {
  JobSession& s = app.Session;
  try {
    s.RunActive = false;
    // A start that ended before its first show was done still leaves its saves.
    (void)WriteHeldJobFile(s);  // a failed write is reported as the failed save it is
    const std::string file = s.JobFileName();
    // A file that was refused as a job file is not the job file any more: it is never
    // touched here.
    const bool mine = !file.empty() && file != app.RefusedJobFile;
    // The closing is the user's last chance to keep the changes: a save that fails says
    // so (the other saves leave the job marked as changed and "Speichern" enabled). A
    // temporary job file goes right after, so it is not written for that.
    if (s.Opt("SaveKonfig").Checked() && !(mine && app.TempJobFile))
      if (Status st = SaveForm(s, "FormClose"); !st) MsgError(SaveFailureText(s, st));
    // At the exit nobody is left to tell that a temporary or empty job file stayed.
    if (mine && FileExists(file) && (app.TempJobFile || FileSizeOf(file) == 0)) (void)DeleteFileForced(file);
    // A close that came while a run was working returns into that run, which still saves
    // its job: the temporary file must not come back then.
    if (mine && app.TempJobFile) s.ClosedTempJobFile = file;
  } catch (const std::exception& e) {
    DebugTrace(std::string("FormClose : from Tray Error ") + e.what());
  }
}

}  // namespace kv
