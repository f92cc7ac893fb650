#include "tasks/data/sql/DbValue.h"


#include "foundation/FloatText.h"
#include "platform/DateTime.h"

namespace kv {

DbValue DbValue::OfInt(std::int64_t v) {
  DbValue r;
  r.Type = DbType::Integer;
  r.Int = v;
  return r;
}
DbValue DbValue::OfDecimal(std::int64_t unscaled, int scale) {
  DbValue r;
  r.Type = DbType::Decimal;
  r.Int = unscaled;
  r.Scale = scale;
  return r;
}
DbValue DbValue::OfFloat(double v) {
  DbValue r;
  r.Type = DbType::Float;
  r.Float = v;
  return r;
}
DbValue DbValue::OfBool(bool v) {
  DbValue r;
  r.Type = DbType::Boolean;
  r.Int = v ? 1 : 0;
  return r;
}
DbValue DbValue::OfText(std::string_view v) {
  DbValue r;
  r.Type = DbType::Text;
  r.Bytes.assign(v);
  return r;
}
DbValue DbValue::OfBlob(std::string_view v) {
  DbValue r;
  r.Type = DbType::Blob;
  r.Bytes.assign(v);
  return r;
}
DbValue DbValue::OfDate(int year, int month, int day) {
  DbValue r;
  r.Type = DbType::Date;
  r.When.Year = year, r.When.Month = month, r.When.Day = day;
  return r;
}
DbValue DbValue::OfTime(int hour, int minute, int second, int fraction) {
  DbValue r;
  r.Type = DbType::Time;
  r.When.Hour = hour, r.When.Minute = minute, r.When.Second = second, r.When.Fraction = fraction;
  return r;
}
DbValue DbValue::OfDateTime(const DbDateTime& when) {
  DbValue r;
  r.Type = DbType::DateTime;
  r.When = when;
  return r;
}

std::string DecimalText(std::int64_t unscaled, int scale, char point) {
  const bool negative = unscaled < 0;
  // The magnitude as unsigned, so the smallest 64-bit number keeps its digits.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(unscaled) : static_cast<std::uint64_t>(unscaled);
  std::string digits = std::to_string(magnitude);
  if (scale > 0) {
    if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, point);
  } else if (scale < 0 && magnitude != 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
  }
  return negative ? "-" + digits : digits;
}

namespace {

// Written digit by digit: a grid of a million rows formats every date.
void Digits(std::string& out, int value, int width) {
  char buf[12];
  int n = 0;
  unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 11);
  if (value < 0) out.push_back('-');
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n) out.push_back(buf[--n]);
}

std::string DatePart(const DbDateTime& w) {
  std::string out;
  out.reserve(10);
  Digits(out, w.Day, 2);
  out.push_back('.');
  Digits(out, w.Month, 2);
  out.push_back('.');
  Digits(out, w.Year, 4);
  return out;
}

std::string TimePart(const DbDateTime& w) {
  std::string out;
  out.reserve(8);
  Digits(out, w.Hour, 2);
  out.push_back(':');
  Digits(out, w.Minute, 2);
  out.push_back(':');
  Digits(out, w.Second, 2);
  return out;
}

// The time with its fraction of 1/10000 second after a ".", trailing zeros left out.
std::string TimePartExact(const DbDateTime& w) {
  std::string out = TimePart(w);
  if (w.Fraction <= 0) return out;
  std::string digits;
  Digits(digits, w.Fraction % 10000, 4);
  while (digits.back() == '0') digits.pop_back();
  return out + "." + digits;
}

bool AtMidnight(const DbDateTime& w) { return w.Hour == 0 && w.Minute == 0 && w.Second == 0 && w.Fraction == 0; }

}  // namespace

std::string DbValueText(const DbValue& v) {
  switch (v.Type) {
    case DbType::Null: return {};
    case DbType::Integer: return std::to_string(v.Int);
    case DbType::Decimal: return DecimalText(v.Int, v.Scale, Locale().DecimalSeparator);
    case DbType::Float: return FloatToStrSep(v.Float, Locale().DecimalSeparator);
    case DbType::Boolean: return v.Int ? "True" : "False";
    case DbType::Text:
    case DbType::Blob: return v.Bytes;
    case DbType::Date: return DatePart(v.When);
    case DbType::Time: return TimePart(v.When);
    case DbType::DateTime: {
      // The program's standard form: the time left out at midnight.
      const DbDateTime& w = v.When;
      if (AtMidnight(w)) return DatePart(w);
      return DatePart(w) + " " + TimePart(w);
    }
  }
  return {};
}

std::string DbValueTextExact(const DbValue& v) {
  switch (v.Type) {
    case DbType::Float: return FloatToStrExact(v.Float, Locale().DecimalSeparator);
    case DbType::Time: return TimePartExact(v.When);
    case DbType::DateTime:
      if (AtMidnight(v.When)) return DatePart(v.When);
      return DatePart(v.When) + " " + TimePartExact(v.When);
    default: return DbValueText(v);
  }
}

std::string DbDateTimeIso(const DbValue& v) {
  const DbDateTime& w = v.When;
  std::string date;
  if (v.Type == DbType::Date || v.Type == DbType::DateTime) {
    Digits(date, w.Year, 4);
    date.push_back('-');
    Digits(date, w.Month, 2);
    date.push_back('-');
    Digits(date, w.Day, 2);
  }
  switch (v.Type) {
    case DbType::Date: return date;
    case DbType::Time: return TimePartExact(w);
    case DbType::DateTime: return date + " " + TimePartExact(w);
    default: return {};
  }
}

}  // namespace kv
