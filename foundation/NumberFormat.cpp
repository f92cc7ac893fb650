/*
 * Turns numbers, amounts, byte counts and IPv4 addresses into text, reads some of them back, and
 * builds letter salutations and the newsletter key. The "n" formats for double and Currency both
 * split the value into integer and fraction digits and end in FormatDecimalDigits, so the final
 * rounding works on decimal digits, not on binary fractions. A Currency is a 64-bit count of
 * ten-thousandths, and the conversions rely on that scale. ParseNumber expects the locale's
 * decimal separator but takes no thousands separators, so a grouped text does not read back.
 */
#include "foundation/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

#include "foundation/NetHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

std::uint64_t Magnitude(std::int64_t v) {
  // Subtracting as unsigned also gives the right result, 2^63, for the smallest int64, whose
  // negation would overflow as a signed value.
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Integer digits with the locale's thousands separator.
std::string GroupDigits(std::string_view digits) {
  const char sep = Locale().ThousandSeparator;
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of 3, except at the front:
    // "1234567" is split at index 1 (6 left) and index 4 (3 left). A separator of '\0' turns
    // grouping off.
    if (i > 0 && sep != '\0' && (digits.size() - i) % 3 == 0) out.push_back(sep);
    out.push_back(digits[i]);
  }
  return out;
}

// Adds one to the last of the decimal digits; true when it carries out of the first.
bool IncrementCarries(std::string& digits) {
  // "129" becomes "130" and returns false; "99" becomes "00" and returns true. Empty digits return
  // true as well, which lets FormatDecimalDigits carry straight into the integer digits when no
  // decimals are wanted.
  for (std::size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return false;
    }
    digits[i - 1] = '0';
  }
  return true;
}

// "n" format from a non-negative decimal number given as integer and fraction digits,
// rounded half away from zero to `decimals` places.
std::string FormatDecimalDigits(bool negative, std::string intDigits, std::string fracDigits,
                                int decimals) {
  const auto d = static_cast<std::size_t>(decimals);
  if (fracDigits.size() > d) {
    // The first dropped digit alone decides. For 9.995 with two decimals it is 5, so "99" turns to
    // "00" and carries, "9" turns to "0" and carries, and the inserted "1" gives 10.00.
    const bool up = fracDigits[d] >= '5';
    fracDigits.resize(d);
    // Carry through the fraction, then the integer digits.
    if (up && IncrementCarries(fracDigits) && IncrementCarries(intDigits)) intDigits.insert(intDigits.begin(), '1');
  } else {
    fracDigits.append(d - fracDigits.size(), '0');
  }
  // Leading zeros go, and an empty integer part becomes "0". The minus is decided after rounding,
  // so -0.004 with two decimals shows no sign.
  const std::size_t firstNonZero = intDigits.find_first_not_of('0');
  intDigits = firstNonZero == std::string::npos ? std::string("0") : intDigits.substr(firstNonZero);
  const bool zero = intDigits == "0" && fracDigits.find_first_not_of('0') == std::string::npos;
  std::string out = negative && !zero ? "-" : "";
  out += GroupDigits(intDigits);
  if (d > 0) {
    out.push_back(Locale().DecimalSeparator);
    out += fracDigits;
  }
  return out;
}

// FormatDecimalDigits casts the count to size_t, where a negative one would become huge, so
// callers clamp it first.
int ClampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 18 ? 18 : decimals); }

struct ParsedNumber {
  bool negative = false;
  std::string intDigits;
  std::string fracDigits;
  bool hasExponent = false;
  int exponent = 0;
};

