#pragma once
// The error reporters of the main window: start-up and parameter errors (FehlerExit),
// one error of a run (FehlerOK), the end of a run after a fatal error (FehlerStop), and
// the acoustic signals (PlaySound). They write into the error memo dxMemoErr of the
// log book while the option ErrorLog is checked, and ask whether to go on when
// OptFehler is checked (answered yes in the silent mode).
#include <string>

#include "jobs/state/RunState.h"

namespace kv {

// Start-up and parameter error: time stamp + " .FehlerExit " + message into dxMemoErr;
// with OptFehler the error sound and the continue question, whose No ends the program
// (exit status 1). True when no question was asked.
bool FehlerExit(RunState& app, const std::string& message);

// One error of the current run; the caller counts it (ErrorCount, ErrorCountAll).
// While the halt mark is set only " Programm wurde angehalten." is written and the
// result is false. Otherwise "|  " + time stamp + " .FehlerOK " + message +
// " ( Gesamtanzahl Fehler:" + ErrorCountAll + " )"; with OptFehler the error sound and
// the continue question, whose No halts the run. Then the error limits of the job and
// of the run set the break flags. True to go on.
bool FehlerOK(RunState& app, const std::string& message);

// Ends the run: " .FehlerStop " line, error sound, error box, halt, " Programm wurde
// angehalten." line. Returns true.
bool FehlerStop(RunState& app, const std::string& message);

// The named sound ("error", "final") when OptPlaySound is checked and it can be
// played, else the system beep.
void PlaySound(RunState& app, const std::string& name);

// The continue question on its own: an error box with the message and "Vorgang
// fortsetzen ?" (Yes without a box in the silent mode); No halts the run.
bool FortsetzenJa(RunState& app, const std::string& message);

// The drive test of FehlerOK: the volume of a job folder that handles files (source,
// target unless it is the null device, the archive and version folders in use) can
// no longer be listed. Sets kvnBreak and answers true then.
bool JobDriveGone(RunState& app);

// Counter resets: ErrorCount, ErrorHtml, ErrorSql, ErrorExtern and ErrorSize (the run
// total ErrorCountAll stays). The folder and file counters belong to the engine.
void ClearErrorCounters(RunState& app);

// The change handler of ErrorCountAll: a debug-memo line with all error counters.
void ErrorCountAllPropertiesChange(RunState& app);

// Debug-memo lines into dxMemoSystem, only while ProgDashboardModul is "debug" and
// ProgDashboardTyp is not.
void DebugMemoLine(RunState& app, const std::string& text);
void DebugMemoBool(RunState& app, const std::string& text, bool flag);
void DebugMemoValue(RunState& app, const std::string& key, const std::string& value);

// A numbered step of the file and folder events: ":dbg: ... " + number to the debug
// trace while Debug3 is on. (The old status-bar display of the number is left out: it
// let pending events run at every step of every file.)
void dbg(RunState& app, int number);

}  // namespace kv
