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
// The same layout with as many digits as the value needs to read back as the same
// double (at most 17): 0.1 stays "0.1", the largest double is "1.7976931348623157E308".
std::string FloatToStrExact(double value, char decimalSeparator);

}  // namespace kv
