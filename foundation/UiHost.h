#pragma once
// What the core needs of windows. The foundation's window layer (foundation/ui)
// registers its implementation at program start; without one (tests, no display)
// every call answers as the silent mode does: nothing is shown, questions are
// answered with yes or OK.
//
// All calls come on the GUI thread. Pending events are processed through
// platform/EventPump.h, not here.
#include <string>

#include "foundation/XDialogMarkup.h"

namespace kv {

// Flag bits of the wait window's message (TF.ShowMessage).
enum WaitMessageFlags : int {
  kWaitFirstButton = 1,   // show the first button
  kWaitSecondButton = 2,  // show the second button
  kWaitOkCaptions = 4,    // "&OK" and "&Abbruch", else "&Ja" and "&Nein"
  kWaitContinue = 8,      // kind line "Fortsetzen ..."
  kWaitInformation = 16,  // kind line "Information ..." (wins over kWaitContinue)
};
// The message list's pop-up: one "&OK" button, kind line "Information ...".
constexpr int kWaitPopupFlags = kWaitFirstButton | kWaitOkCaptions | kWaitInformation;

// Results of the run-time message dialog (ShowMsgDlg).
enum MsgDlgResult : int {
  kMrNone = 0, kMrOk = 1, kMrCancel = 2, kMrAbort = 3, kMrRetry = 4,
  kMrIgnore = 5, kMrYes = 6, kMrNo = 7, kMrAll = 8,
};

enum class CursorShape { Default, Hourglass };

class UiHost {
 public:
  virtual ~UiHost() = default;

  // The wait window's modal message with a countdown (flags: WaitMessageFlags).
  // True when it closed with OK (first button or the countdown ran out).
  virtual bool ShowPopupMessage(const std::string& text, int flags, int seconds) {
    (void)text; (void)flags; (void)seconds;
    return true;
  }

  // The five simple message boxes, shown modally; true for OK or Yes. The core
  // handles the silent mode and the message list; these only show the box. The text
  // is the one to show (for the continue question with its question line).
  virtual bool ShowWarningBox(const std::string& text) { (void)text; return true; }
  virtual bool ShowErrorBox(const std::string& text) { (void)text; return true; }
  virtual bool ShowContinueBox(const std::string& text) { (void)text; return true; }
  virtual bool ShowYesNoBox(const std::string& text) { (void)text; return true; }
  virtual bool ShowInfoBox(const std::string& text) { (void)text; return true; }

  // The run-time message dialog: type 0 to 4, button bits 0 to 8; returns the result
  // of the pressed button (MsgDlgResult). Without a window: yes when offered, else OK
  // when offered, else the first button's result.
  virtual int ShowMsgDlg(const std::string& text, int type, int buttons, int helpContext);

  // Top-most windows down to the normal level before a box, and back afterwards.
  virtual void NormalizeTopMosts() {}
  virtual void RestoreTopMosts() {}

  // The screen cursor.
  virtual void SetScreenCursor(CursorShape shape) { (void)shape; }
  virtual CursorShape ScreenCursor() const { return CursorShape::Default; }

  // The run-time input dialog (tXdialog): the size of a label's text in its font, and
  // the modal form laid out as given. The form shows the slots' values; on OK its
  // editors write their values back and the answer is true. Without a window nobody
  // can confirm, so the answer is a cancel.
  virtual XLabelSize MeasureXDialogLabel(const std::string& text, const std::string& font) {
    return XRoughLabelSize(text, font);
  }
  virtual bool ShowXDialog(const XDialogLayout& form, XDialogValues& values) {
    (void)form; (void)values;
    return false;
  }
};

// The registered host (not owned), or nullptr.
void SetUiHost(UiHost* host);
UiHost* GetUiHost();

// The answer of ShowMsgDlg when nobody can be asked.
int SilentMsgDlgResult(int buttons);

}  // namespace kv
