// The progress events of FileScan1's copies: they stop a copy between two chunks when
// the halt mark is set or the release window has closed (the copier then drops its
// unfinished file and the old target stays), and keep the fields the progress display
// reads.
#include <chrono>

#include "engine/Engine.h"
#include "foundation/Stopwatch.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "platform/EventPump.h"

namespace kv {

namespace {

constexpr std::int64_t kBarUnit = 65536;

}  // namespace

void Engine::FileScan1ReadFile(std::int64_t len, std::int64_t cnt, bool& cancel) {
  dbg(app_, 161);
  if (CopyStopped(len, cnt, cancel)) return;
  if (cnt == 0) {
    StartUhr(3);
    if (Debug1) DebugTraceNumber("Startuhr", cnt);
  }
  if (Debug1) DebugTraceNumber("Read", cnt);
  ShowCopyChunk(78, len, cnt);
  PaintCopy(cnt == 0);
  dbg(app_, 169);
}

void Engine::FileScan1CopyFile(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel) {
  (void)size;
  dbg(app_, 131);
  if (CopyStopped(len, cnt, cancel)) return;
  if (Debug1) DebugTraceNumber("write", cnt);
  ShowCopyChunk(77, len, cnt);
  PaintCopy(false);
  dbg(app_, 136);
}

void Engine::FileScan1EndeFile(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel) {
  (void)size;
  dbg(app_, 151);
  cancel = app_.HaltRequested() || ReleaseClosed();
  Display.CopyLen = len;
  Display.CopyCnt = cnt;
  if (cancel || cnt == len) {
    if (Debug1) DebugTraceNumber("Ende", cnt);
    Display.CopyImage = 19;
    if (Checked("OptFortschritt")) {
      Display.CopyBarMax = 1;
      Display.CopyBarPos = 0;
    }
    StopUhr(3);
  }
  ShowCopyTimeLeft(len, cnt);
  PaintCopy(Display.CopyImage == 19);
  dbg(app_, 159);
}

bool Engine::CopyStopped(std::int64_t len, std::int64_t cnt, bool& cancel) {
  cancel = app_.HaltRequested() || ReleaseClosed();
  if (cancel) FileScan1EndeFile(len, cnt, 0, cancel);
  return cancel;
}

void Engine::ShowCopyChunk(int image, std::int64_t len, std::int64_t cnt) {
  Display.CopyImage = image;
  Display.CopyLen = len;
  Display.CopyCnt = cnt;
  if (Checked("OptFortschritt")) {
    Display.CopyBarMax = len / kBarUnit;
    Display.CopyBarPos = cnt / kBarUnit;
  }
  ShowCopyTimeLeft(len, cnt);
}

void Engine::ShowCopyTimeLeft(std::int64_t len, std::int64_t cnt) {
  Display.CopyTimeLeft = StopUhrRestzeit(3, cnt / kBarUnit, len / kBarUnit);
  if (Checked("OptAnzeige")) ProcessMessages();
}

void Engine::PaintCopy(bool force) {
  // The steady clock is read without a system call; the paint itself processes no
  // events (the copier does that about once a second, or the options ask for more).
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  if (copyPaint_.Due(now, force)) app_.Host().RefreshCopyProgress();
}

}  // namespace kv
