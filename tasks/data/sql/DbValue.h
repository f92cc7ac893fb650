#pragma once
// Typed values of the database layer: what a result column holds and what a statement
// takes as a bound parameter. Dates keep their parts, so years before 1900 and after
// 2100 survive unchanged; exact numbers keep their scale.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class DbType { Null, Integer, Decimal, Float, Boolean, Text, Date, Time, DateTime, Blob };

// A calendar date and a time of day to 1/10000 second, as the engines keep them.
struct DbDateTime {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0;
  int Fraction = 0;  // 1/10000 second
};

struct DbValue {
  DbType Type = DbType::Null;
  std::int64_t Int = 0;  // Integer, Boolean; Decimal: the unscaled number
  int Scale = 0;         // Decimal: digits after the point
  double Float = 0.0;
  std::string Bytes;     // Text (UTF-8), Blob (raw bytes)
  DbDateTime When;       // Date, Time, DateTime

  bool IsNull() const { return Type == DbType::Null; }

  static DbValue Null() { return {}; }
  static DbValue OfInt(std::int64_t v);
  static DbValue OfDecimal(std::int64_t unscaled, int scale);
  static DbValue OfFloat(double v);
  static DbValue OfBool(bool v);
  static DbValue OfText(std::string_view v);
  static DbValue OfBlob(std::string_view v);
  static DbValue OfDate(int year, int month, int day);
  static DbValue OfTime(int hour, int minute, int second, int fraction = 0);
  static DbValue OfDateTime(const DbDateTime& when);
};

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

}  // namespace kv
