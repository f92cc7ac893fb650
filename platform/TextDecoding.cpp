/*
 * Turns text of doubtful encoding into valid UTF-8 without ever failing: one routine filters bytes
 * meant as UTF-8, the other joins UTF-16 units, and both put U+FFFD in place of what does not
 * decode.
 */
#include "platform/TextDecoding.h"

#include "platform/Text.h"

namespace kv {

std::string ReplaceInvalidUtf8(std::string_view s, bool* replaced) {
  std::string out;
  out.reserve(s.size());
  bool any = false;
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    if (len == 0) {
      AppendUtf8(out, 0xFFFD);
      any = true;
      // One byte only, so decoding resumes at the next: E2 82 41 gives two U+FFFD, then A.
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  if (replaced) *replaced = any;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units, bool* replaced) {
  std::string out;
  out.reserve(units.size());
  bool any = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
      any = true;
    }
    AppendUtf8(out, cp);
  }
  if (replaced) *replaced = any;
  return out;
}

}  // namespace kv
