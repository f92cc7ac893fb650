#pragma once
// The rules of the wait window TF (foundation/ui/WaitWindow shows it): the texts and
// button placing of a timed message by its flags (WaitMessageFlags in UiHost.h), the
// countdown, the result line of its log book, the clipboard's column layout and the
// texts of the three help actions. Nothing here needs a window.
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/MessageLog.h"
#include "platform/Result.h"
#include "platform/StringList.h"

namespace kv {

// The design caption, replaced whenever the window is shown.
inline constexpr const char* kWaitDesignCaption = "Wait ...";

// Kind line ("Information ...", "Fortsetzen ...", "Wiederholen ...") and result word
// (" Information", " Fortsetzen", " Wiederholung") by bits 4 and 3; bit 4 wins.
std::string WaitKindLine(int flags);
std::string WaitResultWord(int flags);
// Captions of the first and second button: "&OK"/"&Abbruch" with bit 2, else "&Ja"/"&Nein".
std::pair<std::string, std::string> WaitButtonCaptions(int flags);

// Where the two buttons stand in the button panel (left edges in pixels).
struct WaitButtonPlace {
  bool firstVisible = false;
  bool secondVisible = false;
  int firstLeft = 0;
  int secondLeft = 0;
};
// With both bits 0 and 1 the buttons meet at the middle of the panel; otherwise both
// take the centred place (only the visible one shows).
WaitButtonPlace PlaceWaitButtons(int flags, int panelWidth, int buttonWidth);

// The last two digits of n, left-filled with "0".
std::string PadNumber(std::int64_t n);
// "hh : mm : ss" (each part by PadNumber, so 100 hours show as 00).
std::string SecondsToHMS(std::int64_t seconds);
// "warten ... " + text + " ... warten".
std::string WaitCaption(const std::string& text);

// The one-second countdown of a shown message; its value is the seconds left (the
// Tag of Timer1). A countdown of 5 shows 00 : 00 : 05 first, 00 : 00 : 00 after five
// ticks and closes at the sixth.
class WaitCountdown {
 public:
  explicit WaitCountdown(std::int64_t seconds) : left_(seconds) {}
  // Whether showing the window starts the countdown (0 waits for a button).
  bool Runs() const { return left_ != 0; }
  // The caption text on showing: the time left, or "?" without a countdown.
  std::string ShowText() const { return Runs() ? SecondsToHMS(left_) : "?"; }
  // One tick: false when the window is to close with OK; else the seconds are
  // lowered and the new time text is put into *shown.
  bool Tick(std::string* shown);
  std::int64_t Left() const { return left_; }

 private:
  std::int64_t left_;
};

// The log book line of a closed message: the text followed by " abgebrochen", or by
// the result word of the flags.
std::string WaitResultLine(const std::string& text, bool ok, int flags);
// Puts that line at the top of the log book (class 10: the text alone).
void WaitLogResult(LogBox& logbuch, const std::string& text, bool ok, int flags);

// One step of the periodic list save: nothing while one runs (ListSaveBusy); the lists
// are saved unless the silent mode is on.
void ListSaveTimerTimer();

// Hot-key identifiers that turn the clipboard text into padded columns.
inline constexpr int kHotKeyColumnize1 = 0xC0C0;
inline constexpr int kHotKeyColumnize2 = 0xC0C1;
bool IsColumnizeHotKey(int id);

// The clipboard's column layout: cells between "$" signs, each written into a field of
// the longest cell plus 2 with one leading blank; every line ends with CR LF. Refused
// (the clipboard stays as it is) for an empty text, more than 256 lines, a line with
// no cell or more than 256, or a field wider than 255 characters. Widths count
// characters, not bytes.
Result<std::string> ColumnizeText(const std::string& text);

// Texts of the help actions.
inline constexpr const char* kHelpTitle = "Programm-Hilfe";
inline constexpr const char* kInfoTitle = "Programm-Informationen";
inline constexpr const char* kTeamTitle = "Hilfe-Fernwartung";
inline constexpr const char* kTeamMissingTitle = "Info";
inline constexpr const char* kTeamProgramName = "kvn-help-request.exe";
inline constexpr const char* kMakerWebAddress = "www.karveno.example";
inline constexpr const char* kMakerMailAddress = "support@karveno.example";
std::string HelpBoxText();
// The about box: lines 3 to 11 of the version information when it has more than 10
// lines, then the maker's addresses.
std::string InfoBoxText(const StringList& progInfo);
std::string TeamQuestionText();
std::string TeamMissingText();
// The remote-support program in the program folder.
std::string TeamProgramPath();

}  // namespace kv
