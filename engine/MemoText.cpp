/*
 * Splits log entries into memo lines and builds the separator and banner texts, whose CR LF breaks
 * MemoAdd can split again.
 */
#include "engine/MemoText.h"

#include "foundation/SystemHelpers.h"

namespace kv {

void MemoAdd(StringList& memo, std::string_view entry) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = entry.find('\n', start);
    if (lf == std::string_view::npos) {
      // Added even when empty, so "a\n" gives "a" and an empty line.
      memo.Add(std::string(entry.substr(start)));
      return;
    }
    std::size_t end = lf;
    if (end > start && entry[end - 1] == '\r') --end;
    memo.Add(std::string(entry.substr(start, end - start)));
    start = lf + 1;
  }
}

const std::string& MinusLine() {
  static const std::string s(78, '-');
  return s;
}

const std::string& ColonLine() {
  static const std::string s(79, ':');
  return s;
}

std::string RunBanner() {
  std::string title = ProgVersionTitle.empty() ? std::string("KARVENO") : ProgVersionTitle;
  // Signed, so a title longer than 79 bytes gets no padding rather than a huge count; "KARVENO"
  // gets (79 - 7) / 2 = 36 spaces.
  const int pad = (79 - static_cast<int>(title.size())) / 2;
  if (pad > 0) title = std::string(static_cast<std::size_t>(pad), ' ') + title;
  return ColonLine() + kCRLF + kCRLF + title + kCRLF + kCRLF + ColonLine();
}

}  // namespace kv
