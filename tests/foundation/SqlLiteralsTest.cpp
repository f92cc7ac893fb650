/*
 * Table-driven checks of the functions that turn plain text into SQL literals and of two text
 * helpers beside them. Each case hands one input to one function and compares the whole returned
 * string, so quotes, padding and the bare word null are part of the expected result. Input that
 * can't be read as the wanted number, date or time is expected to come back as null, not as an
 * error. The cases share no state and can run in any order.
 */
#include "foundation/SqlLiterals.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Both fields are std::string and not char pointers, so a case can hold a zero byte inside its
// bytes, as the hex cases need.
struct LiteralCase {
  std::string in;
  std::string out;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the input when a case
// fails. Without it the report would fall back to a raw dump of the object's bytes.
void PrintTo(const LiteralCase& c, std::ostream* os) { *os << '"' << c.in << '"'; }

class SqlQuotedTest : public ::testing::TestWithParam<LiteralCase> {};
TEST_P(SqlQuotedTest, Quotes) { EXPECT_EQ(SqlQuoted(GetParam().in), GetParam().out); }
// The backtick and the acute accent (bytes C2 B4) are turned into an apostrophe and then doubled
// like a typed one. Only the test for the word null ignores case and outer blanks: " NULL " gives
// null, while " x " keeps its blanks inside the quotes. The literal is split before the b because
// a hex escape takes every hex digit that follows, and b is one.
INSTANTIATE_TEST_SUITE_P(Cases, SqlQuotedTest,
                         ::testing::Values(LiteralCase{"O'Brien", "'O''Brien'"}, LiteralCase{" NULL ", "null"}, LiteralCase{"", "''"},
                                           LiteralCase{"a`b", "'a''b'"}, LiteralCase{"a\xC2\xB4" "b", "'a''b'"},
                                           LiteralCase{" x ", "' x '"}, LiteralCase{"nullx", "'nullx'"}));

class SqlBinaryLiteralTest : public ::testing::TestWithParam<LiteralCase> {};
TEST_P(SqlBinaryLiteralTest, WritesHex) { EXPECT_EQ(SqlBinaryLiteral(GetParam().in), GetParam().out); }
// The length 4 is given because the bytes hold a zero, at which the constructor from a plain char
// pointer would stop. C3, FF, 00 and the apostrophe (27) come out as C3FF0027.
INSTANTIATE_TEST_SUITE_P(Cases, SqlBinaryLiteralTest,
                         ::testing::Values(LiteralCase{"", "x''"}, LiteralCase{std::string("\xC3\xFF\x00'", 4), "x'C3FF0027'"}));

// Longer bytes than one literal holds: joined from literals that Firebird takes, to a BLOB.
TEST(SqlBinaryLiteral, LongBytesBecomeABlobOfLiterals) {
  std::string hex;
  // The letter A is byte 41 in hex, so 32000 bytes make 64000 hex digits.
  for (int i = 0; i < 32000; ++i) hex += "41";
  // Exactly 32000 bytes still fit in one literal. One byte more starts a second literal, here
  // x'42' for the B, and the empty blob cast in front makes the whole concatenation a blob.
  EXPECT_EQ(SqlBinaryLiteral(std::string(32000, 'A')), "x'" + hex + "'");
  EXPECT_EQ(SqlBinaryLiteral(std::string(32000, 'A') + "B"), "cast(x'' as blob sub_type 0)||x'" + hex + "'||x'42'");
  // One literal however long, for the databases and files that take it so.
  EXPECT_EQ(SqlHexLiteral(std::string(32000, 'A') + "B"), "x'" + hex + "42'");
}

class SqlIntValueTest : public ::testing::TestWithParam<LiteralCase> {};
TEST_P(SqlIntValueTest, Reads) { EXPECT_EQ(SqlIntValue(GetParam().in), GetParam().out); }
// Digits are gathered and other characters dropped, the decimal comma too, so "EUR -12,00" reads
// as -1200 and not -12. A minus counts only before the first digit: "5-3" gives 53. Text without
// digits gives null, and so does a number beyond 64 bits, such as the one with twenty nines.
INSTANTIATE_TEST_SUITE_P(Cases, SqlIntValueTest,
                         ::testing::Values(LiteralCase{"12 ", "12"}, LiteralCase{"  -7", "-7"}, LiteralCase{"-5 \xE2\x82\xAC", "-5"}, LiteralCase{"EUR -12,00", "-1200"}, LiteralCase{"5-3", "53"},
                                           LiteralCase{"abc", "null"}, LiteralCase{"", "null"}, LiteralCase{"Null", "null"},
                                           LiteralCase{"99999999999999999999", "null"}, LiteralCase{"1.000", "1000"}));

TEST(SqlFloatValue, ReadsGermanAndEnglishForms) {
  // A lone comma is the decimal mark. Where both marks occur, the later one is decimal and the
  // earlier one is dropped, so 1.234,56 and 1,234.56 both end as 1234.56.
  EXPECT_EQ(SqlFloatValue("1234,56", false), "1234.56");
  EXPECT_EQ(SqlFloatValue("1.234,56", true), "1234.56");
  EXPECT_EQ(SqlFloatValue("1,234.56", false), "1234.56");
  EXPECT_EQ(SqlFloatValue("12 %", false), "12");
  EXPECT_EQ(SqlFloatValue("-", false), "null");
  EXPECT_EQ(SqlFloatValue(" null", false), "null");
  EXPECT_EQ(SqlFloatValue("7", true), "7");
  // Foreign text after a number isn't cut off to save the number: the whole value becomes null.
  EXPECT_EQ(SqlFloatValue("1;drop", true), "null");
}

TEST(SqlDateTimeValues, WriteBackInTheProgramFormats) {
  // Day and month are padded to two digits, as is the hour in the time below. A date and time
  // value without a time part comes back as the date alone.
  EXPECT_EQ(SqlDateValue("5.3.2026"), "05.03.2026");
  EXPECT_EQ(SqlDateValue("kein"), "null");
  EXPECT_EQ(SqlTimeValue("7:05:09"), "07:05:09");
  EXPECT_EQ(SqlTimeValue(""), "null");
  EXPECT_EQ(SqlDateTimeValue("05.03.2026 14:07:09"), "05.03.2026 14:07:09");
  EXPECT_EQ(SqlDateTimeValue("05.03.2026"), "05.03.2026");
}

TEST(SqlQuoteForDialect, QuotesInsideTheText) {
  // Dialects 1 to 4 end the literal at the apostrophe and join in character 39, each with its own
  // operator and function name. An unknown number such as 9 falls back to doubling the apostrophe.
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 1), "'O'||ascii_char(39)||'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 2), "'O'+char(39)+'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 3), "'O'||char(39)||'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 4), "'O'|| chr(39)||'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 9), "'O''Brien'");
}

