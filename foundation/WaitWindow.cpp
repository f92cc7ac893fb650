/*
 * Holds the wait window's logic as functions that take flags, numbers and text and return what to
 * show. The flag bits choose kind line, result word, captions and button places; WaitCountdown
 * counts the seconds that SecondsToHMS formats. ListSaveTimerTimer is the exception that acts on
 * shared state, guarded by ListSaveBusy. ColumnizeText checks its whole input before it builds
 * output, so a refusal never yields half a result.
 */
#include "foundation/WaitWindow.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "foundation/ListSave.h"
#include "foundation/SilentMode.h"
#include "foundation/SystemHelpers.h"
#include "foundation/Trace.h"
#include "foundation/UiHost.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {
constexpr const char* kCrLf = "\r\n";
constexpr std::size_t kMaxLines = 256;
constexpr std::size_t kMaxCells = 256;
// Includes the 2 blanks added to the longest cell, which is why the message speaks of 253
// characters.
constexpr std::size_t kMaxWidth = 255;
}  // namespace

std::string WaitKindLine(int flags) {
  if (flags & kWaitInformation) return "Information ...";
  if (flags & kWaitContinue) return "Fortsetzen ...";
  return "Wiederholen ...";
}

std::string WaitResultWord(int flags) {
  if (flags & kWaitInformation) return " Information";
  if (flags & kWaitContinue) return " Fortsetzen";
  return " Wiederholung";
}

std::pair<std::string, std::string> WaitButtonCaptions(int flags) {
  if (flags & kWaitOkCaptions) return {"&OK", "&Abbruch"};
  return {"&Ja", "&Nein"};
}

// With a panel of 400 and buttons of 80, two buttons stand at 120 and 200, while a single one
// stands at 160.
WaitButtonPlace PlaceWaitButtons(int flags, int panelWidth, int buttonWidth) {
  WaitButtonPlace p;
  p.firstVisible = (flags & kWaitFirstButton) != 0;
  p.secondVisible = (flags & kWaitSecondButton) != 0;
  if (p.firstVisible && p.secondVisible) {
    p.secondLeft = panelWidth / 2;
    p.firstLeft = p.secondLeft - buttonWidth;
  } else {
    p.secondLeft = (panelWidth - buttonWidth) / 2;
    p.firstLeft = p.secondLeft;
  }
  return p;
}

std::string PadNumber(std::int64_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  // Cuts longer numbers from the left: 5 gives "05", 123 gives "23".
  return s.substr(s.size() - 2);
}

// 3725 seconds give "01 : 02 : 05": 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5.
std::string SecondsToHMS(std::int64_t seconds) {
  return PadNumber(seconds / 3600) + " : " + PadNumber(seconds / 60 % 60) + " : " + PadNumber(seconds % 60);
}

std::string WaitCaption(const std::string& text) { return "warten ... " + text + " ... warten"; }

bool WaitCountdown::Tick(std::string* shown) {
  // Tested before lowering, so the zero stays on show for one full tick. A countdown of 1 shows 00
  // : 00 : 00 at its first tick and closes at the second. On closing, *shown is left untouched.
  if (left_ <= 0) return false;
  --left_;
  if (shown != nullptr) *shown = SecondsToHMS(left_);
  return true;
}

std::string WaitResultLine(const std::string& text, bool ok, int flags) {
  return text + (ok ? WaitResultWord(flags) : std::string(" abgebrochen"));
}

void WaitLogResult(LogBox& logbuch, const std::string& text, bool ok, int flags) {
  LogbuchAddTo(&logbuch, WaitResultLine(text, ok, flags), 0, kMsgRaw);
}

void ListSaveTimerTimer() {
  if (ListSaveBusy) return;
  // Set before the save so that a tick arriving meanwhile returns at once. The handler below
  // swallows a std::exception, so the flag is cleared after a failed save too and later ticks can
  // try again.
  ListSaveBusy = true;
  try {
    if (!SilentMode) ListSaveAll();
  } catch (const std::exception& e) {
    // A failed save is tried again at the next tick and at shut-down.
    DebugTrace(std::string("ListSaveAll ") + e.what());
  }
  ListSaveBusy = false;
}

bool IsColumnizeHotKey(int id) { return id == kHotKeyColumnize1 || id == kHotKeyColumnize2; }

