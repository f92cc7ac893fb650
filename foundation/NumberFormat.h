#pragma once
// Numbers as the program shows and writes them: zero padding, the locale's "n"
// format (thousands and decimal separators of Locale()), widths, byte units, IPv4
// address texts, letter salutations and the mailing token.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// A currency value: a 64-bit integer scaled by 10000 (four decimals).
using Currency = std::int64_t;
constexpr Currency kCurrencyScale = 10000;

// The foundation's formatting component. It has no behaviour of its own; the start-up
// creates the one instance and frees it at shut-down.
class tXformat {
 public:
  tXformat() = default;
};

// ---- zero padding ----------------------------------------------------------------

// The decimal digits left-filled with "0" to width (when width is below 255); never
// cut. A minus sign counts as a character and the zeros go before it: (3, -5) is "0-5".
std::string ZeroPad(int width, std::int64_t value);
// ZeroPad, then for a width above 0 exactly the last width characters: (2, 2026) is "26".
std::string ZeroPadFixed(int width, std::int64_t value);
// At least width digits ("%.*d"); a width of 0 or less or above 16 counts as 16; a
// negative value keeps its sign before the digits: (3, -5) is "-005".
std::string ZeroPadInt64(int width, std::int64_t value);

// ---- the locale's "n" format -----------------------------------------------------

// The value with the locale's thousands separator and decimal separator, rounded half
// away from zero to `decimals` places (0 to 18): 1234567.891 with 2 is "1.234.567,89".
std::string FormatFloatN(double value, int decimals);
// The same, exact, for a currency value.
std::string FormatCurrN(Currency value, int decimals);
// Reading numbers as the locale writes them: optional blanks around, optional sign,
// digits with the locale's decimal separator, optional exponent; no thousands
// separators. Nothing else may follow.
bool TryStrToFloat(std::string_view text, double& out);
// As TryStrToFloat, exact to four decimals (more are rounded half away from zero);
// false outside the currency range.
bool TryStrToCurr(std::string_view text, Currency& out);
Currency DoubleToCurr(double value);  // rounded half away from zero, clamped to the range
double CurrToDouble(Currency value);

// The value with thousands separators, no decimals.
std::string FormatThousands(std::int64_t value);
// The byte count in KiB, MiB, GiB or TiB, rounded to four decimals, then with
// thousands separators and the given decimals.
std::string FormatKB(std::int64_t bytes, int decimals);
std::string FormatMB(std::int64_t bytes, int decimals);
std::string FormatGB(std::int64_t bytes, int decimals);
std::string FormatTB(std::int64_t bytes, int decimals);
// With thousands separators and no decimals. Width below 0: right-aligned in 16;
// width 0: trimmed; above 0: right-aligned in width and cut to width (FormatWidth).
std::string FormatInt64(int width, std::int64_t value);
// With thousands separators and the decimals. Width 0 (or below): trimmed; width and
// decimals above 0: right-aligned in width + decimals + 1 and cut to that; decimals 0:
// right-aligned in width and cut to it.
std::string FormatCurrWidth(int width, int decimals, Currency value);
// Width above 0: right-aligned with leading blanks, cut to the first width characters
// when longer; width 0 or below: the text trimmed.
std::string FormatWidth(int width, std::string_view text);
// The next integer up when the signed fractional part is 0.5 or more, else the next
// integer down: 2.5 -> 3, -2.3 -> -3, -2.5 -> -3. Clamped to the 64-bit range.
std::int64_t RoundHalfUp(double value);
// The value in thousandths (rounded half away from zero).
std::int64_t CurrToMilli(Currency value);

// ---- IPv4 address texts ----------------------------------------------------------

struct IP4OctetForm {
  bool shown = true;
  bool threeDigits = false;  // decimal zero-padded to three digits
  bool hex = false;          // two upper-case hexadecimal digits (wins over threeDigits)
};
// The shown octets of the address (first octet in the highest byte), joined by sep.
std::string IP4FormatParts(std::uint32_t address, std::string_view sep,
                           const std::array<IP4OctetForm, 4>& forms);
// This computer's address; flag bit 0 shows the first octet ... bit 3 the fourth, each
// as three digits: (15, ".") gives "192.168.001.005".
std::string MyIP4Text(int flags, std::string_view sep);
// "a.b.c.d" as a*2^24 + b*2^16 + c*2^8 + d (parts not range-checked, modulo 2^32);
// 0 with fewer than three dots or a part that is not an integer.
std::uint32_t IP4ToIntParts(std::string_view dotted);

// ---- letters and mailing ---------------------------------------------------------

// The salutation ending of kind 1 to 9 ("r Herr ", " Frau " ...); empty for others.
std::string AnredeEndung(int kind);
// What follows "Sehr geehrte": kind 1 with title "Dr." and surname "Meier" gives
// "r Herr Dr. Meier,".
std::string BriefAnrede(std::string_view title, std::string_view surname,
                        std::string_view namePart, int kind, std::string_view extra);
// "Sehr geehrte" + BriefAnrede.
std::string BriefAnredeZeile(std::string_view title, std::string_view surname,
                             std::string_view namePart, int kind, std::string_view extra);
// The hexadecimal token of a mailing: the three lengths (two digits at least) and the
// texts, every byte mixed with a digit of the key table. The texts are taken in
// Windows-1252 where they fit. Throws std::out_of_range when the plain text is longer
// than the key table (118 bytes).
std::string NewsletterKey(std::string_view text1, std::string_view text2, std::string_view text3);

}  // namespace kv