// [blanks] [sign] digits [decsep digits] [e [sign] digits] [blanks], at least one digit.
std::optional<ParsedNumber> ParseNumber(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  ParsedNumber n;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    n.negative = s[i] == '-';
    ++i;
  }
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < s.size() && isDigit(s[i])) n.intDigits.push_back(s[i++]);
  if (i < s.size() && s[i] == Locale().DecimalSeparator) {
    ++i;
    while (i < s.size() && isDigit(s[i])) n.fracDigits.push_back(s[i++]);
  }
  // With a comma as decimal separator "5," and ",5" both pass, while a lone "," or "-" is refused.
  if (n.intDigits.empty() && n.fracDigits.empty()) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNeg = s[i] == '-';
      ++i;
    }
    if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
    int e = 0;
    while (i < s.size() && isDigit(s[i])) {
      // The exponent stops growing at six digits and so cannot overflow int, but the remaining
      // digits are still consumed, or the end test below would fail.
      if (e < 100000) e = e * 10 + (s[i] - '0');
      ++i;
    }
    n.hasExponent = true;
    n.exponent = expNeg ? -e : e;
  }
  // Anything left over refuses the whole text: "12 kg" gives no number rather than 12.
  if (i != s.size()) return std::nullopt;
  return n;
}

std::string FormatBytes(std::int64_t bytes, double divisor, int decimals) {
  double q = static_cast<double>(bytes) / divisor;
  // Only four decimals of the quotient count. FormatFloatN then rounds the result again, so
  // 0.49996 becomes 0.5 here and prints as 1 without decimals.
  q = std::round(q * 10000.0) / 10000.0;
  return FormatFloatN(q, decimals);
}

constexpr char kKeyDigits[] =
    "0627561831421162444983344997395749291900702802456071666910901978251419990980997092373574"
    "982790664133840708272881682612";
// NewsletterKey uses one digit per byte, so this length is also the limit for its text, length
// fields included.
static_assert(sizeof kKeyDigits - 1 == 118, "the key table has 118 digits");

std::string AnsiOrBytes(std::string_view s) {
  // When the conversion yields nothing, the bytes are used as they came.
  if (std::optional<std::string> a = Utf8ToWin1252(s)) return *a;
  return std::string(s);
}

}  // namespace

// ---- zero padding ----------------------------------------------------------------

std::string ZeroPad(int width, std::int64_t value) {
  std::string s = std::to_string(value);
  // A width of 255 or more adds no zeros, and a number longer than the width stays whole.
  if (width < 255 && s.size() < static_cast<std::size_t>(width < 0 ? 0 : width)) {
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  }
  return s;
}

std::string ZeroPadFixed(int width, std::int64_t value) {
  std::string s = ZeroPad(width, value);
  // Cuts from the left, so the last digits stay: width 2 and value 2024 give "24".
  if (width > 0 && s.size() > static_cast<std::size_t>(width)) {
    s.erase(0, s.size() - static_cast<std::size_t>(width));
  }
  return s;
}

std::string ZeroPadInt64(int width, std::int64_t value) {
  // A width outside 1 to 16 means 16. The sign goes before the zeros and is not counted: width 4
  // and value -42 give "-0042".
  if (width <= 0 || width > 16) width = 16;
  std::string digits = std::to_string(Magnitude(value));
  if (digits.size() < static_cast<std::size_t>(width)) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return value < 0 ? "-" + digits : digits;
}

// ---- the locale's "n" format -----------------------------------------------------

std::string FormatFloatN(double value, int decimals) {
  decimals = ClampDecimals(decimals);
  // NaN and the infinities must leave here, since to_chars would write them as words that cannot
  // be split into digits.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // The shortest text that reads back as the value, so 0.125 and 2.675 round up as
  // they are written.
  char buf[1100];
  // The largest double has 309 integer digits and the smallest need a few hundred decimals, so the
  // buffer holds every finite value and the error code needs no test. The sign is passed on
  // separately through signbit.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t dot = text.find('.');
  std::string intDigits(text.substr(0, dot));
  std::string fracDigits = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
  return FormatDecimalDigits(std::signbit(value), std::move(intDigits), std::move(fracDigits),
                             decimals);
}

std::string FormatCurrN(Currency value, int decimals) {
  decimals = ClampDecimals(decimals);
  const std::uint64_t m = Magnitude(value);
  std::string frac = std::to_string(m % 10000);
  // to_string drops the leading zeros of the remainder. For 10005, which is 1.0005, it gives "5",
  // and without the padding the amount would read as 1.5.
  frac.insert(0, 4 - frac.size(), '0');
  return FormatDecimalDigits(value < 0, std::to_string(m / 10000), std::move(frac), decimals);
}

