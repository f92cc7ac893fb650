/*
 * Stateless text helpers: finding, cutting and splitting, reading switch values, padding, and
 * converting numbers, code pages and file names. Most searches come down to FindFrom, which works
 * with 0-based byte indexes; PosCase and its relatives turn these into 1-based positions where 0
 * means missing, and the cutting functions turn them back. Positions are counted in bytes, but
 * widths and lengths in the padding functions are counted in UTF-8 characters through CharLen.
 * Functions that take a non-const string or list change the caller's object in place, and several
 * of them leave it untouched when the delimiter is missing. Case-insensitive work on folded copies
 * relies on folding keeping byte lengths, because offsets found in the copy are applied to the
 * original.
 */
#include "foundation/TextUtils.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "platform/Text.h"

namespace kv {
namespace {

// Byte length of the character at i: a well-formed UTF-8 sequence, else one byte.
std::size_t CharLen(std::string_view s, std::size_t i) {
  // The cast matters because char may be signed, and the range tests below would then never see
  // values above 0x7F.
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 1;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
  }
  // A sequence cut off by the end of the text counts as one byte, so the loop below never reads
  // past the end. The result is at least 1, which is what lets CharCount and OffsetOfChar always
  // move forward.
  if (i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

// Counts characters, not bytes: "ä1" is three bytes and gives 2, while a stray byte that belongs
// to no sequence counts as one character.
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) ++n;
  return n;
}

// Byte offset after the first n characters (the text's size when it has fewer).
std::size_t OffsetOfChar(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    i += CharLen(s, i);
    --n;
  }
  return i;
}

// Returns an owned copy in both cases, so callers can search it and apply the offsets to the
// unfolded text.
std::string Fold(std::string_view s, bool caseSensitive) {
  return caseSensitive ? std::string(s) : AnsiLowerCase(s);
}

