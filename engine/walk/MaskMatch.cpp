#include "engine/walk/MaskMatch.h"

#include "platform/Text.h"

namespace kv {
namespace {

// Length of the UTF-8 character that starts at pos (1 for a stray byte), so that
// "?" stands for one character of the name, not one byte.
std::size_t CharLength(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 1;
  const auto c = static_cast<unsigned char>(s[pos]);
  std::size_t n = 1;
  if (c >= 0xF0 && c < 0xF8) {
    n = 4;
  } else if (c >= 0xE0) {
    n = c < 0xF0 ? 3 : 1;
  } else if (c >= 0xC2) {
    n = 2;
  }
  if (pos + n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

std::vector<std::string> ParseMasks(std::string_view text) {
  std::vector<std::string> masks;
  if (text.empty()) {
    masks.emplace_back("*");
    return masks;
  }
  std::string t(text);
  for (char& c : t) {
    if (c == ',') c = ';';
  }
  if (t.back() != ';') t.push_back(';');
  std::size_t start = 0;
  for (std::size_t p = t.find(';'); p != std::string::npos; p = t.find(';', start)) {
    masks.push_back(AnsiLowerCase(Trim(std::string_view(t).substr(start, p - start))));
    start = p + 1;
  }
  return masks;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*") return true;
  if (mask == "*.*" && name.find('.') != std::string_view::npos) return true;
  if (mask.find_first_of("*?") == std::string_view::npos) return name == mask;

  std::size_t pos = 0;  // may run past the end: "?" does not test for a character
  bool pending = false;
  std::size_t i = 0;
  while (i < mask.size()) {
    const char m = mask[i];
    if (m == '*') {
      pending = true;
      ++i;
      continue;
    }
    if (m == '?') {
      pos += CharLength(name, pos);
      ++i;
      continue;
    }
    const std::size_t end = mask.find_first_of("*?", i);
    const std::string_view lit =
        mask.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    i = end == std::string_view::npos ? mask.size() : end;
    if (pos > name.size()) return false;
    if (pending) {
      const std::size_t at = name.find(lit, pos);
      if (at == std::string_view::npos) return false;
      pos = at + lit.size();
      pending = false;
    } else {
      if (name.compare(pos, lit.size(), lit) != 0) return false;
      pos += lit.size();
    }
  }
  return pending || pos == name.size();
}

bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks) {
  // The masks that take every name (the default "*.*" among them) need no folded copy
  // of the name, which this would make for every file of a walk.
  for (const auto& m : masks)
    if (m == "*" || (m == "*.*" && name.find('.') != std::string_view::npos)) return true;
  const std::string lower = AnsiLowerCase(name);
  for (const auto& m : masks) {
    if (MatchesMask(lower, m)) return true;
  }
  return false;
}

}  // namespace kv
