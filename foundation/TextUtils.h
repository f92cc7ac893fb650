#pragma once
// Free text routines used all over the program: searching with and without regard
// to case, cutting texts at delimiters, splitting into lists, reading switch values
// out of the option string, padding and small conversions. No state, no files.
//
// Texts are UTF-8. Positions are 1-based byte positions; 0 means "not found".
// A case flag is true for a case-sensitive comparison; without regard to case both
// texts are folded with AnsiLowerCase (ASCII and Latin-1 letters), which keeps the
// byte length, so positions hold in the original text. An empty search text is
// never found. Routines that change a text take it as std::string&.
//
// Counts of "characters" (TruncateText, RightText, PadLeftText, ReplaceTail,
// FileExt3, AlignListAt's columns) are counted in characters (code points), so a
// cut never splits a multi-byte character.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NumberFormat.h"
#include "platform/StringList.h"

namespace kv {

// ---- search and compare ----------------------------------------------------------

int PosCase(std::string_view search, std::string_view text, bool caseSensitive);
// 0-based byte index of search in text at or after from; npos when missing (or empty).
std::size_t FindTextFrom(std::string_view search, std::string_view text, bool caseSensitive, std::size_t from);
// First occurrence at or after the 1-based start position (a start below 1 counts as 1).
int PosExCase(std::string_view search, std::string_view text, bool caseSensitive, int start);
// Last occurrence, counted without overlap: the last "aa" in "aaa" is at 1.
int LastPos(std::string_view search, std::string_view text);
int LastPosCase(std::string_view search, std::string_view text, bool caseSensitive);
bool ContainsText(std::string_view search, std::string_view text, bool caseSensitive);
bool ContainsAnyText(std::initializer_list<std::string_view> searches, std::string_view text,
                     bool caseSensitive);
bool ContainsAnyText(const std::vector<std::string>& searches, std::string_view text,
                     bool caseSensitive);
// Empty after trimming blanks and control characters.
bool IsBlank(std::string_view text);
// The first character of the trimmed text equals ch (a one-character text).
bool StartsWithChar(std::string_view text, std::string_view ch);
// The word after the keyword (found without regard to case) in a blank-separated text
// (line breaks separate too, double quotes enclose a word with blanks); empty when the
// keyword is missing or the last word. Finds the table after "from" in SQL.
std::string WordAfter(std::string_view keyword, std::string_view text);
// The word after the first place where `second` directly follows `first` (without
// regard to case); every character of `separators` counts as a blank. Finds the table
// after "insert" "into".
std::string WordAfterPair(std::string_view first, std::string_view second, std::string_view text,
                          std::string_view separators);

// ---- cut and split ---------------------------------------------------------------

// Before the first occurrence; empty when missing or at position 1.
std::string TextBefore(std::string_view delim, std::string_view text, bool caseSensitive);
// Before the first occurrence; the whole text when missing or at position 1.
std::string TextBeforeOrAll(std::string_view delim, std::string_view text, bool caseSensitive);
// After the first occurrence; the whole text when missing.
std::string TextAfter(std::string_view delim, std::string_view text, bool caseSensitive);
// Between the first start text and the first end text after it; empty when either is
// missing or the end text follows directly.
std::string TextBetween(std::string_view start, std::string_view end, std::string_view text,
                        bool caseSensitive);
// The last start text, and in the rest after it the last end text.
std::string TextBetweenLast(std::string_view start, std::string_view end, std::string_view text,
                            bool caseSensitive);
// Between <name> and </name> (name trimmed, any case); the default when that is empty.
std::string TagValue(std::string_view name, std::string_view text, std::string_view defaultValue);
// Splits at the first (first = true) or last delimiter: text keeps the part before, the
// result is the part after. Without a delimiter (or with an empty text or delimiter)
// the text stays and the result is empty.
std::string SplitAtDelim(std::string_view delim, std::string& text, bool first, bool caseSensitive);
std::string SplitAtFirst(std::string_view delim, std::string& text);
// Cuts start...end (delimiters included) out of text and returns the part between.
// Without a start text nothing changes (result empty); without an end text after it
// the whole rest from the start text is cut and returned without the start text.
std::string CutBetween(std::string_view start, std::string_view end, std::string& text);
// Returns the part before the first delimiter and leaves the part after it in text.
// Delimiter missing: empty result, text unchanged. Empty delimiter: the whole text is
// returned and text emptied.
std::string CutToken(std::string_view delim, std::string& text);
// Looks for the delimiter only inside the window (length bytes from the 1-based
// start). When found, returns the window's part before it and removes the first
// occurrence of that part followed by the delimiter from text; otherwise empty.
std::string CutTokenInRange(std::string_view delim, std::string& text, int windowStart,
                            int windowLength);
// Returns the part before the first delimiter and removes it; text then begins with the
// delimiter. Without regard to case only ASCII letters fold (umlauts compare by case).
std::string CutBefore(std::string_view delim, std::string& text, bool caseSensitive);
// The fields of text at delim (case-sensitive): empty fields are dropped, except the
// last one, which is always added ("a,b," gives a, b and an empty item).
void SplitToList(std::string_view text, std::string_view delim, StringList& list);
// Every separator becomes a line break; empty fields become empty lines.
void SplitToLines(std::string_view text, std::string_view separator, StringList& list);
// The words of a blank-separated text, each as a line ended by CR LF.
std::string WordsToLines(std::string_view text);

// ---- switch values of the option string -----------------------------------------

// The end text is appended to the options; the text between the switch and the next
// end text (any case), trimmed, cut before the first separator (when not empty) and
// trimmed again. Empty when the switch is missing.
std::string SwitchValue(std::string_view switchText, std::string_view endText,
                        std::string_view separator, std::string_view options);
// "0" + SwitchValue as an integer; 0 when missing, empty, signed or not a number.
int SwitchValueInt(std::string_view switchText, std::string_view endText,
                   std::string_view separator, std::string_view options);

// ---- padding, repetition and shape -----------------------------------------------

std::string Blanks(int count);
std::string CharLine(char c, int count);
std::string DashLine(int count);
std::string EqualsLine(int count);
std::string DashLineCRLF(int count);
std::string RepeatText(std::string_view text, int count);
// The text right-aligned in width characters with the fill text before it, cut at the
// left when longer: ("7", "0", 3) is "007", ("12345", "0", 3) is "345".
std::string PadLeftText(std::string_view text, std::string_view fill, int width);
// The last count characters (the whole text when shorter).
std::string RightText(std::string_view text, int count);
// At most the first count characters.
std::string TruncateText(std::string_view text, int count);
// The text without its last count characters, followed by the tail.
std::string ReplaceTail(int count, std::string_view text, std::string_view tail);
// Only the letters A-Z and a-z.
std::string OnlyLetters(std::string_view text);
// Moves the first marker of every line to the same column by inserting the first
// character of fill (a blank when fill is empty) before it; a line without the marker
// gets the fill at its start.
void AlignListAt(StringList& list, std::string_view marker, std::string_view fill);

// ---- conversions -----------------------------------------------------------------

// The trimmed text as a decimal 32-bit integer (optional sign); the default otherwise.
int StrToIntTrim(std::string_view text, int defaultValue);
int StrToIntDefTrim(std::string_view text, int defaultValue);
// True and the value, or false and 0.
bool TryStrToIntTrim(std::string_view text, int& value);
// The trimmed text as a decimal 64-bit integer (optional "+" or "-"); false when it is
// none or does not fit.
bool TryStrToInt64Trim(std::string_view text, std::int64_t& value);
// The trimmed text as a currency value (scaled by 10000) in the locale's number
// format; the default when it is not one.
Currency StrToCurrDefTrim(std::string_view text, Currency defaultValue);
// "text" with every inner double quote doubled.
std::string DoubleQuoted(std::string_view text);
// Every byte as two upper-case hexadecimal digits.
std::string HexText(std::string_view text);
// The text in the OEM code page 850 (one byte a character; a character without a
// Windows-1252 form becomes "?"). The result is CP850 bytes, not UTF-8.
std::string AnsiToOemText(std::string_view text);
// The extension without the dot, at most 3 characters; a name without extension
// gives the name with every "." removed, cut to 3 characters.
std::string FileExt3(std::string_view fileName);
std::string BoolToJaNein(bool flag);
std::string BoolToText(bool flag);
// Every occurrence replaced; the text is returned unchanged when the replacement
// itself contains the search text (compared as the search compares). The search
// starts again after each replacement, so occurrences formed by it are replaced too.
std::string ReplaceAllText(std::string_view text, std::string_view search,
                           std::string_view replacement, bool caseSensitive);
// Every occurrence replaced, left to right, without looking into what was put in (so a
// replacement that holds the search text is kept as it is). An empty search changes
// nothing.
std::string ReplaceEachText(std::string_view text, std::string_view search,
                            std::string_view replacement, bool caseSensitive);
// ReplaceEachText into out, giving up (false) as soon as the result would pass `limit`
// bytes, so that the work stays within the limit as well as the result. An empty search
// or no occurrence leaves out as a copy of the text (when it fits).
bool ReplaceEachTextWithin(std::string_view text, std::string_view search, std::string_view replacement,
                           bool caseSensitive, std::size_t limit, std::string& out);

}  // namespace kv
