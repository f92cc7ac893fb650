/*
 * Converts protocol lines between plain text and a framed HTML form. Framing escapes each line and
 * then adds the two frame lines; stripping reverses this for a list whose first and last lines
 * equal the frame exactly, and otherwise only cuts the frame texts out of the lines. Escaping
 * decodes UTF-8 into numeric references, and unescaping encodes them as UTF-8 again.
 */
#include "tasks/protocol/ProtocolHtml.h"

#include <cstdint>

#include "platform/Text.h"

namespace kv {

namespace {

// The code point of "&#228;" or "&#xE4;" starting at i (len set to its length); false
// when the text there is no valid numeric reference.
bool NumericReference(std::string_view s, std::size_t i, std::size_t& len, std::uint32_t& cp) {
  std::size_t j = i + 2;  // after "&#"
  const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
  if (hex) ++j;
  const std::size_t digits = j;
  std::uint32_t v = 0;
  // At most eight digits are read, so v cannot overflow: FFFFFFFF just fits into 32 bits. A longer
  // number meets a digit where the semicolon must be and is refused.
  while (j < s.size() && j - digits < 8) {
    const char c = s[j];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) break;
    v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
    ++j;
  }
  if (j == digits || j >= s.size() || s[j] != ';') return false;
  // Zero, surrogates and values above 10FFFF are not characters that can be written as UTF-8 text.
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  // The length counts from the ampersand to the semicolon: for "&#228;" at i = 0, j ends at 5 and
  // len is 6.
  len = j + 1 - i;
  cp = v;
  return true;
}

void RemoveIgnoringCase(std::string& line, std::string_view what) {
  // The search runs on a lower-case copy while both strings are cut at the same place, so their
  // positions must stay in step. This holds only while lower-casing keeps the byte count.
  std::string folded = AnsiLowerCase(line);
  const std::string key = AnsiLowerCase(what);
  std::size_t p = 0;
  while ((p = folded.find(key, p)) != std::string::npos) {
    line.erase(p, key.size());
    folded.erase(p, key.size());
  }
}

}  // namespace

std::string HtmlEscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      default: break;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(text, i, cp);
    if (len == 0) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The two bytes C3 A4 become "&#228;", and i moves on by 2.
    out += "&#" + std::to_string(cp) + ";";
    i += len;
  }
  return out;
}

// A single pass that does not look at its own output again: "&amp;lt;" becomes "&lt;" and not "<",
// which is what makes it undo exactly one escaping.
std::string HtmlUnescapeText(std::string_view text) {
  struct Named {
    std::string_view entity;
    char c;
  };
  static constexpr Named kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    bool done = false;
    for (const Named& n : kNamed) {
      if (text.substr(i, n.entity.size()) == n.entity) {
        out.push_back(n.c);
        i += n.entity.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (i + 1 < text.size() && text[i + 1] == '#' && NumericReference(text, i, len, cp)) {
      AppendUtf8(out, cp);
      i += len;
      continue;
    }
    // An ampersand that starts no known entity is copied alone; the text behind it is then read
    // normally.
    out.push_back(text[i++]);
  }
  return out;
}

bool IsHtmlFramed(const StringList& list) {
  // The count is tested first, so an empty list is not indexed and one line cannot serve as both
  // ends.
  return list.Count() >= 2 && list[0] == kHtmlFrameOpen && list[list.Count() - 1] == kHtmlFrameClose;
}

void StripHtmlFrame(StringList& list) {
  if (IsHtmlFramed(list)) {
    auto& lines = list.Lines();
    lines.erase(lines.begin());
    lines.pop_back();
    for (std::string& l : lines) l = HtmlUnescapeText(l);
    return;
  }
  // Without a full frame the lines were not necessarily escaped, so entities in them are left as
  // they stand.
  for (std::string& l : list.Lines()) {
    RemoveIgnoringCase(l, kHtmlFrameOpen);
    RemoveIgnoringCase(l, kHtmlFrameClose);
  }
}

void AddHtmlFrame(StringList& list) {
  auto& lines = list.Lines();
  // Escaping comes before the frame lines go in; otherwise their own tags would be escaped as
  // well.
  for (std::string& l : lines) l = HtmlEscapeText(l);
  lines.insert(lines.begin(), std::string(kHtmlFrameOpen));
  lines.emplace_back(kHtmlFrameClose);
}

}  // namespace kv
