/*
 * Turns bytes of uncertain encoding into UTF-8 and reduces UTF-8 to the SEPA character set. Both
 * ways go through code points: Append writes one as UTF-8, Decode reads one, and SepaForm maps it
 * to ASCII. No state is kept between calls, so the functions can be called in any order.
 */
#include "SepaText.h"

#include <cstdint>
#include <cstring>

namespace kv::sepa {
namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The size of cp picks the sequence length, and each continuation byte carries six bits. U+20AC
// gives 0xE2 0x82 0xAC.
void Append(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one character at i; false for a byte that starts no valid sequence.
bool Decode(std::string_view s, std::size_t& i, std::uint32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = 0;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0 && b >= 0xC2) {
    // 0xC0 and 0xC1 never get here: they could only start overlong forms of ASCII characters.
    cp = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
    cp = b & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last continuation byte is at i + extra, so this keeps the loop below inside the text.
  if (extra > 0 && i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Refuses overlong forms, surrogates and values above U+10FFFF. 0xE0 0x80 0xAF, for example,
  // decodes to 0x2F, which is below 0x800.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return false;
  // i moves only on success; a caller that goes on after a failure must step over the byte itself.
  i += extra + 1;
  return true;
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  std::uint32_t cp = 0;
  while (i < s.size())
    if (!Decode(s, i, cp)) return false;
  return true;
}

// The SEPA form of one character.
std::string_view SepaForm(std::uint32_t cp, char buffer[2]) {
  // Only ASCII is looked up: strchr would take a larger code point by its low byte.
  if (cp != 0 && cp < 0x80 &&
      ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
       std::strchr("/-?:().,'+ ", static_cast<int>(cp)) != nullptr)) {
    // The returned view points into the caller's buffer and holds only until the next call with
    // the same buffer.
    buffer[0] = static_cast<char>(cp);
    return {buffer, 1};
  }
  switch (cp) {
    case 0xE4: return "ae";
    case 0xF6: return "oe";
    case 0xFC: return "ue";
    case 0xC4: return "Ae";
    case 0xD6: return "Oe";
    case 0xDC: return "Ue";
    case 0xDF: return "ss";
    case '&': return "+";
    case '\t': return " ";
    default: break;
  }
  // Latin-1 letters with accents: the base letter.
  static constexpr const char* kLatin1 =
      "AAAAAAACEEEEIIII"  // C0..CF
      "DNOOOOO.OUUUUYTs"  // D0..DF
      "aaaaaaaceeeeiiii"  // E0..EF
      "dnooooo.ouuuuyty";  // F0..FF
  if (cp >= 0xC0 && cp <= 0xFF) {
    // The umlauts and sharp s were answered by the switch before this. The dots in the table stand
    // at 0xD7 and 0xF7, the multiplication and division signs.
    buffer[0] = kLatin1[cp - 0xC0];
    return {buffer, 1};
  }
  return ".";
}

}  // namespace

std::string FileBytesToUtf8(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (ValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  // A single invalid sequence is enough to have the whole text read as Windows-1252.
  for (unsigned char b : bytes) {
    if (b >= 0x80 && b < 0xA0) {
      const std::uint16_t cp = kCp1252High[b - 0x80];
      Append(out, cp ? cp : 0xFFFD);
    } else {
      Append(out, b);
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  // A Latin-1 byte has the same value as its code point, so no table is needed.
  for (unsigned char b : bytes) Append(out, b);
  return out;
}

std::string SepaText(std::string_view utf8, std::size_t maxLength) {
  std::string out;
  std::size_t i = 0;
  char buffer[2] = {};
  while (i < utf8.size()) {
    std::uint32_t cp = 0;
    if (!Decode(utf8, i, cp)) {
      cp = 0xFFFD;
      // Decode left i in place, so this step keeps the loop from standing still; the byte comes
      // out as ".".
      ++i;
    }
    for (char c : SepaForm(cp, buffer)) {
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
  }
  // The text is pure ASCII by now, so a cut by bytes cannot split a character. Trimming comes last
  // because the cut can leave a blank at the end: "Müller & Co" with maxLength 8 gives "Mueller "
  // and then "Mueller".
  if (out.size() > maxLength) out.resize(maxLength);
  return TrimBlanks(out);
}

std::string TrimBlanks(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace kv::sepa