bool TryStrToFloat(std::string_view text, double& out) {
  const std::optional<ParsedNumber> n = ParseNumber(text);
  if (!n) return false;
  // Rebuilt with a point and at least one integer digit, as from_chars ignores the locale: ",5"
  // becomes "0.5". On failure out keeps its old value.
  std::string c = n->negative ? "-" : "";
  c += n->intDigits.empty() ? "0" : n->intDigits;
  if (!n->fracDigits.empty()) c += "." + n->fracDigits;
  if (n->hasExponent) c += "e" + std::to_string(n->exponent);
  double v = 0;
  const auto res = std::from_chars(c.data(), c.data() + c.size(), v);
  if (res.ec != std::errc() || res.ptr != c.data() + c.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool TryStrToCurr(std::string_view text, Currency& out) {
  const std::optional<ParsedNumber> n = ParseNumber(text);
  if (!n) return false;
  if (n->hasExponent) {
    double v = 0;
    if (!TryStrToFloat(text, v)) return false;
    // DoubleToCurr would clamp an amount that is too large, but here it must fail, so the range is
    // tested first.
    if (std::fabs(v) * 10000.0 >= 9.2233720368547758e18) return false;
    out = DoubleToCurr(v);
    return true;
  }
  // Exact: integer digits, four decimals, the fifth rounds half away from zero.
  std::string frac = n->fracDigits;
  // For 1.23456 the fifth decimal is 6: the digits 1 and 2345 give 12345, and rounding up makes it
  // 12346, that is 1.2346.
  const bool up = frac.size() > 4 && frac[4] >= '5';
  frac.resize(4, '0');
  std::uint64_t m = 0;
  const std::uint64_t limit = n->negative ? Magnitude(kInt64Min) : static_cast<std::uint64_t>(kInt64Max);
  for (char ch : n->intDigits + frac) {
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tested before multiplying, so m * 10 + digit cannot pass the limit. That limit is one higher
    // for negative amounts, because int64 reaches one further down.
    if (m > (limit - digit) / 10) return false;
    m = m * 10 + digit;
  }
  if (up) {
    if (m == limit) return false;
    ++m;
  }
  // Negated as unsigned, so that the smallest int64 can be reached without signed overflow.
  out = n->negative ? static_cast<Currency>(std::uint64_t{0} - m) : static_cast<Currency>(m);
  return true;
}

Currency DoubleToCurr(double value) {
  if (std::isnan(value)) return 0;
  const double scaled = std::round(value * 10000.0);
  // Both bounds are 2^63. Casting a double at or above it would be undefined, so values out of
  // range are clamped instead.
  if (scaled >= 9.2233720368547758e18) return kInt64Max;
  if (scaled <= -9.2233720368547758e18) return kInt64Min;
  return static_cast<Currency>(scaled);
}

double CurrToDouble(Currency value) { return static_cast<double>(value) / 10000.0; }

std::string FormatThousands(std::int64_t value) {
  const std::string digits = std::to_string(Magnitude(value));
  return (value < 0 ? "-" : "") + GroupDigits(digits);
}

std::string FormatKB(std::int64_t bytes, int decimals) { return FormatBytes(bytes, 1024.0, decimals); }
std::string FormatMB(std::int64_t bytes, int decimals) {
  return FormatBytes(bytes, 1024.0 * 1024.0, decimals);
}
std::string FormatGB(std::int64_t bytes, int decimals) {
  return FormatBytes(bytes, 1024.0 * 1024.0 * 1024.0, decimals);
}
std::string FormatTB(std::int64_t bytes, int decimals) {
  return FormatBytes(bytes, 1024.0 * 1024.0 * 1024.0 * 1024.0, decimals);
}

std::string FormatInt64(int width, std::int64_t value) {
  const std::string s = FormatThousands(value);
  // A negative width pads to 16 characters and does not cut. Zero gives the text as it is, and a
  // positive width goes to FormatWidth, which shortens a text that is too long.
  if (width < 0) return s.size() < 16 ? Blanks(static_cast<int>(16 - s.size())) + s : s;
  return width == 0 ? s : FormatWidth(width, s);
}

std::string FormatCurrWidth(int width, int decimals, Currency value) {
  if (decimals < 0) decimals = 0;
  const std::string s = FormatCurrN(value, decimals);
  if (width <= 0) return s;
  // The width covers the integer part alone, so the separator and the decimals are added: width 6
  // with 2 decimals makes 9 characters.
  return FormatWidth(decimals > 0 ? width + decimals + 1 : width, s);
}

std::string FormatWidth(int width, std::string_view text) {
  if (width <= 0) return Trim(text);
  // Counted in characters, not bytes, so that a text with umlauts still lines up.
  const std::size_t n = Utf8Length(text);
  const auto w = static_cast<std::size_t>(width);
  if (n < w) return Blanks(static_cast<int>(w - n)) + std::string(text);
  return TruncateText(text, width);
}

std::int64_t RoundHalfUp(double value) {
  if (std::isnan(value)) return 0;
  const double frac = value - std::trunc(value);
  const double r = frac >= 0.5 ? std::ceil(value) : std::floor(value);
  if (r >= 9.2233720368547758e18) return kInt64Max;
  if (r <= -9.2233720368547758e18) return kInt64Min;
  return static_cast<std::int64_t>(r);
}

std::int64_t CurrToMilli(Currency value) {
  std::int64_t q = value / 10;
  const std::int64_t r = value % 10;
  // The remainder has the sign of the value, so each direction needs its own test: 12345 becomes
  // 1235 and -12345 becomes -1235.
  if (r >= 5) ++q;
  if (r <= -5) --q;
  return q;
}

// ---- IPv4 address texts ----------------------------------------------------------

std::string IP4FormatParts(std::uint32_t address, std::string_view sep,
                           const std::array<IP4OctetForm, 4>& forms) {
  std::string out;
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    const IP4OctetForm& f = forms[static_cast<std::size_t>(i)];
    if (!f.shown) continue;
    // The shift runs 24, 16, 8, 0, so the octet in the highest byte is written first.
    const unsigned octet = (address >> (24 - 8 * i)) & 0xFFu;
    char buf[8];
    if (f.hex) {
      std::snprintf(buf, sizeof buf, "%02X", octet);
    } else if (f.threeDigits) {
      std::snprintf(buf, sizeof buf, "%03u", octet);
    } else {
      std::snprintf(buf, sizeof buf, "%u", octet);
    }
    // Placed before each shown octet but the first, so left-out octets leave no stray separators.
    if (any) out.append(sep);
    out.append(buf);
    any = true;
  }
  return out;
}

std::string MyIP4Text(int flags, std::string_view sep) {
  std::array<IP4OctetForm, 4> forms;
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of flags stands for the first octet and bit 3 for the last: flags 12 shows only the
    // last two.
    forms[static_cast<std::size_t>(i)] = IP4OctetForm{(flags & (1 << i)) != 0, true, false};
  }
  return IP4FormatParts(MyIP4Int(), sep, forms);
}

