#include "foundation/SqlLiterals.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

struct Case {
  std::string in;
  std::string out;
};
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.in << '"'; }

class SqlQuotedTest : public ::testing::TestWithParam<Case> {};
TEST_P(SqlQuotedTest, Quotes) { EXPECT_EQ(SqlQuoted(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Cases, SqlQuotedTest,
                         ::testing::Values(Case{"O'Brien", "'O''Brien'"}, Case{" NULL ", "null"}, Case{"", "''"},
                                           Case{"a`b", "'a''b'"}, Case{"a\xC2\xB4" "b", "'a''b'"},
                                           Case{" x ", "' x '"}, Case{"nullx", "'nullx'"}));

class SqlIntValueTest : public ::testing::TestWithParam<Case> {};
TEST_P(SqlIntValueTest, Reads) { EXPECT_EQ(SqlIntValue(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Cases, SqlIntValueTest,
                         ::testing::Values(Case{"12 ", "12"}, Case{"  -7", "-7"}, Case{"-5 \xE2\x82\xAC", "5"},
                                           Case{"abc", "null"}, Case{"", "null"}, Case{"Null", "null"},
                                           Case{"99999999999999999999", "null"}, Case{"1.000", "1000"}));

TEST(SqlFloatValue, ReadsGermanAndEnglishForms) {
  EXPECT_EQ(SqlFloatValue("1234,56", false), "1234.56");
  EXPECT_EQ(SqlFloatValue("1.234,56", true), "1234.56");
  EXPECT_EQ(SqlFloatValue("1,234.56", false), "1234.56");
  EXPECT_EQ(SqlFloatValue("12 %", false), "12");
  EXPECT_EQ(SqlFloatValue("-", false), "null");
  EXPECT_EQ(SqlFloatValue(" null", false), "null");
  EXPECT_EQ(SqlFloatValue("7", true), "7");
  EXPECT_EQ(SqlFloatValue("1;drop", true), "null");
}

TEST(SqlDateTimeValues, WriteBackInTheProgramFormats) {
  EXPECT_EQ(SqlDateValue("5.3.2026"), "05.03.2026");
  EXPECT_EQ(SqlDateValue("kein"), "null");
  EXPECT_EQ(SqlTimeValue("7:05:09"), "07:05:09");
  EXPECT_EQ(SqlTimeValue(""), "null");
  EXPECT_EQ(SqlDateTimeValue("05.03.2026 14:07:09"), "05.03.2026 14:07:09");
  EXPECT_EQ(SqlDateTimeValue("05.03.2026"), "05.03.2026");
}

TEST(SqlQuoteForDialect, QuotesInsideTheText) {
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 1), "'O'||ascii_char(39)||'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 2), "'O'+char(39)+'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 3), "'O'||char(39)||'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 4), "'O'|| chr(39)||'Brien'");
  EXPECT_EQ(SqlQuoteForDialect("O'Brien", 9), "'O''Brien'");
}

class SqlDateTextTest : public ::testing::TestWithParam<Case> {};
TEST_P(SqlDateTextTest, Normalises) { EXPECT_EQ(SqlDateText(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Cases, SqlDateTextTest,
                         ::testing::Values(Case{"2024-12-31", "31.12.2024"}, Case{"12/31/2024", "31.12.2024"},
                                           Case{"20241231", "31.12.2024"}, Case{"241231", "31.12.2024"},
                                           Case{"31.12.2024 23:59:00", "31.12.2024"}, Case{" 31.12.2024 ", "31.12.2024"},
                                           Case{"01/02/2024", "02.01.2024"}, Case{"Datum", "null"}, Case{"  ", "null"},
                                           Case{"2024-02-30", "null"}, Case{"1234567", "null"}));

}  // namespace
}  // namespace kv