// Works in two passes, because the field width depends on the longest cell of all lines. "a$bcd"
// over "xy" has a longest cell of 3, so each field is 5 wide: " a   " and " bcd ", then " xy  ".
Result<std::string> ColumnizeText(const std::string& text) {
  StringList lines;
  lines.SetText(text);
  if (lines.Empty()) return Status::Error(1, "Die Zwischenablage enthält keinen Text.");
  if (static_cast<std::size_t>(lines.Count()) > kMaxLines)
    return Status::Error(2, "Die Zwischenablage enthält mehr als 256 Zeilen.");
  std::vector<std::vector<std::string>> rows;
  std::size_t longest = 0;
  for (const std::string& line : lines) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    // A "$" at the end of a line opens no further cell: "a$" is one cell, while "a$$b" is three
    // with an empty one in the middle.
    while (start < line.size()) {
      const std::size_t dollar = line.find('$', start);
      if (dollar == std::string::npos) {
        cells.push_back(line.substr(start));
        break;
      }
      cells.push_back(line.substr(start, dollar - start));
      start = dollar + 1;
    }
    // Only a line without a single character gets here; a lone "$" still counts as one empty cell.
    if (cells.empty()) return Status::Error(3, "Die Zwischenablage enthält eine leere Zeile.");
    if (cells.size() > kMaxCells) return Status::Error(4, "Eine Zeile der Zwischenablage hat mehr als 256 Spalten.");
    for (const std::string& c : cells) longest = std::max(longest, Utf8Length(c));
    rows.push_back(std::move(cells));
  }
  const std::size_t width = longest > 0 ? longest + 2 : 0;
  if (width > kMaxWidth) return Status::Error(5, "Eine Spalte der Zwischenablage ist breiter als 253 Zeichen.");
  std::string out;
  for (const auto& cells : rows) {
    for (const std::string& c : cells) {
      // Also keeps width - 1 below from wrapping round, as the width is unsigned. Such lines come
      // out as bare CR LF.
      if (width == 0) continue;  // only empty cells: nothing to write
      out += ' ';
      out += c;
      // Padding is counted in characters like the width; the byte length would leave cells with
      // umlauts too narrow.
      out.append(width - 1 - Utf8Length(c), ' ');
    }
    out += kCrLf;
  }
  return out;
}

std::string HelpBoxText() {
  return std::string("Die Hilfe wird noch überarbeitet") + kCrLf + "und steht in Kürze zur Verfügung" + kCrLf;
}

std::string InfoBoxText(const StringList& lines) {
  std::string s;
  if (lines.Count() > 10) {
    // The numbers follow the order in which ProgramVersionInfo adds its lines to an empty list: 4
    // is FileVersion, 5 InternalName, 9 ProductName (left out) and 10 ProductVersion (only a blank
    // line).
    for (int i = 3; i <= 11 && i < lines.Count(); ++i) {
      const std::string& line = lines[i];
      switch (i) {
        case 4: s += "Version : " + line + kCrLf; break;
        case 5: s += "Kurzname : " + line + kCrLf + kCrLf; break;
        case 9: break;
        case 10: s += kCrLf; break;
        default: s += line + kCrLf; break;
      }
    }
  }
  s += kCrLf;
  s += std::string("   ") + kMakerWebAddress + " " + kCrLf + kCrLf;
  s += std::string("   ") + kMakerMailAddress + " " + kCrLf;
  return s;
}

std::string TeamQuestionText() {
  return std::string("Mit der Fernwartung ist es unserem Serviceteam einfach und schnell möglich, ") + kCrLf +
         "sich auf Ihren Rechner aufzuschalten und Sie bei Ihrem Problem zu unterstützen." + kCrLf + kCrLf +
         "Wählen Sie diese Option nur, wenn von unserem Kundenservice oder Techniker " + kCrLf +
         "dazu aufgefordert werden und klicken dann unten auf [ OK ]";
}

std::string TeamMissingText() {
  return ":-( Das Fernwartungsprogramm ist auf Ihrem System leider nicht installiert. )-: ";
}

std::string TeamProgramPath() { return IncludeTrailingPathDelimiter(GetExeDir()) + kTeamProgramName; }

}  // namespace kv
