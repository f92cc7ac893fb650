#include "foundation/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/DateTime.h"

namespace kv {

namespace {

// The texts every layout shares: no digits to lay out.
std::optional<std::string> SpecialText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return "0";  // also -0
  return std::nullopt;
}

// A value's text from to_chars' scientific form ("-8.71e+01"): fixed from 0.0001 up to
// below 1E15, else the digits with "E" and the exponent without its plus and zeros.
std::string LayOut(std::string_view scientific, char decimalSeparator) {
  std::string out;
  if (scientific.front() == '-') {
    out.push_back('-');
    scientific.remove_prefix(1);
  }
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
  if (exponent < -4 || exponent >= 15) {
    out.push_back(digits[0]);
    if (digits.size() > 1) out += decimalSeparator + digits.substr(1);
    out += 'E' + std::to_string(exponent);
    return out;
  }
  if (exponent < 0) return out + '0' + decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + decimalSeparator + digits.substr(whole);
}

}  // namespace

std::string FloatToStrSep(double value, char decimalSeparator) {
  if (auto special = SpecialText(value)) return *special;
  char buf[64];
  // to_chars does not look at the C locale, unlike printf.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  return LayOut(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), decimalSeparator);
}

std::string FloatToStrShortest(double value, char decimalSeparator) {
  if (auto special = SpecialText(value)) return *special;
  char buf[64];
  // Without a precision to_chars gives the shortest digits that read back exactly.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return LayOut(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), decimalSeparator);
}

std::string FloatToStr(double value) { return FloatToStrSep(value, Locale().DecimalSeparator); }

}  // namespace kv
