#pragma once
// Floating-point values as the platform's default conversion wrote them: general
// format with up to 15 significant digits, no trailing zeros, an exponent ("1E-5",
// "1,5E20") below 0.0001 and from 1E15 on.
#include <string>

namespace kv {

// With the locale's decimal separator (Locale().DecimalSeparator): 5.5 gives "5,5".
std::string FloatToStr(double value);
// With the given decimal separator; SQL texts use ".".
std::string FloatToStrSep(double value, char decimalSeparator);

}  // namespace kv
