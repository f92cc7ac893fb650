#pragma once
// Floating-point values as the platform's default conversion wrote them: general
// format with up to 15 significant digits, no trailing zeros, an exponent ("1E-5",
// "1,5E20") below 0.0001 and from 1E15 on.
#include <string>
#include <string_view>

namespace kv {

// With the locale's decimal separator (Locale().DecimalSeparator): 5.5 gives "5,5".
std::string FloatToStr(double value);
// With the given decimal separator; SQL texts use ".".
std::string FloatToStrSep(double value, char decimalSeparator);
// The same layout with as many digits as the value needs to read back as the same
// double (at most 17): 0.1 stays "0.1", the largest double is "1.7976931348623157E308".
std::string FloatToStrExact(double value, char decimalSeparator);
// The same for a single-precision value (a FLOAT or REAL column): the digits that read
// back as the same single, 0.1f is "0.1" (not the 17 digits of its double).
std::string SingleToStrExact(float value, char decimalSeparator);

// A finite value's shortest decimal that reads back as the same value: its digits
// without leading or trailing zeros ("0" for zero) and the power of ten of the first
// digit, so that 35 is {"35", 1} and 0.001 is {"1", -3}.
struct FloatDigits {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};
FloatDigits ShortestDigits(double value);
// For a single-precision value: the shortest digits that read back as the same single
// and never lie beyond the largest single, so that a database that checks the range of
// what it reads takes them (the largest is 3.4028234E38, not 3.4028235E38, which lies
// above it and reads back as it only by rounding).
FloatDigits ShortestSingleDigits(float value);
// The digits in the layout of FloatToStr: fixed from 1E-4 up to below 1E15, else with an
// exponent.
std::string FloatDigitsText(const FloatDigits& digits, char decimalSeparator);

}  // namespace kv
