#pragma once
// Typed values of the database layer: what a result column holds and what a statement
// takes as a bound parameter. Dates keep their parts, so years before 1900 and after
// 2100 survive unchanged; exact numbers keep their scale and every digit (also beyond
// 64 bits); times keep every digit of their fraction.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class DbType { Null, Integer, Decimal, Float, Boolean, Text, Date, Time, DateTime, Blob };

// A calendar date and a time to the nanosecond, finer than any engine keeps them
// (Firebird 1/10000 second, MariaDB microseconds, MS SQL 100 nanoseconds).
struct DbDateTime {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0;
  // A time below zero: MySQL's TIME is a span from -838:59:59 to 838:59:59, so Hour
  // may also pass 23 there.
  bool Negative = false;
  int Nanosecond = 0;  // the fraction of the second, 0 to 999,999,999
};

struct DbValue {
  DbType Type = DbType::Null;
  std::int64_t Int = 0;  // Integer, Boolean; Decimal: the unscaled number
  int Scale = 0;         // Decimal: digits after the point
  double Float = 0.0;
  // Text (UTF-8), Blob (raw bytes); an Integer or Decimal beyond 64 bits (an unsigned
  // BIGINT, a DECIMAL(38)): its digits, see IsWide.
  std::string Bytes;
  DbDateTime When;       // Date, Time, DateTime

  bool IsNull() const { return Type == DbType::Null; }
  // A number that does not fit 64 bits: Bytes holds it as "-123456789012345678901.50"
  // (a point, exactly Scale digits behind it, no leading zeros), Int is 0.
  bool IsWide() const { return (Type == DbType::Integer || Type == DbType::Decimal) && !Bytes.empty(); }

  static DbValue Null() { return {}; }
  static DbValue OfInt(std::int64_t v);
  static DbValue OfDecimal(std::int64_t unscaled, int scale);
  static DbValue OfFloat(double v);
  static DbValue OfBool(bool v);
  static DbValue OfText(std::string_view v);
  static DbValue OfBlob(std::string_view v);
  static DbValue OfDate(int year, int month, int day);
  static DbValue OfTime(int hour, int minute, int second);
  // A time with its fraction (When.Nanosecond) and, for a span, its sign.
  static DbValue OfTime(const DbDateTime& when);
  static DbValue OfDateTime(const DbDateTime& when);
};

// A number as a driver writes it ("-12.340", "18446744073709551615", "+7"; blanks
// around it allowed): an Integer without a point, else a Decimal whose scale is the
// digits behind the point, at least minScale (padded with zeros), wide where it does
// not fit 64 bits. False for any other text.
bool ParseDbNumber(std::string_view text, int minScale, DbValue& out);

// The value as a grid or a control column shows it: "" for null, the program's date
// and time formats (dd.mm.yyyy, hh:nn:ss), the decimal comma of the locale record for
// decimals and floats, "True"/"False", text and BLOB bytes as they are.
std::string DbValueText(const DbValue& v);
// The same as DbValueText, but exact, for files that are read back: times keep their
// fraction ("13:14:15.1234", trailing zeros left out), doubles have as many digits as
// they need to read back as the same double.
std::string DbValueTextExact(const DbValue& v);
// A date, time or timestamp as ISO text ("9999-12-31", "13:14:15.1234",
// "0001-01-01 00:00:00"), as every SQL engine reads it; empty for other types.
std::string DbDateTimeIso(const DbValue& v);
// The exact number as text with "." ("-12.3400" for -123400 at scale 4).
std::string DecimalText(std::int64_t unscaled, int scale, char point);
// An Integer or Decimal exactly, wide ones too, with the given decimal separator.
std::string DbNumberText(const DbValue& v, char point);
// The time of day (or span) exactly: "13:14:15.5", "-838:59:59", every digit of the
// fraction but trailing zeros.
std::string DbTimeText(const DbDateTime& when);
// How many digits the fraction needs (0 to 9): 1 for .5, 6 for .123456.
int FractionDigits(int nanosecond);

}  // namespace kv
