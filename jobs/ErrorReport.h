#pragma once
// The error reporters of the main window: start-up and parameter errors (FehlerExit),
// one error of a run (FehlerOK), the end of a run after a fatal error (FehlerStop), and
// the acoustic signals (PlaySound). They write into the error memo dxMemoErr of the
// log book while the option ErrorLog is checked, and ask whether to go on when
// OptFehler is checked (answered yes in the silent mode).
#include <string>

#include "jobs/AppState.h"

namespace kv {

// Start-up and parameter error: time stamp + " .FehlerExit " + message into dxMemoErr;
// with OptFehler the error sound and the continue question, whose No ends the program
// (exit status 1). True when no question was asked.
bool FehlerExit(AppState& app, const std::string& message);

// One error of the current run; the caller counts it (ErrorCount, ErrorCountAll).
// While the halt mark is set only " Programm wurde angehalten." is written and the
// result is false. Otherwise "|  " + time stamp + " .FehlerOK " + message +
// " ( Gesamtanzahl Fehler:" + ErrorCountAll + " )"; with OptFehler the error sound and
// the continue question, whose No halts the run. Then the error limits of the job and
// of the run set the break flags. True to go on.
bool FehlerOK(AppState& app, const std::string& message);

// Ends the run: " .FehlerStop " line, error sound, error box, halt, " Programm wurde
// angehalten." line. Returns true.
bool FehlerStop(AppState& app, const std::string& message);

// The named sound ("error", "final") when OptPlaySound is checked and it can be
// played, else the system beep.
void PlaySound(AppState& app, const std::string& name);

}  // namespace kv