class SqlDateTextTest : public ::testing::TestWithParam<LiteralCase> {};
TEST_P(SqlDateTextTest, Normalises) { EXPECT_EQ(SqlDateText(GetParam().in), GetParam().out); }
// With slashes the month comes first, so 01/02/2024 is the second of January. Eight digits are
// read as year, month, day and six as the same with a two-digit year, but seven fit neither and
// give null. A day the calendar lacks, such as 30 February, gives null as well.
INSTANTIATE_TEST_SUITE_P(Cases, SqlDateTextTest,
                         ::testing::Values(LiteralCase{"2024-12-31", "31.12.2024"}, LiteralCase{"12/31/2024", "31.12.2024"},
                                           LiteralCase{"20241231", "31.12.2024"}, LiteralCase{"241231", "31.12.2024"},
                                           LiteralCase{"31.12.2024 23:59:00", "31.12.2024"}, LiteralCase{" 31.12.2024 ", "31.12.2024"},
                                           LiteralCase{"01/02/2024", "02.01.2024"}, LiteralCase{"Datum", "null"}, LiteralCase{"  ", "null"},
                                           LiteralCase{"2024-02-30", "null"}, LiteralCase{"1234567", "null"}));

// In the expected text MySQL reads the doubled backslash as one backslash and the doubled
// apostrophe as one apostrophe, so the literal ends only at the last quote.
TEST(SqlQuoteForDialect, MySqlDoublesBackslashesSoAValueCannotCloseItsLiteral) {
  // Before: '\'' came out as '\''' and MySQL read \' as a quote inside the text, so the
  // rest of the value ran on as SQL.
  EXPECT_EQ(SqlQuoteForDialect("\\'; drop table t; -- ", kSqlDialectMySql), "'\\\\''; drop table t; -- '");
  EXPECT_EQ(SqlQuoteForDialect("C:\\Daten", kSqlDialectMySql), "'C:\\\\Daten'");
  // The zero byte is written as a backslash and the digit 0, two characters in place of one byte.
  EXPECT_EQ(SqlQuoteForDialect(std::string("a\0b", 3), kSqlDialectMySql), "'a\\0b'");
  // Firebird takes a backslash as an ordinary character, so doubling it there would change the
  // stored value.
  EXPECT_EQ(SqlQuoteForDialect("C:\\Daten", kSqlDialectFirebird), "'C:\\Daten'");
}

