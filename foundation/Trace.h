#pragma once
// The debug trace. Every subsystem reports what it is doing through these routines.
// With the trace switched off they return at once, so they may stand in inner loops.
//
// Debugger output: every line goes, in order, to the sink registered with
// SetTraceSink (tests and a debug window read it there), to the trace file while one
// is named (the start-up names it when a trace switch is on), and to stderr when the
// environment variable KARVENO_TRACE_STDERR is "1".
#include <cstdint>
#include <functional>
#include <string>

#include "platform/StringList.h"

namespace kv {

// Switches read from section "KVN" of the program INI at start-up (all off by default).
extern bool Debug1;
extern bool Debug2;
extern bool Debug3;
extern bool MyDebugger;
extern bool MyDebugLogSave;

// The last step number given to MyDebugStep (also while the switch is off).
extern int LastDebugStep;

// Receives every line of the debugger output. One sink; an empty function removes it.
using TraceSink = std::function<void(const std::string& line)>;
void SetTraceSink(TraceSink sink);
// Writes one line to the debugger output as it is (no switch, no message processing).
void DebuggerOutput(const std::string& line);

// From now on lines are kept until SetTraceFile names their file, so that the lines
// written before the log-file names exist are not lost.
void HoldTraceLines();
// Appends every further line of the debugger output to the file (UTF-8, one line each,
// its folder made when missing), the kept lines first. An empty name closes the file
// and drops kept lines. False when the file cannot be opened; nothing is kept then.
bool SetTraceFile(const std::string& path);

// Program base name, " . ", module tag, " . ", text.
std::string TraceLineText(const std::string& text);

// Trace line to the debugger output, then pending messages run.
void DebugTraceAlways(const std::string& text);
// As DebugTraceAlways while Debug1 is on; nothing at all otherwise.
void DebugTrace(const std::string& text);
// As DebugTrace, and the line with the date and time in front is appended to DebugInfo.
void DebugTraceList(const std::string& text);
// Name, " = ", the number right-aligned in 15 characters (Debug1).
void DebugTraceValue(const std::string& name, std::int64_t value);
// The number right-aligned in 15 characters, " = ", name (Debug1).
void DebugTraceNumber(const std::string& name, std::int64_t value);
// Every line of the list through DebugTrace (Debug1).
void DebugTraceLines(const StringList& lines);

// The developer trace (MyDebugger): program base name, " . myDbg . ", text. With
// MyDebugLogSave the text also goes into DebugInfo, which is saved at once. Never
// lets pending messages run.
void myDbg(const std::string& text);
// A blank line, a dash line, the text and a dash line again.
void MyDebugBlock(const std::string& text);
// Name, " = ", the number in 15 characters.
void MyDebugValue(const std::string& name, std::int64_t value);
// Remembers the step in LastDebugStep, then "MyDebugStep: ", the step in 3 characters,
// " = ", text.
void MyDebugStep(int step, const std::string& text);
// Name, " = ", "Ja" or "Nein".
void MyDebugBool(const std::string& name, bool value);

}  // namespace kv
