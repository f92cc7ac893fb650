#include "foundation/SearchDialogRules.h"

#include <algorithm>

namespace kv {

void RememberSearchText(std::vector<std::string>& history, const std::string& text) {
  if (text.empty()) return;
  auto at = std::find(history.begin(), history.end(), text);
  if (at != history.end()) history.erase(at);
  history.insert(history.begin(), text);
}

std::string SearchHistoryText(const std::vector<std::string>& history) {
  std::string out;
  const size_t n = std::min(history.size(), kSearchHistoryMax);
  for (size_t i = 0; i < n; ++i) {
    if (i) out += "\r\n";
    out += history[i];
  }
  return out;
}

std::vector<std::string> SearchHistoryFromText(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

ScreenPoint PlaceNearMatchPosition(const ScreenRect& editor, int matchX, int lineTop, int lineBottom, int dialogWidth,
                                   int dialogHeight) {
  ScreenPoint p;
  if (dialogWidth < editor.width) p.x = std::min(matchX, editor.left + editor.width - dialogWidth);
  else p.x = editor.left - (dialogWidth - editor.width) / 2;
  const int twoThirds = editor.top + static_cast<int>(static_cast<long long>(editor.height) * 2 / 3);
  p.y = lineBottom > twoThirds ? lineTop - dialogHeight - 4 : lineBottom + 4;
  return p;
}

std::string ConfirmReplaceQuestion(std::string_view found) {
  return "Ersetzen von \"" + std::string(found) + "\"?";
}

std::string AssignmentLine(std::string_view left, std::string_view right) {
  return std::string(left) + "\t=\t" + std::string(right);
}

std::vector<std::string> AssignAllLines(const std::vector<std::string>& left, const std::vector<std::string>& right) {
  std::vector<std::string> out;
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) out.push_back(AssignmentLine(left[i], right[i]));
  return out;
}

std::string FinalAssignmentLine(std::string_view line) {
  std::string out(line);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

}  // namespace kv
