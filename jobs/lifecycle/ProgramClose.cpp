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
    // The closing is the user's last chance to keep the changes: a save that fails says
    // so (the other saves leave the job marked as changed and "Speichern" enabled).
    if (s.Opt("SaveKonfig").Checked())
      if (Status st = SaveForm(s, "FormClose"); !st) MsgError(SaveFailureText(s, st));
    const std::string file = s.JobFileName();
    // A file that was refused as a job file is not the job file any more: it is never
    // touched here.
    if (!file.empty() && file != app.RefusedJobFile && FileExists(file) &&
        (app.TempJobFile || FileSizeOf(file) == 0))
      DeleteFileForced(file);
  } catch (const std::exception& e) {
    DebugTrace(std::string("FormClose : from Tray Error ") + e.what());
  }
}

}  // namespace kv
