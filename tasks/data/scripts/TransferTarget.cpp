/*
 * Checks whether a value fits a target column unchanged and switches a MariaDB/MySQL session into
 * strict mode for a transfer. DescribeTarget supplies the column types and scales that
 * ColumnRefusal compares with the value; its answer is an empty string or a German sentence with
 * the reason. EnterStrictMode comes before the transfer's statements and LeaveStrictMode after
 * them, with the mode string the first one returned.
 */
#include "tasks/data/scripts/TransferTarget.h"

#include <charconv>
#include <cmath>

#include "foundation/FloatText.h"
#include "foundation/sql/SqlLiterals.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The digits behind the point that are not zero: 2 for 12.50 and for 1.25E0, 0 for 1E3.
int DecimalsOf(const DbValue& v) {
  if (v.Type == DbType::Decimal) {
    // The text form is used because a decimal may be too wide for 64 bits. In "12.50" the point is
    // at index 2 and the last digit other than 0 at index 3, so one decimal counts.
    const std::string text = DbNumberText(v, '.');
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    const std::size_t last = text.find_last_not_of('0');
    // For "12.00" the search stops at the point itself, so last equals point and the result is 0.
    return last > point ? static_cast<int>(last - point) : 0;
  }
  if (v.Type == DbType::Float && std::isfinite(v.Float)) {
    // The shortest digits that read back as the double, as d.ddde±x.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v.Float, std::chars_format::scientific).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = text.find('e');
    const std::size_t point = text.find('.');
    // Digits between the point and the "e": 2 for "1.25e+00", 0 for "1e+03", which has no point.
    const int mantissa = point == std::string_view::npos || point > e ? 0 : static_cast<int>(e - point - 1);
    int exponent = 0;
    // from_chars takes a minus sign but no plus sign, so a "+" is skipped first.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // A negative exponent adds decimals: 1.5e-07 gives 1 + 7 = 8. A large positive one would push
    // the count below zero, hence the max.
    return std::max(0, mantissa - exponent);
  }
  return 0;
}

std::string Shown(const DbValue& v) {
  switch (v.Type) {
    case DbType::Integer:
    case DbType::Decimal: return DbNumberText(v, '.');
    case DbType::Float: return FloatToStrExact(v.Float, '.');
    case DbType::Text:
    case DbType::Blob:
      // Long values are cut to their first 32 bytes, with the full length behind, to keep the
      // message short.
      return v.Bytes.size() > 32 ? SqlHexLiteral(v.Bytes.substr(0, 32)) + "… (" + std::to_string(v.Bytes.size()) + " Bytes)"
                                 : SqlHexLiteral(v.Bytes);
    default: return DbDateTimeIso(v);
  }
}

bool HasTimeOfDay(const DbDateTime& w) { return w.Hour || w.Minute || w.Second || w.Nanosecond; }

}  // namespace

std::vector<DbColumn> DescribeTarget(DbConnection& db, const std::string& quotedTable,
                                     const std::string& columnList) {
  // Both strings are pasted into the statement as they are, so the caller must have quoted the
  // names already.
  auto r = db.Query("SELECT " + columnList + " FROM " + quotedTable + " WHERE 1=0");
  if (!r.ok()) return {};
  return (*r)->Columns();
}

std::string ColumnRefusal(const DbValue& value, const DbColumn& target, int dialect) {
  // A null passes here whatever the column; whether it may be null is left to the engine.
  if (value.IsNull()) return {};
  const bool time = value.Type == DbType::Time || value.Type == DbType::DateTime;
  switch (target.Type) {
    case DbType::Integer:
    case DbType::Decimal: {
      // A whole-number column holds no decimals: 3.0 passes, 3.5 is refused.
      const int holds = target.Type == DbType::Integer ? 0 : target.Scale;
      if (DecimalsOf(value) > holds)
        return Shown(value) + " hat mehr Nachkommastellen, als die Spalte hält (" + std::to_string(holds) + ")";
      return {};
    }
    case DbType::Date:
      // A timestamp at exactly midnight loses nothing in a date column and passes.
      if (value.Type == DbType::DateTime && HasTimeOfDay(value.When))
        return Shown(value) + " hat eine Uhrzeit, die Spalte hält nur das Datum";
      return {};
    case DbType::Time:
    case DbType::DateTime:
      if (value.Type == DbType::DateTime && target.Type == DbType::Time)
        return Shown(value) + " hat ein Datum, die Spalte hält nur die Uhrzeit";
      if (value.Type == DbType::Time && target.Type == DbType::DateTime)
        return Shown(value) + " hat kein Datum, die Spalte hält Datum und Uhrzeit";
      if (value.Type == DbType::Time && dialect != kSqlDialectMySql && (value.When.Negative || value.When.Hour > 23))
        return Shown(value) + " ist keine Uhrzeit des Tages, die Spalte hält 00:00:00 bis 23:59:59";
      // A fraction of 120000000 nanoseconds has 2 digits: a scale of 3 holds it, a scale of 0 does
      // not.
      if (time && FractionDigits(value.When.Nanosecond) > target.Scale)
        return Shown(value) + " hat mehr Nachkommastellen der Sekunde, als die Spalte hält (" +
               std::to_string(target.Scale) + ")";
      return {};
    case DbType::Text:
      // The connections speak UTF-8: other bytes in a text column would be text no more
      // (Firebird takes a binary BLOB into a UTF8 column as it is).
      if ((value.Type == DbType::Blob || value.Type == DbType::Text) && !IsValidUtf8(value.Bytes))
        return Shown(value) + " sind Bytes, die kein UTF-8-Text sind, die Spalte hält Text";
      return {};
    default: return {};
  }
}

Result<std::string> EnterStrictMode(DbConnection& db) {
  auto r = db.Query("SELECT @@SESSION.sql_mode");
  if (!r.ok()) return r.status();
  auto row = (*r)->Next();
  if (!row.ok()) return row.status();
  // Copied out before the reset below, because Value refers into the result.
  const std::string mode = *row ? (*r)->Value(0).Bytes : std::string();
  // The result must end before the connection can run the SET statement.
  r->reset();
  // CONCAT_WS skips nulls, so NULLIF keeps an empty mode from leaving a comma in front. The modes
  // already set stay in force.
  auto set = db.Execute("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')");
  if (!set.ok()) return set.status();
  return mode;
}

Status LeaveStrictMode(DbConnection& db, const std::string& mode) {
  auto set = db.Execute("SET SESSION sql_mode = ?", {DbValue::OfText(mode)});
  return set.ok() ? Status::Ok() : set.status();
}

}  // namespace kv
