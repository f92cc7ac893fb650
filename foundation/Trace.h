#pragma once
// The debug trace. Every subsystem reports what it is doing through these routines.
// With the trace switched off they return at once, so they may stand in inner loops.
#include <string>

namespace kv {

// Switches read from section "KVN" of the program INI at start-up.
extern bool Debug1;
extern bool Debug2;
extern bool Debug3;
extern bool MyDebugger;
extern bool MyDebugLogSave;

void DebugTrace(const std::string& text);
void DebugTraceAlways(const std::string& text);
void DebugTraceList(const std::string& text);
void myDbg(const std::string& text);

}  // namespace kv
