#include "foundation/Trace.h"

#include <cstdio>

#include "platform/EventPump.h"

namespace kv {

bool Debug1 = false;
bool Debug2 = false;
bool Debug3 = false;
bool MyDebugger = false;
bool MyDebugLogSave = false;

void DebugTraceAlways(const std::string& text) {
  std::fprintf(stderr, "karveno . fu . %s\n", text.c_str());
  ProcessMessages();
}

void DebugTrace(const std::string& text) {
  if (!Debug1) return;
  DebugTraceAlways(text);
}

void DebugTraceList(const std::string& text) { DebugTrace(text); }

void myDbg(const std::string& text) {
  if (!MyDebugger) return;
  std::fprintf(stderr, "karveno . myDbg . %s\n", text.c_str());
}

}  // namespace kv