std::uint32_t IP4ToIntParts(std::string_view dotted) {
  std::string rest(dotted);
  std::array<std::string, 4> parts;
  // Takes the text before each of the first three dots and leaves the rest as the fourth part.
  // Fewer dots, or a part that is no number, give 0.
  for (int i = 0; i < 3; ++i) {
    const std::size_t p = rest.find('.');
    if (p == std::string::npos) return 0;
    parts[static_cast<std::size_t>(i)] = rest.substr(0, p);
    rest.erase(0, p + 1);
  }
  parts[3] = rest;
  std::uint32_t result = 0;
  for (const std::string& part : parts) {
    int v = 0;
    if (!TryStrToIntTrim(part, v)) return 0;
    // Each step moves the earlier parts up one byte, so the first part ends in the highest byte,
    // the order IP4FormatParts expects.
    result = result * 256u + static_cast<std::uint32_t>(v);
  }
  return result;
}

// ---- letters and mailing ---------------------------------------------------------

std::string AnredeEndung(int kind) {
  // The endings join "Sehr geehrte" directly, so their first character matters: kind 1 gives "Sehr
  // geehrter Herr " and kind 2 "Sehr geehrte Frau ".
  switch (kind) {
    case 1: return "r Herr ";
    case 2: return " Frau ";
    case 3: return "s Fr\xC3\xA4ulein ";
    case 4: return " Damen und Herren";
    case 5: return "r Rechtsanwalt ";
    case 6: return " Rechtsanw\xC3\xA4lte ";
    case 7: return " Rechtsanw\xC3\xA4ltin ";
    case 8: return " Frau <NAME>, sehr geehrter Herr ";
    case 9: return " Damen und Herren";
    default: return {};
  }
}

