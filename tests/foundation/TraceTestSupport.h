#pragma once
// Shared pieces of the trace, message-list and start-up tests: a fixed clock, a
// captured debugger output and a window host that records what it was asked.
#include <string>
#include <vector>

#include "foundation/Trace.h"
#include "foundation/UiHost.h"
#include "platform/DateTime.h"

namespace kv::test {

// 14.12.2026 15:04:05, a Monday.
inline TDateTime FixedNow() { return EncodeDateTime(2026, 12, 14, 15, 4, 5); }

class TraceCapture {
 public:
  TraceCapture() {
    SetTraceSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~TraceCapture() { SetTraceSink({}); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  std::vector<std::string> lines;
};

class ClockFixed {
 public:
  ClockFixed() { SetClockForTesting(&FixedNow); }
  ~ClockFixed() { SetClockForTesting(nullptr); }
  ClockFixed(const ClockFixed&) = delete;
  ClockFixed& operator=(const ClockFixed&) = delete;
};

struct PopupCall {
  std::string text;
  int flags = 0;
  int seconds = 0;
};

class RecordingHost : public UiHost {
 public:
  RecordingHost() { SetUiHost(this); }
  ~RecordingHost() override { SetUiHost(nullptr); }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;
  bool ShowPopupMessage(const std::string& text, int flags, int seconds) override {
    popups.push_back({text, flags, seconds});
    return true;
  }
  std::vector<PopupCall> popups;
};

}  // namespace kv::test
