#include "foundation/FloatText.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/DateTime.h"

namespace kv {

namespace {

// The general layout of a to_chars text: the mantissa with the separator, an exponent
// as "E20" or "E-5".
std::string GeneralLayout(const std::string& raw, char decimalSeparator) {
  std::string out;
  out.reserve(raw.size());
  std::size_t e = raw.find('e');
  std::string mantissa = raw.substr(0, e);
  for (char c : mantissa) out.push_back(c == '.' ? decimalSeparator : c);
  if (e != std::string::npos) {
    // "e+20" -> "E20", "e-05" -> "E-5".
    out.push_back('E');
    std::size_t i = e + 1;
    if (raw[i] == '-') out.push_back('-');
    if (raw[i] == '+' || raw[i] == '-') ++i;
    while (i + 1 < raw.size() && raw[i] == '0') ++i;
    out.append(raw, i, std::string::npos);
  }
  return out;
}

}  // namespace

std::string FloatToStrSep(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return "0";  // also -0
  char buf[64];
  // to_chars does not look at the C locale, unlike printf.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return GeneralLayout(std::string(buf, res.ptr), decimalSeparator);
}

namespace {

// The digits of to_chars's scientific form ("-3.5e+01").
FloatDigits DigitsOf(std::string_view sci) {
  FloatDigits d;
  std::size_t i = 0;
  if (i < sci.size() && sci[i] == '-') d.Negative = true, ++i;
  const std::size_t e = sci.find('e');
  for (; i < e; ++i)
    if (sci[i] != '.') d.Digits.push_back(sci[i]);
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  d.Exponent = d.Digits == "0" ? 0 : exponent;
  return d;
}

std::string Scientific(double value, int precision) {
  char buf[64];
  const auto res = precision < 0 ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                                 : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
  return std::string(buf, res.ptr);
}

// The decimal digits read as a single: exact (from_chars rounds correctly) and within range.
bool ReadsBackAsSingle(const FloatDigits& d, float value) {
  const std::string text = (d.Negative ? "-" : "") + d.Digits.substr(0, 1) + "." + d.Digits.substr(1) + "e" +
                           std::to_string(d.Exponent);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  return std::fabs(back) <= std::numeric_limits<float>::max() && static_cast<float>(back) == value;
}

}  // namespace

FloatDigits ShortestDigits(double value) { return DigitsOf(Scientific(value, -1)); }

FloatDigits ShortestSingleDigits(float value) {
  // The shortest digits of the single first; where they lie beyond the range (only at
  // its end), the digits of each precision rounded and cut towards zero, the first that
  // reads back. Nine digits cut towards zero always do.
  const FloatDigits shortest = DigitsOf([&] {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return std::string(buf, res.ptr);
  }());
  if (ReadsBackAsSingle(shortest, value)) return shortest;
  for (int precision = 0; precision < 9; ++precision) {
    FloatDigits rounded = DigitsOf(Scientific(value, precision));
    if (ReadsBackAsSingle(rounded, value)) return rounded;
    // Cut: the first precision + 1 digits of the exact double, its 17 digits cut.
    FloatDigits cut = DigitsOf(Scientific(value, 16));
    cut.Digits.resize(std::min<std::size_t>(cut.Digits.size(), static_cast<std::size_t>(precision) + 1));
    while (cut.Digits.size() > 1 && cut.Digits.back() == '0') cut.Digits.pop_back();
    if (ReadsBackAsSingle(cut, value)) return cut;
  }
  return DigitsOf(Scientific(value, 8));
}

std::string FloatDigitsText(const FloatDigits& d, char decimalSeparator) {
  if (d.Digits == "0") return "0";
  std::string out = d.Negative ? "-" : "";
  const int n = static_cast<int>(d.Digits.size());
  if (d.Exponent < -4 || d.Exponent >= 15) {
    out += d.Digits.substr(0, 1);
    if (n > 1) out += decimalSeparator + d.Digits.substr(1);
    return out + "E" + std::to_string(d.Exponent);
  }
  if (d.Exponent < 0) return out + "0" + decimalSeparator + std::string(static_cast<std::size_t>(-d.Exponent - 1), '0') + d.Digits;
  const int whole = d.Exponent + 1;
  if (n <= whole) return out + d.Digits + std::string(static_cast<std::size_t>(whole - n), '0');
  return out + d.Digits.substr(0, static_cast<std::size_t>(whole)) + decimalSeparator +
         d.Digits.substr(static_cast<std::size_t>(whole));
}

std::string FloatToStrExact(double value, char decimalSeparator) {
  if (std::isnan(value) || std::isinf(value) || value == 0.0) return FloatToStrSep(value, decimalSeparator);
  return FloatDigitsText(ShortestDigits(value), decimalSeparator);
}

std::string SingleToStrExact(float value, char decimalSeparator) {
  if (std::isnan(value) || std::isinf(value) || value == 0.0f) return FloatToStrSep(value, decimalSeparator);
  return FloatDigitsText(ShortestSingleDigits(value), decimalSeparator);
}

std::string FloatToStr(double value) { return FloatToStrSep(value, Locale().DecimalSeparator); }

}  // namespace kv
