#pragma once
// Text inside the program is UTF-8. Files that older versions wrote in the
// Windows ANSI code page are read as Windows-1252 and written back that way
// while every character fits, else as UTF-8 with a byte-order mark.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

bool IsValidUtf8(std::string_view s);

// Every byte of a Windows-1252 text as its UTF-8 form ("\xB6" becomes U+00B6).
std::string Win1252ToUtf8(std::string_view s);
// The UTF-8 text in Windows-1252, or nothing when a character does not fit; the C1
// controls U+0081, U+008D, U+008F, U+0090 and U+009D, whose bytes Windows-1252 leaves
// undefined, do not fit either (a reader of the code page refuses those bytes).
std::optional<std::string> Utf8ToWin1252(std::string_view s);

// The same test alone: every character of the UTF-8 text fits Windows-1252.
bool FitsWin1252(std::string_view utf8);

// The two forms of a text file in the ANSI rule.
enum class TextFileForm { Windows1252, Utf8WithMark };
// Windows-1252 when every character of the text fits, else UTF-8 with a byte-order mark.
// A file written piece by piece decides it from all its pieces before the first byte
// (Windows-1252 while every piece fits), then writes its head and its pieces.
TextFileForm TextFileFormFor(std::string_view utf8);
// The bytes a file of the form begins with: the byte-order mark, or nothing.
std::string TextFileHead(TextFileForm form);
// A piece of text as bytes of the form; a piece that does not fit Windows-1252 is a
// caller's fault there (an exception).
std::string EncodeTextPiece(std::string_view utf8, TextFileForm form);

// Bytes of a text file as UTF-8: a UTF-8 byte-order mark is dropped; a text that is
// valid UTF-8 with at least one multi-byte character is taken as it is; any other
// text is read as Windows-1252.
std::string DecodeTextFile(std::string_view bytes);
// UTF-8 text as file bytes: Windows-1252 when every character fits, else UTF-8
// behind a byte-order mark.
std::string EncodeTextFile(std::string_view utf8);
// The same for a text that is not needed afterwards: plain ASCII is taken as it is.
std::string EncodeTextFile(std::string&& utf8);

// Case folding as the ANSI rules do it: ASCII and the Latin-1 letters
// (ä/Ä, ö/Ö, ü/Ü, é/É ...) fold; other characters pass unchanged. The byte length
// never changes, so positions found in a folded text hold in the original.
std::string AnsiLowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
// ASCII-only folding, umlauts keep their case.
std::string AsciiUpperCase(std::string_view s);
std::string AsciiLowerCase(std::string_view s);
bool AnsiSameText(std::string_view a, std::string_view b);
// A hash and an equality of texts as AnsiSameText compares them, for maps keyed by names
// whose case does not count (INI keys, option names); looked up without a folded copy.
struct AnsiTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};
struct AnsiTextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return AnsiSameText(a, b); }
};
// The text begins with the prefix, compared as AnsiSameText compares.
bool AnsiStartsText(std::string_view prefix, std::string_view text);
// <0, 0, >0 after folding.
int AnsiCompareText(std::string_view a, std::string_view b);

// Trim blanks and control characters (every byte up to 0x20) at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Number of characters (code points) of a UTF-8 text; invalid bytes count one each.
std::size_t Utf8Length(std::string_view s);

// The UTF-8 sequence at byte i (i < s.size()): its length with its code point in cp, or
// 0 when the bytes there are no valid sequence (overlong forms and surrogates included).
std::size_t Utf8DecodeAt(std::string_view s, std::size_t i, std::uint32_t& cp);
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t cp);

}  // namespace kv
