#pragma once
// The rules behind the search, replace, confirmation and assignment dialogs that need no
// window: the text histories, where the confirmation goes beside a match, and the lines
// of the assignment list.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A history hands out at most this many entries.
inline constexpr size_t kSearchHistoryMax = 10;

// After OK with a text that is not empty: a new text goes first, a known one moves to
// the first place; the other entries keep their order. An empty text changes nothing.
void RememberSearchText(std::vector<std::string>& history, const std::string& text);
// The first 10 entries joined by CR LF (no line end after the last).
std::string SearchHistoryText(const std::vector<std::string>& history);
// The lines of a text (CR LF, LF or CR); a final line end adds no empty entry.
std::vector<std::string> SearchHistoryFromText(std::string_view text);

// What the search dialogs hold between calls (the overlay keeps one for the program's
// life): options, texts and histories.
struct TextSearchState {
  bool backwards = false;
  bool caseSensitive = false;
  bool fromCursor = false;
  bool selectedOnly = false;
  bool wholeWords = false;
  std::string searchText;
  std::string searchHistory;  // CR LF joined, as the dialog hands it out
  std::string replaceText;
  std::string replaceHistory;
};

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
struct ScreenPoint {
  int x = 0;
  int y = 0;
};
// Where the confirmation dialog goes: beside the match (left x, line top and bottom),
// inside the editor's width when it fits, else centred over it; above the line when the
// line ends below the editor's upper two thirds, else below it, 4 pixels clear.
ScreenPoint PlaceNearMatchPosition(const ScreenRect& editor, int matchX, int lineTop, int lineBottom, int dialogWidth,
                                   int dialogHeight);
// The question of the confirmation dialog.
std::string ConfirmReplaceQuestion(std::string_view found);

// One assignment as the list shows it: left, tab, "=", tab, right.
std::string AssignmentLine(std::string_view left, std::string_view right);
// The pairs of equal index of both lists.
std::vector<std::string> AssignAllLines(const std::vector<std::string>& left, const std::vector<std::string>& right);
// The assignment as the caller reads it: every tab a blank.
std::string FinalAssignmentLine(std::string_view line);

}  // namespace kv
