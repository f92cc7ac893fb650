/*
 * Shows message boxes through the registered UiHost, logs each simple box with its answer, and
 * sets the screen cursor. The simple boxes run through SimpleBox, which lowers the top-most
 * windows, asks the host unless SilentMode is on, and then writes the text plus an answer suffix
 * to MeldeInfo. The cursor routines share g_remembered, the one shape that CursorRestore puts
 * back. HourglassScope keeps its own copy instead.
 */
#include "foundation/MessageBoxes.h"

#include "foundation/FoundationLists.h"
#include "foundation/MessageLog.h"
#include "foundation/SilentMode.h"
#include "foundation/UiHost.h"
#include "platform/EventPump.h"

namespace kv {

namespace {

enum class BoxKind { Warning, Error, Continue, YesNo, Info };

// The cursor the routines remember, and the one they last put on the screen (used
// when no window layer is registered).
CursorShape g_remembered = CursorShape::Default;
CursorShape g_screen = CursorShape::Default;

bool ShowBox(UiHost& host, BoxKind kind, const std::string& text) {
  switch (kind) {
    case BoxKind::Warning: return host.ShowWarningBox(text);
    case BoxKind::Error: return host.ShowErrorBox(text);
    case BoxKind::Continue: return host.ShowContinueBox(text + "\r\n\r\n\t" + kContinueQuestion);
    case BoxKind::YesNo: return host.ShowYesNoBox(text);
    case BoxKind::Info: return host.ShowInfoBox(text);
  }
  return true;
}

// Brings the top-most windows down for the box and back up afterwards, also when the
// box fails.
class TopMostGuard {
 public:
  // The host is looked up once and kept, so the host that lowered its windows is also the one
  // asked to raise them, whatever ProcessMessages runs in between.
  TopMostGuard() : host_(GetUiHost()) {
    if (host_) host_->NormalizeTopMosts();
    ProcessMessages();
  }
  ~TopMostGuard() {
    if (host_) host_->RestoreTopMosts();
    ProcessMessages();
  }
  TopMostGuard(const TopMostGuard&) = delete;
  TopMostGuard& operator=(const TopMostGuard&) = delete;

 private:
  UiHost* host_;
};

bool SimpleBox(BoxKind kind, const std::string& text) {
  TopMostGuard guard;
  const bool isQuestion = kind == BoxKind::Continue || kind == BoxKind::YesNo;
  // Starting from true makes silent mode and a missing host count as yes or OK: AskYesNo("X") then
  // logs "X-JA" without a box.
  bool answer = true;
  if (!SilentMode) {
    if (UiHost* host = GetUiHost()) answer = ShowBox(*host, kind, text);
  }
  const int messageClass = (kind == BoxKind::YesNo || kind == BoxKind::Info) ? kMsgMessage : kMsgWarning;
  // The OK boxes log "-OK" whatever closed them; only their result tells.
  const std::string suffix = isQuestion ? (answer ? "-JA" : "-NEIN") : "-OK";
  // Logged while guard is still alive, so the message pumping inside LogListAddTo comes before the
  // top-most windows are raised again.
  if (ListExists(&MeldeInfo)) LogListAddTo(&MeldeInfo, text + suffix, 0, messageClass);
  return answer;
}

void SetScreen(CursorShape shape) {
  g_screen = shape;
  if (UiHost* host = GetUiHost()) host->SetScreenCursor(shape);
}

CursorShape Screen() {
  if (UiHost* host = GetUiHost()) return host->ScreenCursor();
  return g_screen;
}

}  // namespace

bool MsgWarning(const std::string& text) { return SimpleBox(BoxKind::Warning, text); }
bool MsgError(const std::string& text) { return SimpleBox(BoxKind::Error, text); }
bool AskContinue(const std::string& text) { return SimpleBox(BoxKind::Continue, text); }
bool AskYesNo(const std::string& text) { return SimpleBox(BoxKind::YesNo, text); }
bool MsgInfo(const std::string& text) { return SimpleBox(BoxKind::Info, text); }

int ShowMsgDlg(const std::string& text, int type, int buttons, int helpContext) {
  if (UiHost* host = GetUiHost()) return host->ShowMsgDlg(text, type, buttons, helpContext);
  return SilentMsgDlgResult(buttons);
}

void CursorHourglass() {
  SetScreen(CursorShape::Hourglass);
  g_remembered = CursorShape::Hourglass;
  ProcessMessages();
}

void CursorHourglassSave() {
  // The shape must be read before SetScreen replaces it. Only one is held, so a second call while
  // the hourglass shows remembers the hourglass; nested waits need HourglassScope.
  g_remembered = Screen();
  SetScreen(CursorShape::Hourglass);
  ProcessMessages();
}

void CursorRestore() {
  SetScreen(g_remembered);
  ProcessMessages();
}

void CursorDefault() {
  SetScreen(CursorShape::Default);
  g_remembered = CursorShape::Default;
  ProcessMessages();
}

bool CursorIsHourglass() { return Screen() == CursorShape::Hourglass; }

// The shape is stored as an int, which keeps CursorShape out of the header. g_remembered is left
// alone, so a scope may lie between CursorHourglassSave and CursorRestore.
HourglassScope::HourglassScope() : saved_(static_cast<int>(Screen())) {
  SetScreen(CursorShape::Hourglass);
  ProcessMessages();
}

HourglassScope::~HourglassScope() {
  SetScreen(static_cast<CursorShape>(saved_));
  ProcessMessages();
}

}  // namespace kv
