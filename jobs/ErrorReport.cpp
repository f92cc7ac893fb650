/*
 * Reports errors to the error memo, by sound and by message box, and turns the user's answer into
 * a halt, a break or the program's end. The options are looked up on each call, so a change takes
 * effect with the next error. The cursor is restored before a box appears, and the hourglass
 * returns after it.
 */
#include "jobs/ErrorReport.h"

#include "foundation/DateUtils.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Sound.h"
#include "foundation/Trace.h"
#include "platform/DateTime.h"

namespace kv {

namespace {

bool OptionChecked(AppState& app, const char* name) {
  // An option that does not exist counts as unchecked.
  const Option* o = app.Session.Find(name);
  return o && o->Checked();
}

void ErrLine(AppState& app, const std::string& line) {
  if (OptionChecked(app, "ErrorLog")) app.Log.dxMemoErr.Add(line);
}

void Halt(AppState& app) {
  // The hook replaces the direct setting of the halt mark; only one of the two happens here.
  if (app.HaltRun) app.HaltRun();
  else app.A_Halt.Tag = 1;
}

}  // namespace

bool FehlerExit(AppState& app, const std::string& message) {
  CursorRestore();
  ErrLine(app, DateTimeStampText(Now()) + " .FehlerExit " + message);
  bool answer = true;
  if (OptionChecked(app, "OptFehler")) {
    PlaySound(app, "error");
    answer = AskContinue(message);
    if (!answer) {
      app.ExitCode = 1;
      app.Host().TerminateApplication();
    }
  }
  CursorHourglassSave();
  return answer;
}

bool FehlerOK(AppState& app, const std::string& message) {
  CursorRestore();
  DebugTrace("FehlerOK " + message);
  if (app.HaltRequested()) {
    ErrLine(app, DateTimeStampText(Now()) + " Programm wurde angehalten.");
    return false;
  }
  ErrLine(app, "|  " + DateTimeStampText(Now()) + " .FehlerOK " + message + " ( Gesamtanzahl Fehler:" +
                   std::to_string(app.ErrorCountAll) + " )");
  bool answer = true;
  if (OptionChecked(app, "OptFehler")) {
    PlaySound(app, "error");
    answer = AskContinue(message);
    if (!answer) Halt(app);
  }
  // The caller has already counted this error, so a limit of 10 breaks at the tenth. The result
  // can still be true, so callers must check the break flags as well.
  if (OptionChecked(app, "MaxErrorsStop") && app.ErrorCount >= app.Session.Opt("MaxErrors").Value()) {
    DebugTrace("kvnBreak-1");
    app.kvnBreak = true;
  }
  if (OptionChecked(app, "MaxErrorsStopAll") &&
      app.ErrorCountAll >= app.Session.Opt("MaxErrorsStopAllCount").Value()) {
    DebugTrace("kvnBreak-2");
    app.BreakAll = true;
    app.kvnBreak = true;
  }
  CursorHourglassSave();
  return answer;
}

bool FehlerStop(AppState& app, const std::string& message) {
  CursorRestore();
  DebugTrace(message);
  ErrLine(app, DateTimeStampText(Now()) + " .FehlerStop " + message);
  PlaySound(app, "error");
  MsgError(message);
  Halt(app);
  ErrLine(app, DateTimeStampText(Now()) + " Programm wurde angehalten.");
  CursorHourglassSave();
  return true;
}

void PlaySound(AppState& app, const std::string& name) {
  // Falls through to the beep, so switching the option off does not mean silence.
  if (OptionChecked(app, "OptPlaySound") && PlayNamedSound(name)) return;
  SystemBeep();
}

}  // namespace kv
