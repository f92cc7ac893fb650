#pragma once
// Values as SQL literals: "null", an unquoted number, a text in single quotes, or
// bytes in hexadecimal.
// The converters never raise; what cannot be read becomes "null". "Program formats"
// are the locale record of platform/DateTime.h (dd.mm.yyyy, hh:nn:ss, decimal comma).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// 'text' with "'" doubled; "`" and the acute accent "´" (often typed for an
// apostrophe) become "''" too. A text that is "null" after trimming (any case) gives
// null; the text itself is not trimmed, and the empty text gives ''.
std::string SqlQuoted(std::string_view text);
// SqlQuoted with the body of the dialect (SqlStringBody): for MySQL/MariaDB a backslash
// in the value escapes nothing.
std::string SqlQuoted(std::string_view text, int dialect);
// Bytes as a binary string literal x'48E4' (standard SQL, read by Firebird, MySQL and
// MariaDB, SQLite). Firebird takes at most 65535 bytes in one literal: longer bytes
// become a BLOB joined from literals of 32000 bytes, cast(x'' as blob sub_type 0)||x'..'||x'..'.
std::string SqlBinaryLiteral(std::string_view bytes);
// The bytes as one literal x'48E4', however long (the text exports show bytes so, and
// MySQL and MariaDB take a literal of any length up to their packet size).
std::string SqlHexLiteral(std::string_view bytes);
// The text read as a whole number and written back in decimal; when it does not read,
// every character but the digits (the minus sign too) is dropped and the rest read;
// "null" when nothing is left, the digits do not fit 64 bits, or the text is empty or
// "null".
std::string SqlIntValue(std::string_view text);
// A number with "." as decimal separator, or "null". With thousandsPoint a "." groups
// thousands and the comma is the decimal sign, else the other way round.
std::string SqlFloatValue(std::string_view text, bool thousandsPoint);
// Date, time, date and time read in the program's formats and written back in them
// (short date; long time; short date, blank, long time without the time at midnight).
std::string SqlDateValue(std::string_view text);
std::string SqlTimeValue(std::string_view text);
std::string SqlDateTimeValue(std::string_view text);
// 'text' with every "'" inside written the dialect's way: 1 Firebird/InterBase
// "'||ascii_char(39)||'", 2 MS SQL Server "'+char(39)+'", 3 "'||char(39)||'",
// 4 "'|| chr(39)||'", 5 MySQL/MariaDB "''" with every backslash doubled and a NUL
// byte as "\0"; any other dialect doubles the quote.
inline constexpr int kSqlDialectFirebird = 1;
inline constexpr int kSqlDialectMsSql = 2;
inline constexpr int kSqlDialectMySql = 5;
std::string SqlQuoteForDialect(std::string_view text, int dialect);
// The text as the inside of a '...' literal of the dialect, read back as the same bytes:
// every "'" doubled; MySQL/MariaDB also every backslash doubled and a NUL byte as "\0"
// (its strings read a backslash as an escape, so a trailing one would take the closing
// quote). Every quoting of a value in a text literal goes through here.
std::string SqlStringBody(std::string_view text, int dialect);
// A date text in one of several forms (the program's, dd.mm.yyyy, yyyy-mm-dd,
// mm/dd/yyyy, yyyymmdd, yymmdd; a time behind the date is dropped) in the program's
// short date format, or "null".
std::string SqlDateText(std::string_view text);

// SQL text without its comments, trimmed: every /* ... */ block, then on every line
// the rest from "--". A comment mark inside a '...' string or a "..." name is text.
// A block comment that is not closed gives the empty text (no statement to run). Lines
// left empty by a removed "--" comment disappear; the lines are joined with CR LF.
std::string StripSqlComments(std::string_view sql);
// The same, with the place in sql of each byte it keeps (npos for the joins it puts in).
struct KeptText {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::string text;
  std::vector<std::size_t> from;
};
KeptText StripSqlCommentsKept(std::string_view sql);

// The trimmed, non-empty texts joined by ","; a text holding a comma or a double
// quote is put in double quotes with its inner double quotes doubled.
std::string JoinCommaText(const std::vector<std::string>& texts);

}  // namespace kv
