#include "platform/Text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kv {
namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0 marks the five unused bytes.
// Read, such a byte is kept as the C1 control of the same value; written, those
// controls do not fit, since no reader of Windows-1252 takes the byte.
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Folds a Latin-1 code point (U+00C0..U+00FE) keeping its two-byte form.
std::uint32_t LowerLatin1(std::uint32_t cp) {
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  return cp;
}
std::uint32_t UpperLatin1(std::uint32_t cp) {
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  return cp;
}
// Latin Extended-A pairs that Windows-1252 holds (Š š, Œ œ, Ž ž) fold too.
std::uint32_t LowerExtA(std::uint32_t cp) {
  if (cp == 0x160 || cp == 0x152 || cp == 0x17D) return cp + 1;
  return cp;
}
std::uint32_t UpperExtA(std::uint32_t cp) {
  if (cp == 0x161 || cp == 0x153 || cp == 0x17E) return cp - 1;
  return cp;
}

template <bool Upper>
std::string FoldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // A run of ASCII at once.
      std::size_t end = i + 1;
      while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
      const std::size_t from = out.size();
      out.append(s.substr(i, end - i));
      for (std::size_t k = from; k < out.size(); ++k) {
        char& c = out[k];
        if (Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      }
      i = end;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    if (len == 2) {
      std::uint32_t f = Upper ? UpperExtA(UpperLatin1(cp)) : LowerExtA(LowerLatin1(cp));
      // ÿ has its capital outside the two-byte range; keep it as it is.
      AppendUtf8(out, f);
    } else if (len == 0) {
      out.push_back(s[i]);
      ++i;
      continue;
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t Utf8DecodeAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  std::uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string Win1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b < 0xA0) {
      const std::uint16_t cp = kHigh[b - 0x80];
      AppendUtf8(out, cp ? cp : b);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

namespace {
// Where the run of plain ASCII from `from` ends; eight bytes at a time, as a job file is
// megabytes of it.
std::size_t AsciiRunEnd(std::string_view s, std::size_t from) {
  std::size_t i = from;
  for (std::uint64_t word = 0; i + sizeof word <= s.size(); i += sizeof word) {
    std::memcpy(&word, s.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// The Windows-1252 byte of a code point beyond ASCII, or -1 when the code page has none.
int Win1252Byte(std::uint32_t cp) {
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<int>(cp);
  for (std::size_t k = 0; k < kHigh.size(); ++k)
    if (kHigh[k] == cp) return static_cast<int>(0x80 + k);
  return -1;
}

// Walks the text in Windows-1252 bytes; false at the first character that does not fit
// (or bytes that are no UTF-8). out may be null for the test alone.
bool ToWin1252(std::string_view s, std::string* out) {
  std::size_t i = 0;
  while (i < s.size()) {
    // A run of plain ASCII (nearly all of a job file) is the same in both.
    const std::size_t ascii = AsciiRunEnd(s, i);
    if (ascii > i) {
      if (out) out->append(s.substr(i, ascii - i));
      i = ascii;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    if (len == 0) return false;
    i += len;
    const int byte = Win1252Byte(cp);
    if (byte < 0) return false;
    if (out) out->push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

std::optional<std::string> Utf8ToWin1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  if (!ToWin1252(s, &out)) return std::nullopt;
  return out;
}

bool FitsWin1252(std::string_view utf8) { return ToWin1252(utf8, nullptr); }

TextFileForm TextFileFormFor(std::string_view utf8) {
  return FitsWin1252(utf8) ? TextFileForm::Windows1252 : TextFileForm::Utf8WithMark;
}

std::string TextFileHead(TextFileForm form) { return form == TextFileForm::Utf8WithMark ? "\xEF\xBB\xBF" : ""; }

std::string EncodeTextPiece(std::string_view utf8, TextFileForm form) {
  if (form == TextFileForm::Utf8WithMark) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  if (!ToWin1252(utf8, &out)) throw std::invalid_argument("EncodeTextPiece: text does not fit Windows-1252");
  return out;
}

std::string DecodeTextFile(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  bool multibyte = false;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      multibyte = true;
      break;
    }
  }
  if (!multibyte) return std::string(bytes);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Win1252ToUtf8(bytes);
}

std::string EncodeTextFile(std::string&& utf8) {
  // A job file of many jobs is megabytes of ASCII: no copy of it.
  if (AsciiRunEnd(utf8, 0) == utf8.size()) return std::move(utf8);
  return EncodeTextFile(std::string_view(utf8));
}

std::string EncodeTextFile(std::string_view utf8) {
  const TextFileForm form = TextFileFormFor(utf8);
  return TextFileHead(form) + EncodeTextPiece(utf8, form);
}

std::string AnsiLowerCase(std::string_view s) { return FoldCase<false>(s); }
std::string AnsiUpperCase(std::string_view s) { return FoldCase<true>(s); }

std::string AsciiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string AsciiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool AnsiStartsText(std::string_view prefix, std::string_view text) {
  return text.size() >= prefix.size() && AnsiSameText(text.substr(0, prefix.size()), prefix);
}

// Texts that AnsiSameText finds equal have the same length and the same letters without
// regard to case, so they hash alike.
std::size_t AnsiTextHash::operator()(std::string_view key) const {
  const std::size_t seed = 14695981039346656037ull ^ key.size();
  std::size_t h = seed;
  for (const char c : key) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      // Other letters fold as AnsiSameText folds them: the whole text once more.
      h = seed;
      for (const char f : AnsiLowerCase(key)) h = (h ^ static_cast<unsigned char>(f)) * 1099511628211ull;
      return h;
    }
    h = (h ^ (b >= 'A' && b <= 'Z' ? b + 32u : b)) * 1099511628211ull;
  }
  return h;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Plain ASCII without a copy (INI keys and option names, compared very often); a text
  // with other letters takes the full folding.
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return AnsiLowerCase(a.substr(i)) == AnsiLowerCase(b.substr(i));
    if (x == y) continue;
    const auto lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
    const auto ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
    if (lx != ly) return false;
  }
  return true;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  const std::string la = AnsiLowerCase(a);
  const std::string lb = AnsiLowerCase(b);
  return la.compare(lb);
}

namespace {
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }
}  // namespace

std::string Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(s, i, cp);
    i += len ? len : 1;
    ++n;
  }
  return n;
}

}  // namespace kv
