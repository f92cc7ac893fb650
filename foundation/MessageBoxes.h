#pragma once
// The foundation's message boxes and cursor routines.
//
// The five simple boxes honour the silent mode: while it is on they show nothing and
// answer yes or OK. In every case the text and the answer go to the message list
// MeldeInfo (when it exists), so an unattended run leaves a trace of each question it
// skipped. ShowMsgDlg serves interactive commands only: it ignores the silent mode and
// records nothing.
//
// The boxes are shown through the registered UiHost (foundation/UiHost.h); without one
// nothing is shown and the answer is yes or OK, as in the silent mode.
#include <string>

namespace kv {

// The question line AskContinue adds to its text.
inline constexpr const char* kContinueQuestion = "Vorgang fortsetzen ?";

// Warning box with OK; message class 5, text + "-OK".
bool MsgWarning(const std::string& text);
// Error box with OK; class 5, text + "-OK".
bool MsgError(const std::string& text);
// Error box with Yes and No under the text, CR LF CR LF, a tab and the question line;
// class 5, text + "-JA" or "-NEIN".
bool AskContinue(const std::string& text);
// Confirmation box with Yes and No; class 6, text + "-JA" or "-NEIN".
bool AskYesNo(const std::string& text);
// Information box with OK; class 6, text + "-OK".
bool MsgInfo(const std::string& text);

// The run-time message dialog: type 0 warning, 1 error, 2 information, 3 question,
// 4 plain; button bits 0 "&Ja", 1 "&Nein", 2 "&Ok", 3 "&Verwerfen", 4 "Abbrechen",
// 5 "&Wiederholen", 6 "&Ignorieren", 7 "&Alle", 8 "&Hilfe". Returns the MsgDlgResult
// of the pressed button.
int ShowMsgDlg(const std::string& text, int type, int buttons, int helpContext);

// Bits of the button set of ShowMsgDlg.
enum MsgDlgButtonBits : int {
  mbYes = 1 << 0, mbNo = 1 << 1, mbOK = 1 << 2, mbCancel = 1 << 3, mbAbort = 1 << 4,
  mbRetry = 1 << 5, mbIgnore = 1 << 6, mbAll = 1 << 7, mbHelp = 1 << 8,
};

// Cursor routines; each ends by processing pending messages.
void CursorHourglass();      // hourglass; remembered := hourglass
void CursorHourglassSave();  // remembered := current; hourglass
void CursorRestore();        // the remembered cursor
void CursorDefault();        // arrow; remembered := arrow

// Shows the hourglass for the lifetime of the object and then puts back the cursor
// that was shown before it, also when scopes nest (each keeps its own).
class HourglassScope {
 public:
  HourglassScope();
  ~HourglassScope();
  HourglassScope(const HourglassScope&) = delete;
  HourglassScope& operator=(const HourglassScope&) = delete;

 private:
  int saved_;
};

// The screen cursor as the cursor routines last set it (for tests): true for the
// hourglass.
bool CursorIsHourglass();

}  // namespace kv
