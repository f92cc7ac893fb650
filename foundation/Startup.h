#pragma once
// The foundation's start-up and shut-down. The program entry calls FoundationStartup
// before it creates the main window and FoundationShutdown after the window has closed;
// each runs once per process (tests start again after ResetFoundationForTesting).
//
// Start-up, in this order: process identity, singletons, the switches of section "KVN"
// of the program INI (from here on the trace works), the "LOG" folder, the federal
// state, ProgramStartTime, MaxRunTime, the lists, the log-file names, the timer
// statistics, the earlier logs of this address and process id in this month, the
// status reporter's timer, the crash report name, and the restart wait.
// Shut-down: timers stopped, timer statistics written, objects freed, lists saved
// once more, lists freed, the manual's viewer ended.
// With "Debug1" or "MyDebugger" on, the debugger output of the whole process (from the
// first trace line of the start-up to the last of the shut-down) also goes to
// TraceLogFile under the log base.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/NumberFormat.h"
#include "foundation/ThreadedTimer.h"

namespace kv {

// Further settings of the program INI.
extern bool TempLogSave;           // "KVN"/"TempLogSave"; nothing depends on it
extern std::string LogIniFolder;   // "LOG"/"LOG", made at start-up; else the program folder
extern int Bundesland;             // "KVN"/"BUNDESLAND"; 10 when 0 or no number
extern std::int64_t DashBoardInterval;  // "DashBoard"/"Interval" in ms (600000)
extern std::string DashBoardEnabled;    // "DashBoard"/"Enabled" ("1")

// Singletons not declared with their classes.
extern std::unique_ptr<tXformat> xFormat;
extern std::unique_ptr<TThreadedTimer> xTimer;      // never enabled
extern std::unique_ptr<TThreadedTimer> xDashBoard;  // the status reporter's timer

// False (and nothing done) when the start-up already ran.
bool FoundationStartup();
// Nothing unless the start-up ran and the shut-down did not.
void FoundationShutdown();
bool FoundationStarted();

// Shuts down when needed and returns every switch, count and name to its state before
// the start-up, so that a test can start again.
void ResetFoundationForTesting();

}  // namespace kv