std::string BriefAnrede(std::string_view title, std::string_view surname,
                        std::string_view namePart, int kind, std::string_view extra) {
  std::string prefix;
  // Only these two titles are taken over, and in this order: "Dr. Prof." also gives "Prof. Dr. ".
  if (ContainsText("Prof.", title, true)) prefix += "Prof. ";
  if (ContainsText("Dr.", title, true)) prefix += "Dr. ";
  if (!namePart.empty()) prefix += std::string(namePart) + " ";
  const std::string extraText = extra.empty() ? std::string() : std::string(extra) + " ";
  const std::string ending = AnredeEndung(kind);
  const std::string name(surname);
  switch (kind) {
    case 1:
    case 2:
      return ending + prefix + extraText + name + ",";
    case 3:
    case 5:
    case 7:
    case 8: {
      std::string e = ending;
      const std::size_t p = e.find("<NAME>");
      // Only kind 8 has the mark. With surname "Muster" and nothing else it gives " Frau Muster,
      // sehr geehrter Herr Muster,". Kinds 3, 5 and 7 use the surname alone, without titles, name
      // part or extra text.
      if (p != std::string::npos) e.replace(p, 6, prefix + extraText + name);
      return e + name + ",";
    }
    default:
      // Kinds 4, 6 and 9 address a group and take no name; an unknown kind gives just the comma.
      return ending + ",";
  }
}

std::string BriefAnredeZeile(std::string_view title, std::string_view surname,
                             std::string_view namePart, int kind, std::string_view extra) {
  return "Sehr geehrte" + BriefAnrede(title, surname, namePart, kind, extra);
}

std::string NewsletterKey(std::string_view text1, std::string_view text2, std::string_view text3) {
  const std::string a = AnsiOrBytes(text1);
  const std::string b = AnsiOrBytes(text2);
  const std::string c = AnsiOrBytes(text3);
  // The lengths of the three texts come first, with at least two digits each: "ab", "c" and an
  // empty text give "020100abc". They count bytes after the conversion above.
  const std::string plain = ZeroPadInt64(2, static_cast<std::int64_t>(a.size())) +
                            ZeroPadInt64(2, static_cast<std::int64_t>(b.size())) +
                            ZeroPadInt64(2, static_cast<std::int64_t>(c.size())) + a + b + c;
  // Keeps the index into kKeyDigits within the table. With six length digits, 112 bytes remain for
  // the three texts together.
  if (plain.size() > sizeof kKeyDigits - 1) {
    throw std::out_of_range("NewsletterKey: Text länger als die Schlüsseltabelle");
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(plain.size() * 2);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // The cast to unsigned char keeps bytes above 127 from turning negative, and the remainder
    // keeps the code within two hex digits. An "a" (97) with key digit 5 gives 102, written as
    // "66".
    const unsigned code =
        (static_cast<unsigned char>(plain[i]) + static_cast<unsigned>(kKeyDigits[i] - '0')) % 256u;
    out.push_back(kHex[code >> 4]);
    out.push_back(kHex[code & 0x0F]);
  }
  return out;
}

}  // namespace kv
