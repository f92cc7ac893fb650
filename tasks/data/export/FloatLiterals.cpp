#include "tasks/data/export/FloatLiterals.h"

#include <cmath>
#include <cstdint>

#include "foundation/FloatText.h"
#include "foundation/sql/SqlLiterals.h"

namespace kv {

namespace {

constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;  // integers a double holds exactly
constexpr int kExactPower = 22;                                 // 10^22 is the last exact power of ten

// The digits with an exponent: "1.5E30", "1E-1".
std::string WithExponent(const FloatDigits& d, const std::string& digits, int exponent) {
  std::string out = d.Negative ? "-" : "";
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + "E" + std::to_string(exponent);
}

// Firebird reads a literal with an exponent by gathering its digits in a double and
// multiplying or dividing that once by the power of ten of its scale (the exponent less
// the digits after the point); a scale beyond 308 either way it refuses. That reads
// exactly when the digits stay below 2^53 and the power is at most 10^22, both then
// exact doubles: the one operation rounds correctly. Other literals may come back one
// unit in the last place off (1E-307) or be refused (2.2250738585072014E-308, the
// smallest normal double); such a value is written as the exact product of an integer and
// a power of two, which the engine computes without rounding.
std::string FirebirdLiteral(const FloatDigits& d, double value) {
  std::string digits = d.Digits;
  std::uint64_t mantissa = 0;
  for (char c : digits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
  int scale = d.Exponent - static_cast<int>(digits.size()) + 1;
  // Zeros after the digits move a large scale into the digits: 1.5E30 as 1.50000000E30.
  while (scale > kExactPower && mantissa * 10 < kExactDigits) {
    mantissa *= 10;
    digits += '0';
    --scale;
  }
  if (mantissa < kExactDigits && scale >= -kExactPower && scale <= kExactPower)
    return WithExponent(d, digits, d.Exponent);
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction * 2^exponent
  auto integer = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int power = exponent - 53;
  while ((integer & 1) == 0) {
    integer >>= 1;
    ++power;
  }
  return (d.Negative ? "-" : "") + std::to_string(integer) + "*power(2," + std::to_string(power) + ")";
}

}  // namespace

FloatWidth FloatWidthOf(const DbColumn& column) {
  return column.Type == DbType::Float && column.Size == 4 ? FloatWidth::Single : FloatWidth::Double;
}

std::string ExportFloatText(double value, FloatWidth width, char decimalSeparator) {
  return width == FloatWidth::Single ? SingleToStrExact(static_cast<float>(value), decimalSeparator)
                                     : FloatToStrExact(value, decimalSeparator);
}

std::string FloatSqlLiteral(double value, FloatWidth width, int dialect) {
  if (value == 0.0) return std::signbit(value) ? "-0E0" : "0E0";
  const FloatDigits d =
      width == FloatWidth::Single ? ShortestSingleDigits(static_cast<float>(value)) : ShortestDigits(value);
  if (dialect == kSqlDialectFirebird) return FirebirdLiteral(d, value);
  return WithExponent(d, d.Digits, d.Exponent);
}

}  // namespace kv
