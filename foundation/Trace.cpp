/*
 * Sends trace lines to up to three outputs: a replaceable sink, a trace file and stderr. Two
 * families of routines feed DebuggerOutput, one switched by Debug1 and the other by MyDebugger.
 * One mutex guards the sink, the file and the held lines, so a line is written whole before the
 * next begins. Lines traced before the file is known can be held and are written once SetTraceFile
 * opens it.
 */
#include "foundation/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/FileHelpers.h"
#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/MessageLog.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextUtils.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"
#include "platform/UniqueFd.h"

namespace kv {

bool Debug1 = false;
bool Debug2 = false;
bool Debug3 = false;
bool MyDebugger = false;
bool MyDebugLogSave = false;
int LastDebugStep = 0;

namespace {
// Lines from several threads (a timer's error line) must not interleave.
std::mutex& SinkMutex() {
  // Built on first use, so tracing also works from the initialisation of other static objects.
  static std::mutex m;
  return m;
}
TraceSink& Sink() {
  static TraceSink sink;
  return sink;
}
// The trace file and the lines kept for it (both under the sink's lock).
struct TraceFileState {
  std::FILE* file = nullptr;
  bool holding = false;
  std::vector<std::string> held;
};
TraceFileState& FileState() {
  static TraceFileState state;
  return state;
}
void WriteTraceLine(std::FILE* f, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
}
// Read once: the environment of the process does not change while it traces.
bool TraceToStderr() {
  static const bool on = [] {
    const char* v = std::getenv("KARVENO_TRACE_STDERR");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return on;
}
}  // namespace

void SetTraceSink(TraceSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink() = std::move(sink);
}

void HoldTraceLines() {
  std::lock_guard<std::mutex> lock(SinkMutex());
  FileState().holding = true;
}

// Opens the new file before taking the lock, then swaps it in under the lock. An empty path just
// closes the current file and counts as success.
bool SetTraceFile(const std::string& path) {
  std::FILE* opened = nullptr;
  if (!path.empty() && ForceFileDir(path)) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (fd) opened = ::fdopen(fd.Get(), "a");
    // The stream owns the descriptor from now on.
    if (opened) (void)fd.Release();
  }
  std::lock_guard<std::mutex> lock(SinkMutex());
  TraceFileState& st = FileState();
  if (st.file != nullptr) std::fclose(st.file);
  st.file = opened;
  if (st.file != nullptr) {
    // Every line reaches the file at once: a crash keeps what was traced before it.
    std::setvbuf(st.file, nullptr, _IOLBF, 0);
    // The lock is still held, so these older lines land in the file ahead of any new one.
    for (const std::string& line : st.held) WriteTraceLine(st.file, line);
  }
  // Holding ends even when the file could not be opened; the held lines are then dropped.
  st.held.clear();
  st.holding = false;
  return path.empty() || st.file != nullptr;
}

void DebuggerOutput(const std::string& line) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  // The sink runs under the lock, which is not recursive: a sink must not trace or call
  // SetTraceSink, or it would deadlock.
  if (Sink()) Sink()(line);
  TraceFileState& st = FileState();
  // An open file takes precedence over holding, so lines are kept only while there is no file.
  if (st.file != nullptr) WriteTraceLine(st.file, line);
  else if (st.holding) st.held.push_back(line);
  if (TraceToStderr()) WriteTraceLine(stderr, line);
}

std::string TraceLineText(const std::string& text) {
  return ProgramBaseName + " . " + ModuleTag + " . " + text;
}

void DebugTraceAlways(const std::string& text) {
  DebuggerOutput(TraceLineText(text));
  // Comes after DebuggerOutput has released the lock, so code run from here can trace in turn.
  ProcessMessages();
}

void DebugTrace(const std::string& text) {
  if (!Debug1) return;
  DebugTraceAlways(text);
}

void DebugTraceList(const std::string& text) {
  if (!Debug1) return;
  const std::string line = TraceLineText(text);
  DebuggerOutput(line);
  // Only the copy in DebugInfo carries the time; the outputs get the bare line.
  if (ListExists(&DebugInfo)) DebugInfo.Add(DateTimeToStr(Now()) + " . " + line);
  ProcessMessages();
}

void DebugTraceValue(const std::string& name, std::int64_t value) {
  // DebugTrace tests the switch too; leaving here saves formatting the number.
  if (!Debug1) return;
  DebugTrace(name + " = " + FormatInt64(15, value));
}

void DebugTraceNumber(const std::string& name, std::int64_t value) {
  if (!Debug1) return;
  DebugTrace(FormatInt64(15, value) + " = " + name);
}

void DebugTraceLines(const StringList& lines) {
  if (!Debug1) return;
  for (const auto& line : lines) DebugTrace(line);
}

// Unlike DebugTrace, this neither adds the ModuleTag nor calls ProcessMessages.
void myDbg(const std::string& text) {
  if (!MyDebugger) return;
  if (MyDebugLogSave) DebugListAddSaveQuiet(text);
  DebuggerOutput(ProgramBaseName + " . myDbg . " + text);
}

void MyDebugBlock(const std::string& text) {
  if (!MyDebugger) return;
  myDbg(" ");
  myDbg(DashLine(80));
  myDbg(text);
  myDbg(DashLine(80));
}

void MyDebugValue(const std::string& name, std::int64_t value) {
  if (!MyDebugger) return;
  myDbg(name + " = " + FormatInt64(15, value));
}

void MyDebugStep(int step, const std::string& text) {
  // Recorded before the switch is tested, so the last step is known even with MyDebugger off.
  LastDebugStep = step;
  if (!MyDebugger) return;
  myDbg("MyDebugStep: " + FormatInt64(3, step) + " = " + text);
}

void MyDebugBool(const std::string& name, bool value) {
  if (!MyDebugger) return;
  myDbg(name + " = " + BoolToJaNein(value));
}

}  // namespace kv
