/*
 * Creates typed database values and turns them into text for display or for SQL. The factories set
 * Type and the fields that belong to it, and the text functions choose by Type which fields to
 * read. ParseDbNumber stores a number as a 64-bit integer with a scale, or as digits in Bytes when
 * it is too large; DbNumberText reads both forms back. Display texts put the day first and use the
 * locale's decimal separator for numbers, while DbDateTimeIso puts the year first.
 */
#include "tasks/data/sql/DbValue.h"

#include <algorithm>

#include "foundation/FloatText.h"
#include "platform/DateTime.h"

namespace kv {

DbValue DbValue::OfInt(std::int64_t v) {
  DbValue r;
  r.Type = DbType::Integer;
  r.Int = v;
  return r;
}
// The number is unscaled divided by ten to the power of scale: 1250 with scale 2 is 12.50.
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
  // A Boolean is kept in Int, so readers test Int and not a field of its own.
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
DbValue DbValue::OfTime(int hour, int minute, int second) {
  DbValue r;
  r.Type = DbType::Time;
  r.When.Hour = hour, r.When.Minute = minute, r.When.Second = second;
  return r;
}
// Takes over only the time fields; a date in when is dropped.
DbValue DbValue::OfTime(const DbDateTime& when) {
  DbValue r;
  r.Type = DbType::Time;
  r.When.Hour = when.Hour, r.When.Minute = when.Minute, r.When.Second = when.Second;
  r.When.Negative = when.Negative, r.When.Nanosecond = when.Nanosecond;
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
    // Zeros are put in front until one digit stands before the point: 5 with scale 2 becomes 005
    // and then 0.05.
    if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, point);
  } else if (scale < 0 && magnitude != 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
  }
  return negative ? "-" + digits : digits;
}

// Reads plain digits with an optional sign and point; an exponent or a thousands separator makes
// it fail. On failure out is untouched. "12.5" with minScale 2 becomes 1250 with scale 2, while a
// fraction longer than minScale is kept in full.
bool ParseDbNumber(std::string_view text, int minScale, DbValue& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string whole(text.substr(0, point));
  std::string fraction(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
  // One side of the point may be missing, as in ".5" or "5.", but not both.
  if (whole.empty() && fraction.empty()) return false;
  // A second point ends up in the fraction and is refused here as well.
  for (const std::string* part : {&whole, &fraction})
    for (char c : *part)
      if (c < '0' || c > '9') return false;
  // For zeros alone the search returns npos, which min turns into the length, so the whole part
  // becomes empty.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (minScale > 0 && fraction.size() < static_cast<std::size_t>(minScale))
    fraction.append(static_cast<std::size_t>(minScale) - fraction.size(), '0');
  // A point makes the number a decimal even without digits behind it: "5." is a Decimal of scale
  // 0.
  const bool isInteger = point == std::string_view::npos && minScale <= 0;
  // The unscaled digits decide whether 64 bits hold the number.
  std::string digits = whole + fraction;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  // Zero has no sign: "-0.00" is stored as 0.
  if (digits.empty()) negative = false;
  const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
  // With leading zeros gone, a shorter text is a smaller number, and texts of equal length compare
  // like numbers.
  const bool fits = digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
  out = DbValue{};
  out.Type = isInteger ? DbType::Integer : DbType::Decimal;
  out.Scale = isInteger ? 0 : static_cast<int>(fraction.size());
  if (fits) {
    std::uint64_t magnitude = 0;
    for (char c : digits) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    // The negation runs unsigned, because the magnitude 9223372036854775808 has no positive signed
    // counterpart.
    out.Int = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
  }
  // Too large for 64 bits: the digits are kept as text, with a "." as the point whatever the
  // locale. An empty whole part gets its 0 back.
  out.Bytes = (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole);
  if (out.Scale > 0) out.Bytes += "." + fraction;
  return true;
}

std::string DbNumberText(const DbValue& v, char point) {
  if (v.IsWide()) {
    std::string out = v.Bytes;
    if (point != '.')
      for (char& c : out)
        if (c == '.') c = point;
    return out;
  }
  if (v.Type == DbType::Decimal) return DecimalText(v.Int, v.Scale, point);
  return std::to_string(v.Int);
}

// Counts the digits left after the zeros at the end are removed: 120000000 gives 2, 5000000 gives
// 3.
int FractionDigits(int nanosecond) {
  if (nanosecond <= 0) return 0;
  int digits = 9;
  while (digits > 0 && nanosecond % 10 == 0) nanosecond /= 10, --digits;
  return digits;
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
  out.reserve(9);
  if (w.Negative) out.push_back('-');
  Digits(out, w.Hour, 2);
  out.push_back(':');
  Digits(out, w.Minute, 2);
  out.push_back(':');
  Digits(out, w.Second, 2);
  return out;
}

// Nanoseconds count too, so half a second after midnight still shows its time.
bool AtMidnight(const DbDateTime& w) { return w.Hour == 0 && w.Minute == 0 && w.Second == 0 && w.Nanosecond == 0; }

}  // namespace

std::string DbTimeText(const DbDateTime& w) {
  std::string out = TimePart(w);
  const int n = FractionDigits(w.Nanosecond);
  if (n == 0) return out;
  std::string digits;
  // The zeros in front belong to the fraction: 5000000 is written as 005000000 and cut to 005.
  // Without the padding it would read as .5.
  Digits(digits, w.Nanosecond % 1000000000, 9);
  digits.resize(static_cast<std::size_t>(n));
  return out + "." + digits;
}

std::string DbValueText(const DbValue& v) {
  switch (v.Type) {
    case DbType::Null: return {};
    case DbType::Integer:
    case DbType::Decimal: return DbNumberText(v, Locale().DecimalSeparator);
    case DbType::Float: return FloatToStrSep(v.Float, Locale().DecimalSeparator);
    case DbType::Boolean: return v.Int ? "True" : "False";
    case DbType::Text:
    case DbType::Blob: return v.Bytes;
    case DbType::Date: return DatePart(v.When);
    // The fraction of a second is not shown here; DbValueTextExact keeps it.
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
    case DbType::Time: return DbTimeText(v.When);
    case DbType::DateTime:
      if (AtMidnight(v.When)) return DatePart(v.When);
      return DatePart(v.When) + " " + DbTimeText(v.When);
    // The remaining types lose nothing in DbValueText, so they share it.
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
    case DbType::Time: return DbTimeText(w);
    // The time is written at midnight too, unlike in the display texts. Other types than the three
    // give an empty string.
    case DbType::DateTime: return date + " " + DbTimeText(w);
    default: return {};
  }
}

}  // namespace kv