// The name becomes part of the test's name through the lambda at the end of the table, so it must
// be unique and made of letters and digits only.
struct StripCase {
  const char* name;
  const char* in;
  const char* out;
};

class StripSqlCommentsTest : public ::testing::TestWithParam<StripCase> {};
TEST_P(StripSqlCommentsTest, Strips) { EXPECT_EQ(StripSqlComments(GetParam().in), GetParam().out); }
// An unclosed block comment empties the whole result, not just the part after the mark. When
// comments are taken out, a line that held nothing else goes with its line break, and the
// remaining lines are joined with CR LF even if the input had LF alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripSqlCommentsTest,
    ::testing::Values(StripCase{"Block", "select 1 from t /* a */", "select 1 from t"},
                      StripCase{"LineComment", "select 1\r\nfrom t -- b", "select 1\r\nfrom t"},
                      StripCase{"OpenBlock", "select /* open", ""},
                      StripCase{"CloseBeforeOpen", "select */ x /* y", ""},
                      StripCase{"CommentOnlyLineGoes", "select 1\r\n-- nur Kommentar\r\nfrom t", "select 1\r\nfrom t"},
                      // These were cut before: the marks stand inside string literals.
                      StripCase{"DashesInString", "select '--x' from t", "select '--x' from t"},
                      StripCase{"BlockInString", "select '/* kein */' from t /* weg */", "select '/* kein */' from t"},
                      StripCase{"DashesInQuotedName", "select \"a--b\" from t -- c", "select \"a--b\" from t"},
                      StripCase{"EscapedQuote", "select 'it''s -- x' -- y", "select 'it''s -- x'"},
                      StripCase{"StringOverLines", "select 'a\r\n-- b' from t", "select 'a\r\n-- b' from t"},
                      // A line of the script's own bytes is kept, whatever they are.
                      StripCase{"ControlByteLineStays", "select 1\r\n\x01\r\nfrom t -- c", "select 1\r\n\x01\r\nfrom t"},
                      StripCase{"ControlByteLineBesideComment", "select 1 --a\n\x01\n-- b\nfrom t",
                                "select 1\r\n\x01\r\nfrom t"}),
    [](const auto& row) { return std::string(row.param.name); });

// Items are trimmed and empty ones dropped. Quotes are put around an item with a comma or a quote
// in it, and inner quotes are doubled; a blank inside, as in "x y", needs none.
TEST(JoinCommaText, QuotesOnlyWhereNeeded) {
  EXPECT_EQ(JoinCommaText({" a ", "", "b,c"}), "a,\"b,c\"");
  EXPECT_EQ(JoinCommaText({"x y", "sag \"hi\""}), "x y,\"sag \"\"hi\"\"\"");
}

}  // namespace
}  // namespace kv
