/*
 * Reports errors to the error memo, to the user and into the run state. The three Fehler functions
 * and FortsetzenJa restore the cursor before a box can open and set the hourglass again on their
 * way out. A No to FehlerOK or FortsetzenJa goes through Halt, while error limits and a missing
 * drive only set break flags that the caller must test. The debug-memo functions all pass through
 * DebugMemoLine, which holds their one on/off test.
 */
#include "jobs/state/ErrorReport.h"

#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SilentMode.h"
#include "foundation/Sound.h"
#include "foundation/Trace.h"
#include "jobs/options/JobVariables.h"
#include "jobs/state/ErrorLimits.h"
#include "jobs/state/ExitStatus.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {

namespace {

// A missing option counts as unchecked, so the reporters also work on a session without the full
// option set.
bool OptionChecked(RunState& app, const char* name) {
  const Option* o = app.Session.Find(name);
  return o && o->Checked();
}

void ErrLine(RunState& app, const std::string& line) {
  if (OptionChecked(app, "ErrorLog")) app.Log.dxMemoErr.Add(line);
}

void Halt(RunState& app) {
  // The tag of A_Halt is set here only when no HaltRun callback is installed; with one, the halt
  // is left entirely to it.
  if (app.HaltRun) app.HaltRun();
  else app.A_Halt.Tag = 1;
}

}  // namespace

bool FehlerExit(RunState& app, const std::string& message) {
  CursorRestore();
  ErrLine(app, DateTimeStampText(Now()) + " .FehlerExit " + message);
  // A script or cron job sees the error on standard error, window or not.
  if (app.Notice) app.Notice(message);
  bool answer = true;
  if (OptionChecked(app, "OptFehler")) {
    PlaySound(app, "error");
    answer = AskContinue(message);
    if (!answer) {
      // The status is set before the program is told to end, because FinalExitStatus puts a
      // nonzero ExitCode ahead of all run results. Should TerminateApplication return, the caller
      // still gets false.
      app.ExitCode = Code(ExitStatus::StartFailed);
      app.Host().TerminateApplication();
    }
  }
  CursorHourglassSave();
  return answer;
}

bool FehlerOK(RunState& app, const std::string& message) {
  CursorRestore();
  DebugTrace("FehlerOK " + message);
  // Tested before anything else, so errors that arrive after a halt ask no further question, leave
  // FirstError alone and do not touch the break flags.
  if (app.HaltRequested()) {
    ErrLine(app, DateTimeStampText(Now()) + " Programm wurde angehalten.");
    return false;
  }
  // Only the first nonempty message is kept; later errors of the run do not overwrite it.
  if (app.FirstError.empty()) app.FirstError = message;
  ErrLine(app, "|  " + DateTimeStampText(Now()) + " .FehlerOK " + message + " ( Gesamtanzahl Fehler:" +
                   std::to_string(app.ErrorCountAll) + " )");
  bool answer = true;
  if (OptionChecked(app, "OptFehler")) {
    PlaySound(app, "error");
    answer = AskContinue(message);
    if (!answer) Halt(app);
  }
  // Limits and drives are tested after a No as well. The result of JobDriveGone is dropped because
  // it sets kvnBreak itself. FehlerOK can therefore return true with kvnBreak set: the result
  // carries the answer, not the state of the limits.
  BreakOnErrorLimits(app);
  JobDriveGone(app);
  CursorHourglassSave();
  return answer;
}

