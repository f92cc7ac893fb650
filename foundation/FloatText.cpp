#include "foundation/FloatText.h"

#include <charconv>
#include <cmath>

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

std::string FloatToStrExact(double value, char decimalSeparator) {
  if (std::isnan(value) || std::isinf(value) || value == 0.0) return FloatToStrSep(value, decimalSeparator);
  char buf[64];
  // The shortest digits that read back exactly, then placed as the 15-digit form
  // places them: fixed from 1E-4 up to below 1E15, else with an exponent.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const std::size_t e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  if (exponent < -4 || exponent >= 15) return GeneralLayout(sci, decimalSeparator);
  res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return GeneralLayout(std::string(buf, res.ptr), decimalSeparator);
}

std::string FloatToStr(double value) { return FloatToStrSep(value, Locale().DecimalSeparator); }

}  // namespace kv