// 0-based byte index of search in text at or after from; npos when missing.
std::size_t FindFrom(std::string_view search, std::string_view text, bool caseSensitive,
                     std::size_t from) {
  // An empty search is never found here, unlike std::string_view::find, which would report it at
  // from. The callers' "0 means missing" handling of empty delimiters rests on this.
  if (search.empty() || from > text.size()) return std::string_view::npos;
  if (caseSensitive) return text.find(search, from);
  // Folding maps ASCII to ASCII and every other byte to a byte above it, so an ASCII
  // search matches where the text's bytes match it ASCII-folded: no folded copy of the
  // text (which made each search cost a copy of the whole text).
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // Only a search holding bytes of 0x80 and above goes on to the folded copies at the end, since
  // AnsiLowerCase is needed to fold those characters.
  if (std::all_of(search.begin(), search.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Both sides folded as they are compared: no copy of the search either (this runs
    // for every placeholder name over every text that is expanded).
    const std::size_t n = search.size();
    // Candidates are tested at the search's first letter; without letters case is moot.
    std::size_t anchor = 0;
    auto letter = [&](char c) { return lower(c) >= 'a' && lower(c) <= 'z'; };
    while (anchor < n && !letter(search[anchor])) ++anchor;
    // A search such as "12-3" has no letter at all, so the plain byte search gives the same
    // answer.
    if (anchor == n) return text.find(search, from);
    // Has no bounds check of its own: callers must make sure that i + n does not exceed the text's
    // size.
    auto matchesAt = [&](std::size_t i) {
      std::size_t k = 0;
      while (k < n && lower(text[i + k]) == lower(search[k])) ++k;
      return k == n;
    };
    if (anchor > 0) {
      // The search begins with a sign that has no case ("%jjjj%"): only where the text
      // has that sign can it begin, and those are found at once.
      for (std::size_t i = text.find(search[0], from); i != std::string_view::npos && i + n <= text.size();
           i = text.find(search[0], i + 1))
        if (matchesAt(i)) return i;
      // The loop also stops at the first candidate too close to the end to hold the whole search,
      // because every later one would be closer still.
      return std::string_view::npos;
    }
    const char first = lower(search[anchor]);
    // From here on anchor is 0, so the first letter is tested before the full comparison. The
    // bound is written as a sum because text.size() - n would wrap around when the search is
    // longer than the text.
    for (std::size_t i = from; i + n <= text.size(); ++i) {
      if (lower(text[i + anchor]) == first && matchesAt(i)) return i;
    }
    return std::string_view::npos;
  }
  const std::string t = AnsiLowerCase(text);
  const std::string s = AnsiLowerCase(search);
  return t.find(s, from);
}

// Maps npos to 0 and index 0 to 1, so a result above 0 means found.
int ToPos(std::size_t idx) {
  return idx == std::string_view::npos ? 0 : static_cast<int>(idx) + 1;
}

// Delphi-style Copy: 1-based start (below 1 counts as 1), length clamped.
std::string_view CopyView(std::string_view s, int start, int length) {
  if (length <= 0) return {};
  // Clamping the start does not shorten the length: start -2 with length 3 still yields the first
  // three bytes.
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  // substr throws when its start lies beyond the size, so this test has to come first. A length
  // that runs past the end is cut by substr itself.
  if (from >= s.size()) return {};
  return s.substr(from, static_cast<std::size_t>(length));
}

// Accepts an optional sign followed by decimal digits and nothing else. Blanks are refused, so
// callers trim first.
std::optional<int> ParseInt32(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  // A sign with no digits after it is not a number.
  if (i >= s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Testing after each digit keeps v far from the 64-bit limit however many digits follow. The
    // extra 1 lets 2147483648 through, because with a minus sign it is the smallest int.
    if (v > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (neg) v = -v;
  // The sign is known to matter only now: "-2147483648" passes, while "2147483648" is refused
  // here.
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) {
    return std::nullopt;
  }
  return static_cast<int>(v);
}

// Windows-1252 bytes 0x80..0xFF in code page 850; characters 850 lacks become the
// nearest plain character or "?".
constexpr unsigned char kAnsiToOem[128] = {
    0x3F, 0x3F, 0x2C, 0x9F, 0x22, 0x3F, 0x3F, 0x3F, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,
    0x3F, 0x27, 0x27, 0x22, 0x22, 0x3F, 0x2D, 0x2D, 0x7E, 0x3F, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,
};

}  // namespace

// ---- search and compare ----------------------------------------------------------

std::size_t FindTextFrom(std::string_view search, std::string_view text, bool caseSensitive, std::size_t from) {
  // Gives the 0-based index or npos, unlike the Pos functions below, which count from 1 and return
  // 0 for missing.
  return FindFrom(search, text, caseSensitive, from);
}

int PosCase(std::string_view search, std::string_view text, bool caseSensitive) {
  return ToPos(FindFrom(search, text, caseSensitive, 0));
}

// start is 1-based, and the result still counts from the beginning of the text, not from start:
// "a" in "banana" from 3 gives 4.
int PosExCase(std::string_view search, std::string_view text, bool caseSensitive, int start) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  return ToPos(FindFrom(search, text, caseSensitive, from));
}

// Walks forward from the first occurrence instead of searching backwards, which gives a different
// answer when matches could overlap: "aa" in "aaa" gives 1, not 2. An empty search gives 0.
int LastPosCase(std::string_view search, std::string_view text, bool caseSensitive) {
  if (search.empty()) return 0;
  if (caseSensitive || std::all_of(search.begin(), search.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // FindFrom folds as it compares: no folded copy of the text, which the formula forms
    // ask for on every text that is expanded.
    std::size_t last = FindFrom(search, text, caseSensitive, 0);
    if (last == std::string_view::npos) return 0;
    // Go on after the end of each occurrence, so occurrences never overlap.
    std::size_t next = 0;
    while ((next = FindFrom(search, text, caseSensitive, last + search.size())) != std::string_view::npos) last = next;
    return static_cast<int>(last) + 1;
  }
  // Reached only for a case-insensitive search with non-ASCII bytes. Folding once here avoids
  // having FindFrom fold the whole text again for each occurrence.
  const std::string t = Fold(text, caseSensitive);
  const std::string s = Fold(search, caseSensitive);
  std::size_t idx = t.find(s);
  if (idx == std::string::npos) return 0;
  std::size_t last = idx;
  // Go on after the end of each occurrence, so occurrences never overlap.
  while ((idx = t.find(s, last + s.size())) != std::string::npos) last = idx;
  return static_cast<int>(last) + 1;
}

int LastPos(std::string_view search, std::string_view text) {
  return LastPosCase(search, text, true);
}

bool ContainsText(std::string_view search, std::string_view text, bool caseSensitive) {
  return PosCase(search, text, caseSensitive) > 0;
}

// Stops at the first hit. Empty entries never match, and an empty list gives false.
bool ContainsAnyText(std::initializer_list<std::string_view> searches, std::string_view text,
                     bool caseSensitive) {
  for (std::string_view s : searches) {
    if (ContainsText(s, text, caseSensitive)) return true;
  }
  return false;
}

bool ContainsAnyText(const std::vector<std::string>& searches, std::string_view text,
                     bool caseSensitive) {
  for (const std::string& s : searches) {
    if (ContainsText(s, text, caseSensitive)) return true;
  }
  return false;
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

// Compares the whole first character after trimming, so ch may be a multi-byte character such as
// "ä". A ch of two or more characters never matches.
bool StartsWithChar(std::string_view text, std::string_view ch) {
  const std::string t = Trim(text);
  const std::string_view first = t.empty() ? std::string_view{} : std::string_view(t).substr(0, CharLen(t, 0));
  return first == ch;
}

// Looks only at the first place where the keyword stands as a word of its own, and gives an empty
// string when it is missing or is the last word.
std::string WordAfter(std::string_view keyword, std::string_view text) {
  StringList words;
  words.SetDelimitedText(text, ' ', '"');
  const int i = words.IndexOf(keyword);
  if (i < 0 || i + 1 >= words.Count()) return {};
  return words[i + 1];
}

// Finds first directly followed by second and returns the word after them. With "from" and "to",
// the words "from x from to y" give "y": the first "from" is followed by "x", so it is deleted and
// the search starts over with the second one.
std::string WordAfterPair(std::string_view first, std::string_view second, std::string_view text,
                          std::string_view separators) {
  std::string t(text);
  for (std::size_t i = 0; i < separators.size();) {
    const std::size_t len = CharLen(separators, i);
    // Each separator character becomes a blank, so that SetDelimitedText splits there too.
    // Stepping by CharLen keeps a multi-byte separator in one piece.
    t = ReplaceAllText(t, separators.substr(i, len), " ", false);
    i += len;
  }
  StringList words;
  words.SetDelimitedText(t, ' ', '"');
  for (;;) {
    int a = words.IndexOf(first);
    if (a < 0) return {};
    int b = words.IndexOf(second);
    // A second keyword before the first one can never be "directly after" it.
    while (b >= 0 && b < a) {
      // Deleting shifts the later words down, so both indexes must be looked up again.
      words.Delete(b);
      a = words.IndexOf(first);
      b = words.IndexOf(second);
    }
    if (a + 1 < words.Count() && AnsiSameText(words[a + 1], second)) {
      return a + 2 < words.Count() ? words[a + 2] : std::string{};
    }
    // This occurrence of first did not lead to the pair. Each pass that does not return removes a
    // word, so the loop is bound to end.
    words.Delete(a);
  }
}

// ---- cut and split ---------------------------------------------------------------

std::string TextBefore(std::string_view delim, std::string_view text, bool caseSensitive) {
  // Both a missing delimiter (p is 0) and one at the very start (p is 1) give an empty string, so
  // the caller cannot tell them apart.
  const int p = PosCase(delim, text, caseSensitive);
  return p > 1 ? std::string(text.substr(0, static_cast<std::size_t>(p - 1))) : std::string{};
}

// Here a delimiter at the very start counts like a missing one: "=b" cut at "=" returns "=b"
// whole.
std::string TextBeforeOrAll(std::string_view delim, std::string_view text, bool caseSensitive) {
  const int p = PosCase(delim, text, caseSensitive);
  return p > 1 ? std::string(text.substr(0, static_cast<std::size_t>(p - 1))) : std::string(text);
}

// Without the delimiter, or with an empty one, the whole text comes back, in contrast to
// TextBefore.
std::string TextAfter(std::string_view delim, std::string_view text, bool caseSensitive) {
  const int p = PosCase(delim, text, caseSensitive);
  if (p == 0) return std::string(text);
  return std::string(text.substr(static_cast<std::size_t>(p - 1) + delim.size()));
}

// Takes the first start and the first end after it. A missing start, a missing or empty end and
// nothing in between all give an empty string.
std::string TextBetween(std::string_view start, std::string_view end, std::string_view text,
                        bool caseSensitive) {
  const int p = PosCase(start, text, caseSensitive);
  if (p == 0) return {};
  const std::size_t from = static_cast<std::size_t>(p - 1) + start.size();
  const std::size_t q = FindFrom(end, text, caseSensitive, from);
  if (q == std::string_view::npos || q == from) return {};
  return std::string(text.substr(from, q - from));
}

// Searches the last start first, then the last end after it, so the result may itself contain end:
// "(a)(b)c)" with "(" and ")" gives "b)c".
std::string TextBetweenLast(std::string_view start, std::string_view end, std::string_view text,
                            bool caseSensitive) {
  const int p = LastPosCase(start, text, caseSensitive);
  if (p == 0) return {};
  const std::string_view rest = text.substr(static_cast<std::size_t>(p - 1) + start.size());
  const int q = LastPosCase(end, rest, caseSensitive);
  if (q <= 1) return {};
  return std::string(rest.substr(0, static_cast<std::size_t>(q - 1)));
}

// The tag name is matched without regard to case. A missing tag and an empty one both give the
// default, and the value itself is not trimmed.
std::string TagValue(std::string_view name, std::string_view text, std::string_view defaultValue) {
  const std::string n = Trim(name);
  std::string v = TextBetween("<" + n + ">", "</" + n + ">", text, false);
  return v.empty() ? std::string(defaultValue) : v;
}

// Leaves the part before the delimiter in text and returns the part after it: "a=b" becomes "a"
// and returns "b". When the delimiter is missing, text stays as it is and the result is empty,
// which is also the result for a delimiter at the end, though that one is removed.
std::string SplitAtDelim(std::string_view delim, std::string& text, bool first,
                         bool caseSensitive) {
  if (text.empty() || delim.empty()) return {};
  const int p = first ? PosCase(delim, text, caseSensitive) : LastPosCase(delim, text, caseSensitive);
  if (p == 0) return {};
  const std::size_t at = static_cast<std::size_t>(p - 1);
  // The tail has to be copied out before erase drops it.
  std::string after = text.substr(at + delim.size());
  text.erase(at);
  return after;
}

std::string SplitAtFirst(std::string_view delim, std::string& text) {
  return SplitAtDelim(delim, text, true, true);
}

// Removes the markers along with what lies between them: "x[ab]y" returns "ab" and leaves "xy".
std::string CutBetween(std::string_view start, std::string_view end, std::string& text) {
  const int p = PosCase(start, text, true);
  if (p == 0) return {};
  const std::size_t at = static_cast<std::size_t>(p - 1);
  const std::size_t from = at + start.size();
  const std::size_t q = FindFrom(end, text, true, from);
  std::string between;
  // With no end marker, or an empty one, everything after start is taken and text keeps only what
  // came before it.
  if (q == std::string::npos) {
    between = text.substr(from);
    text.erase(at);
  } else {
    between = text.substr(from, q - from);
    text.erase(at, q + end.size() - at);
  }
  return between;
}

// Returns the part before the first delimiter and removes both from text: "a,b" returns "a" and
// leaves "b". A missing delimiter changes nothing and returns an empty string, as a delimiter at
// the start does, so loops must test for the delimiter themselves, as SplitToList does.
std::string CutToken(std::string_view delim, std::string& text) {
  if (delim.empty()) {
    std::string all = std::move(text);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    text.clear();
    return all;
  }
  const std::size_t p = text.find(delim);
  if (p == std::string::npos) return {};
  std::string before = text.substr(0, p);
  text.erase(0, p + delim.size());
  return before;
}

std::string CutTokenInRange(std::string_view delim, std::string& text, int windowStart,
                            int windowLength) {
  // The delimiter must lie entirely inside the window; one that begins there but runs past its end
  // is not found.
  const std::string_view window = CopyView(text, windowStart, windowLength);
  const int p = PosCase(delim, window, true);
  if (p == 0) return {};
  // Copied because window only views text, which the erase below changes.
  std::string part(window.substr(0, static_cast<std::size_t>(p - 1)));
  const std::string cut = part + std::string(delim);
  const std::size_t at = text.find(cut);
  if (at != std::string::npos) text.erase(at, cut.size());
  return part;
}

// Unlike CutToken, this leaves the delimiter at the front of text: "a=b" returns "a" and leaves
// "=b".
std::string CutBefore(std::string_view delim, std::string& text, bool caseSensitive) {
  if (delim.empty()) return {};
  const std::size_t p = caseSensitive ? text.find(delim)
                                      : AsciiUpperCase(text).find(AsciiUpperCase(delim));
  if (p == std::string::npos) return {};
  std::string before = text.substr(0, p);
  text.erase(0, p);
  return before;
}

// Empty pieces between delimiters are dropped, but the remainder is added even when empty: "a,,b,"
// gives "a", "b" and "". An empty text therefore gives one empty entry, and an empty delimiter
// gives the whole text as one entry.
void SplitToList(std::string_view text, std::string_view delim, StringList& list) {
  list.Clear();
  std::string rest(text);
  while (!delim.empty() && rest.find(delim) != std::string::npos) {
    std::string token = CutToken(delim, rest);
    if (!token.empty()) list.Add(std::move(token));
  }
  list.Add(std::move(rest));
}

// Unlike SplitToList, this passes empty pieces on: each separator is turned into a line break and
// SetText does the splitting.
void SplitToLines(std::string_view text, std::string_view separator, StringList& list) {
  if (separator.empty()) {
    list.SetText(text);
    return;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  for (std::size_t p; (p = text.find(separator, i)) != std::string_view::npos; i = p + separator.size()) {
    out.append(text.substr(i, p - i));
    out.append("\r\n");
  }
  out.append(text.substr(i));
  list.SetText(out);
}

std::string WordsToLines(std::string_view text) {
  StringList words;
  words.SetDelimitedText(text, ' ', '"');
  return words.Text();
}

// ---- switch values ---------------------------------------------------------------

std::string SwitchValue(std::string_view switchText, std::string_view endText,
                        std::string_view separator, std::string_view options) {
  std::string all(options);
  // Appending the end text lets a switch that comes last be found like the others: "/f:abc" with
  // end "/" is searched as "/f:abc/" and gives "abc".
  all.append(endText);
  std::string v = Trim(TextBetween(switchText, endText, all, false));
  // Only the part before the first separator counts, so "12;x" with ";" gives "12". The second
  // Trim removes blanks that stood before the separator.
  if (!separator.empty()) {
    const std::size_t p = v.find(separator);
    if (p != std::string::npos) v.erase(p);
  }
  return Trim(v);
}

int SwitchValueInt(std::string_view switchText, std::string_view endText,
                   std::string_view separator, std::string_view options) {
  // The leading "0" turns a missing value into 0 and makes a signed value invalid.
  const std::string v = "0" + SwitchValue(switchText, endText, separator, options);
  // "12" is read as "012" and gives 12; "0-5", "012x" and numbers too large for int give 0.
  return ParseInt32(v).value_or(0);
}

// ---- padding, repetition and shape -----------------------------------------------

std::string Blanks(int count) { return CharLine(' ', count); }

std::string CharLine(char c, int count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string{};
}

std::string DashLine(int count) { return CharLine('-', count); }
std::string EqualsLine(int count) { return CharLine('=', count); }
std::string DashLineCRLF(int count) { return DashLine(count) + "\r\n"; }

std::string RepeatText(std::string_view text, int count) {
  std::string out;
  if (text.empty() || count <= 0) return out;
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.append(text);
  return out;
}

// Puts width copies of fill in front and keeps the rightmost width characters: "7" with "0" and 3
// becomes "0007", then "007". A longer text loses characters on the left, so "12345" at width 3
// gives "345".
std::string PadLeftText(std::string_view text, std::string_view fill, int width) {
  const std::string all = RepeatText(fill, width) + std::string(text);
  return RightText(all, width);
}

std::string RightText(std::string_view text, int count) {
  if (count <= 0) return {};
  const std::size_t n = CharCount(text);
  const auto want = static_cast<std::size_t>(count);
  if (n <= want) return std::string(text);
  // Skipping the first n - want characters, rather than cutting bytes from the end, keeps
  // multi-byte characters whole.
  return std::string(text.substr(OffsetOfChar(text, n - want)));
}

std::string TruncateText(std::string_view text, int count) {
  if (count <= 0) return {};
  return std::string(text.substr(0, OffsetOfChar(text, static_cast<std::size_t>(count))));
}

// Replaces the last count characters, whatever the length of tail: "abcdef" with 2 and "XY" gives
// "abcdXY". A count of 0 or less simply appends, and one covering the whole text leaves only tail.
std::string ReplaceTail(int count, std::string_view text, std::string_view tail) {
  if (count <= 0) return std::string(text) + std::string(tail);
  const std::size_t n = CharCount(text);
  const auto c = static_cast<std::size_t>(count);
  if (c >= n) return std::string(tail);
  return std::string(text.substr(0, OffsetOfChar(text, n - c))) + std::string(tail);
}

// Keeps ASCII letters only; both bytes of an umlaut are dropped.
std::string OnlyLetters(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
  }
  return out;
}

// Inserts fill before the marker so that it starts in the same column on each line that has it.
// For "a=1" and "bbb=2" with "=", the columns are 2 and 4, so the first line becomes "a  =1". Only
// the first character of fill is used, so that each copy is one column wide.
void AlignListAt(StringList& list, std::string_view marker, std::string_view fill) {
  const std::string fillChar =
      fill.empty() ? std::string(" ") : std::string(fill.substr(0, CharLen(fill, 0)));
  // Columns are counted in characters, so lines with umlauts line up on screen.
  std::vector<std::size_t> bytePos(static_cast<std::size_t>(list.Count()), std::string::npos);
  // Holds the marker's 1-based column, with 0 for a line without the marker. Such a line is
  // indented at its start by maxColumn characters.
  std::vector<std::size_t> column(static_cast<std::size_t>(list.Count()), 0);
  std::size_t maxColumn = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& line = list[i];
    const std::size_t p = marker.empty() ? std::string::npos : line.find(marker);
    const auto k = static_cast<std::size_t>(i);
    if (p != std::string::npos) {
      bytePos[k] = p;
      column[k] = CharCount(std::string_view(line).substr(0, p)) + 1;
    }
    if (column[k] > maxColumn) maxColumn = column[k];
  }
  for (int i = 0; i < list.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Also skips all lines when none has the marker, since maxColumn is then 0.
    if (column[k] >= maxColumn) continue;
    const std::string pad = RepeatText(fillChar, static_cast<int>(maxColumn - column[k]));
    std::string& line = list[i];
    line.insert(bytePos[k] == std::string::npos ? 0 : bytePos[k], pad);
  }
}

// ---- conversions -----------------------------------------------------------------

int StrToIntTrim(std::string_view text, int defaultValue) {
  return ParseInt32(Trim(text)).value_or(defaultValue);
}

int StrToIntDefTrim(std::string_view text, int defaultValue) {
  return StrToIntTrim(text, defaultValue);
}

// Sets value to 0 on failure, whereas TryStrToInt64Trim below leaves it unchanged.
bool TryStrToIntTrim(std::string_view text, int& value) {
  const std::optional<int> v = ParseInt32(Trim(text));
  value = v.value_or(0);
  return v.has_value();
}

bool TryStrToInt64Trim(std::string_view text, std::int64_t& value) {
  const std::string t = Trim(text);
  std::string_view s = t;
  // std::from_chars takes a minus sign but no plus, so the plus is removed here. Without the inner
  // test, "+-5" would then be read as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  if (s.empty()) return false;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing characters do not make from_chars fail; it just stops there, so the end must be
  // checked as well.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

Currency StrToCurrDefTrim(std::string_view text, Currency defaultValue) {
  Currency v = 0;
  return TryStrToCurr(Trim(text), v) ? v : defaultValue;
}

// Quotes inside the text are doubled, so a"b becomes "a""b".
std::string DoubleQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

std::string HexText(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    // Without the unsigned cast, a byte above 0x7F could be negative and index outside kDigits.
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// Goes from UTF-8 to Windows-1252 and on through kAnsiToOem, one character at a time, so that a
// character that cannot be converted costs only itself and becomes "?".
std::string AnsiToOemText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = CharLen(text, i);
    const std::optional<std::string> ansi = Utf8ToWin1252(text.substr(i, len));
    i += len;
    if (!ansi || ansi->size() != 1) {
      out.push_back('?');
      continue;
    }
    const auto b = static_cast<unsigned char>((*ansi)[0]);
    // The table starts at byte 0x80, hence the offset; lower bytes are the same in both code
    // pages.
    out.push_back(b < 0x80 ? static_cast<char>(b) : static_cast<char>(kAnsiToOem[b - 0x80]));
  }
  return out;
}

// Gives at most three characters: "a.html" gives "htm". A name with no dot, or with its last dot
// at the end, yields its own first characters without dots, so "README" gives "REA". Only "/"
// separates folders.
std::string FileExt3(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    return TruncateText(name.substr(dot + 1), 3);
  }
  std::string plain;
  for (char c : name) {
    if (c != '.') plain.push_back(c);
  }
  return TruncateText(plain, 3);
}

std::string BoolToJaNein(bool flag) { return flag ? "Ja" : "Nein"; }
std::string BoolToText(bool flag) { return flag ? "True" : "False"; }

// Replaces until no occurrence is left, including those formed by a replacement: removing "ab"
// from "aabb" leaves "ab" and then nothing, where ReplaceEachText would stop at "ab".
std::string ReplaceAllText(std::string_view text, std::string_view search,
                           std::string_view replacement, bool caseSensitive) {
  std::string out(text);
  // A replacement that contains the search would create a new occurrence each time, so the text is
  // returned unchanged.
  if (search.empty() || ContainsText(search, replacement, caseSensitive)) return out;
  // The folded copy is changed in step with the text; folding keeps byte lengths.
  std::string folded = Fold(text, caseSensitive);
  const std::string s = Fold(search, caseSensitive);
  const std::string r = Fold(replacement, caseSensitive);
  // An occurrence formed by a replacement cannot begin more than |search| - 1 bytes
  // before it, so searching again from there finds what a search from the start finds.
  // The cap only guards against a rewrite that never ends.
  std::size_t from = 0;
  std::size_t budget = 4 * (text.size() + 16);
  for (std::size_t p; budget > 0 && (p = folded.find(s, from)) != std::string::npos; --budget) {
    out.replace(p, s.size(), replacement);
    // Both strings must get the same change, or p would no longer point to the same place in out.
    folded.replace(p, s.size(), r);
    // Steps back |search| - 1 bytes, stopping at 0 because the unsigned subtraction would wrap
    // around.
    from = p >= s.size() - 1 ? p - (s.size() - 1) : 0;
  }
  return out;
}

// Like ReplaceEachText, but refuses a result longer than limit bytes. out is cleared first, so the
// views passed in must not point into it; after false it may hold a partial result.
bool ReplaceEachTextWithin(std::string_view text, std::string_view search, std::string_view replacement,
                           bool caseSensitive, std::size_t limit, std::string& out) {
  out.clear();
  if (search.empty()) {
    if (text.size() > limit) return false;
    out.assign(text);
    return true;
  }
  const std::string folded = Fold(text, caseSensitive);
  const std::string s = Fold(search, caseSensitive);
  std::size_t from = 0;
  for (std::size_t p; (p = folded.find(s, from)) != std::string::npos; from = p + s.size()) {
    // Tested before appending, so out never grows beyond limit even for a moment.
    if (out.size() + (p - from) + replacement.size() > limit) return false;
    out.append(text, from, p - from);
    out.append(replacement);
  }
  if (out.size() + (text.size() - from) > limit) return false;
  out.append(text, from, std::string_view::npos);
  return true;
}

// Makes a single pass over the original text, so a replacement may contain the search: "a" to "aa"
// turns "aba" into "aabaa". Matches are found in the folded copy, while the kept parts come from
// text with their case intact.
std::string ReplaceEachText(std::string_view text, std::string_view search,
                            std::string_view replacement, bool caseSensitive) {
  if (search.empty()) return std::string(text);
  const std::string folded = Fold(text, caseSensitive);
  const std::string s = Fold(search, caseSensitive);
  std::string out;
  std::size_t from = 0;
  for (std::size_t p; (p = folded.find(s, from)) != std::string::npos; from = p + s.size()) {
    out.append(text, from, p - from);
    out.append(replacement);
  }
  out.append(text, from, std::string_view::npos);
  return out;
}

}  // namespace kv