bool JobDriveGone(RunState& app) {
  const OptionModel& m = app.Session.Model();
  // Only a job that handles files: not an external-only job, unless the Sync tab's
  // search (which marks the test option's Tag) runs it.
  if (m.Checked("OptExtern") && m.Opt("OptTest").Tag() <= 0) return false;
  struct Folder {
    const char* path;
    const char* enable;
  };
  // A null second entry means the folder is always tested; the others count only while their
  // option is checked.
  static const Folder kFolders[] = {{"SuchPfad", nullptr},
                                    {"ZielPfad", nullptr},
                                    {"ArchivPfad", "OptArchiv"},
                                    {"ArchivPfad2", "OptArchiv2"},
                                    {"VersionPfad", "OptVersion"}};
  for (const Folder& f : kFolders) {
    if (f.enable && !m.Checked(f.enable)) continue;
    // The drive is taken from the expanded path, not from the option's raw text, since the
    // expansion may supply or change the drive part.
    const std::string path = Trim(getkarvenovar(m.Text(f.path), app.Session.RunStartTime, app.Session).text);
    // The comparison is made in upper case, so "nul" is skipped as well; NulTarget skips the
    // target whatever its path says.
    if (std::string(f.path) == "ZielPfad" && (AnsiUpperCase(path) == "NUL" || NulTarget)) continue;
    const std::string drive = DrivePart(path);
    if (drive.empty()) continue;  // no folder given (or a relative one): nothing to test
    if (!DriveExists(drive)) {
      app.kvnBreak = true;
      return true;
    }
  }
  return false;
}

bool FortsetzenJa(RunState& app, const std::string& message) {
  CursorRestore();
  bool answer = true;
  if (!SilentMode) {
    answer = ShowMsgDlg(message + "\r\r\t" + kContinueQuestion, 1, mbYes | mbNo, 0) == 6;  // 6: Yes
    if (!answer) Halt(app);
  }
  CursorHourglassSave();
  return answer;
}

void ClearErrorCounters(RunState& app) {
  app.ErrorCount = 0;
  app.ErrorHtml = 0;
  app.ErrorSql = 0;
  app.ErrorExtern = 0;
  app.ErrorSize = 0;
}

void ErrorCountAllPropertiesChange(RunState& app) {
  DebugMemoLine(app, FileStampText(Now()) + " - " + "Error All: " + std::to_string(app.ErrorCountAll) +
                         " Cnt: " + std::to_string(app.ErrorCount) + " Sql: " + std::to_string(app.ErrorSql) +
                         " Htm: " + std::to_string(app.ErrorHtml) + " Ext: " + std::to_string(app.ErrorExtern));
}

namespace {
bool DebugMemoOn(RunState& app) {
  const Option* modul = app.Session.Find("ProgDashboardModul");
  // If either option is missing the debug memo stays off.
  const Option* typ = app.Session.Find("ProgDashboardTyp");
  return modul && typ && modul->Text() == "debug" && typ->Text() != "debug";
}
}  // namespace

void DebugMemoLine(RunState& app, const std::string& text) {
  if (DebugMemoOn(app)) app.Log.dxMemoSystem.Add(text);
}

void DebugMemoBool(RunState& app, const std::string& text, bool flag) {
  DebugMemoLine(app, text + " : " + (flag ? "Ja" : "Nein"));
}

void DebugMemoValue(RunState& app, const std::string& key, const std::string& value) {
  DebugMemoLine(app, key + " : " + value);
}

void dbg(RunState& app, int number) {
  (void)app;
  if (Debug3) DebugTraceAlways(":dbg: ... " + std::to_string(number));
}

bool FehlerStop(RunState& app, const std::string& message) {
  CursorRestore();
  DebugTrace(message);
  ErrLine(app, DateTimeStampText(Now()) + " .FehlerStop " + message);
  PlaySound(app, "error");
  MsgError(message);
  // The halt comes after MsgError has returned, so the user has seen the message before the run is
  // told to stop.
  Halt(app);
  ErrLine(app, DateTimeStampText(Now()) + " Programm wurde angehalten.");
  CursorHourglassSave();
  return true;
}

void PlaySound(RunState& app, const std::string& name) {
  if (OptionChecked(app, "OptPlaySound") && PlayNamedSound(name)) return;
  SystemBeep();
}

}  // namespace kv
