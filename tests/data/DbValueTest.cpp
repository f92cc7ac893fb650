// The typed value of the database layer: exact numbers as drivers write them, wide ones
// beyond 64 bits included, times with every digit of their fraction and MySQL's spans,
// and every kind of value kept exactly by the row buffer's spool file.
#include <gtest/gtest.h>

#include "DbTestEnv.h"
#include "tasks/data/sql/DataSetHelpers.h"

namespace kv::test {
namespace {

struct NumberCase {
  const char* name;
  const char* text;
  // The fewest digits wanted after the point: "-12.3" with 4 reads as "-12.3000", while
  // "-000123.40" with 0 keeps the two it has.
  int minScale;
  bool reads;
  DbType type;
  // Decided by the digits without their point, not by the size of the number:
  // ".12345678901234567890" is below one, yet its digits exceed 9223372036854775807.
  bool wide;
  const char* exact;  // DbNumberText with "."
};

// GoogleTest prints a parameter through this operator, so a failure shows the name of the case.
std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.name; }

class DbNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DbNumbers, ReadAsTheDriverWritesThem) {
  const NumberCase& c = GetParam();
  DbValue v;
  ASSERT_EQ(ParseDbNumber(c.text, c.minScale, v), c.reads);
  // For a refused text only the return value is checked; the type and text in its row are
  // placeholders.
  if (!c.reads) return;
  EXPECT_EQ(v.Type, c.type);
  EXPECT_EQ(v.IsWide(), c.wide);
  EXPECT_EQ(DbNumberText(v, '.'), c.exact);
}

// The lambda at the end turns each name into part of the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbNumbers,
    ::testing::Values(NumberCase{"Whole", "42", 0, true, DbType::Integer, false, "42"},
                      NumberCase{"SignAndBlanks", " +7 ", 0, true, DbType::Integer, false, "7"},
                      NumberCase{"SmallestOf64Bits", "-9223372036854775808", 0, true, DbType::Integer, false,
                                 "-9223372036854775808"},
                      NumberCase{"OnePastTheLargest", "9223372036854775808", 0, true, DbType::Integer, true,
                                 "9223372036854775808"},
                      NumberCase{"UnsignedLargest", "18446744073709551615", 0, true, DbType::Integer, true,
                                 "18446744073709551615"},
                      NumberCase{"LeadingZerosGo", "-000123.40", 0, true, DbType::Decimal, false, "-123.40"},
                      NumberCase{"PaddedToTheColumnsScale", "-12.3", 4, true, DbType::Decimal, false, "-12.3000"},
                      NumberCase{"WideWithScale", "-12345678901234567890.5", 2, true, DbType::Decimal, true,
                                 "-12345678901234567890.50"},
                      NumberCase{"WideFractionOnly", ".12345678901234567890", 0, true, DbType::Decimal, true,
                                 "0.12345678901234567890"},
                      NumberCase{"NegativeZeroIsZero", "-0.00", 0, true, DbType::Decimal, false, "0.00"},
                      NumberCase{"NoDigits", "-", 0, false, DbType::Null, false, ""},
                      NumberCase{"Exponent", "1E5", 0, false, DbType::Null, false, ""},
                      NumberCase{"TwoPoints", "1.2.3", 0, false, DbType::Null, false, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A wide number is written by a path of its own digits, so the separator is checked here with ','
// as well; a minimum scale of 0 leaves both decimals in place.
TEST(DbNumbers, WideOnesTakeTheSeparatorOfTheirWriter) {
  DbValue v;
  ASSERT_TRUE(ParseDbNumber("-12345678901234567890.25", 0, v));
  EXPECT_EQ(DbNumberText(v, ','), "-12345678901234567890,25");
}

struct TimeCase {
  const char* name;
  // In order: year, month, day, hour, minute, second, negative, nanosecond. A plain time leaves
  // the date at zero, and the hours may pass 23 for a span.
  DbDateTime when;
  const char* text;
  // Digits left once the trailing zeros of the nine-digit fraction are dropped: 1234500 ns is
  // .001234500, so 7.
  int digits;
};

std::ostream& operator<<(std::ostream& os, const TimeCase& c) { return os << c.name; }

class DbTimes : public ::testing::TestWithParam<TimeCase> {};

// The text and the digit count are checked against the same nanoseconds, so the two helpers must
// agree on where a fraction ends.
TEST_P(DbTimes, KeepEveryDigitOfTheFraction) {
  EXPECT_EQ(DbTimeText(GetParam().when), GetParam().text);
  EXPECT_EQ(FractionDigits(GetParam().when.Nanosecond), GetParam().digits);
}

// Leading zeros of the fraction count and trailing ones do not: 100000 ns is .000100000, shown as
// .0001 with 4 digits. A fraction of zero shows no point at all.
INSTANTIATE_TEST_SUITE_P(Cases, DbTimes,
                         ::testing::Values(TimeCase{"Whole", {0, 0, 0, 13, 14, 15, false, 0}, "13:14:15", 0},
                                           TimeCase{"HalfSecond", {0, 0, 0, 13, 14, 15, false, 500000000}, "13:14:15.5", 1},
                                           TimeCase{"TenThousandth", {0, 0, 0, 0, 0, 0, false, 100000}, "00:00:00.0001", 4},
                                           TimeCase{"Microseconds", {0, 0, 0, 23, 59, 59, false, 123456000},
                                                    "23:59:59.123456", 6},
                                           TimeCase{"HundredNanoseconds", {0, 0, 0, 1, 2, 3, false, 1234500},
                                                    "01:02:03.0012345", 7},
                                           TimeCase{"Nanosecond", {0, 0, 0, 0, 0, 0, false, 1}, "00:00:00.000000001", 9},
                                           TimeCase{"NegativeSpan", {0, 0, 0, 838, 59, 59, true, 0}, "-838:59:59", 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A value of every kind, the rows beyond the buffer's window written to its spool file
// and read back exactly.
TEST(RowBuffer, SpoolsEveryKindOfValueExactly) {
  // These two go through the parser because their digits do not fit the 64-bit integer that OfInt
  // and OfDecimal are given elsewhere in the list.
  DbValue wide, wideDecimal;
  ASSERT_TRUE(ParseDbNumber("18446744073709551615", 0, wide));
  ASSERT_TRUE(ParseDbNumber("-99999999999999999999999999999999999.999999999999999999999999999999", 0, wideDecimal));
  // Mostly edge values: the smallest 64-bit integer, written as a subtraction because its positive
  // literal does not fit; the smallest positive double; a text longer than 65535 bytes; and a blob
  // whose length is given explicitly, since its first byte is NUL and would end a C string.
  const std::vector<DbValue> values = {
      DbValue::OfInt(-9223372036854775807LL - 1), wide, DbValue::OfDecimal(-12345, 2), wideDecimal,
      DbValue::OfFloat(4.9406564584124654e-324), DbValue::OfBool(true), DbValue::OfDate(1582, 10, 4),
      DbValue::OfTime({0, 0, 0, 838, 59, 59, true, 0}), DbValue::OfTime({0, 0, 0, 13, 14, 15, false, 123456789}),
      DbValue::OfDateTime({2038, 1, 19, 3, 14, 7, false, 999999000}), DbValue::OfText(std::string(70000, 'x')),
      DbValue::OfBlob(std::string("\0\xFF\x80", 3)), DbValue::Null()};
  std::vector<DbColumn> columns(1);
  // A window of one row, so the second row of each round has to go through the spool file.
  RowBuffer b(1);
  for (const DbValue& v : values) {
    // A null value carries no column type of its own, so its column is declared as text.
    columns[0].Type = v.IsNull() ? DbType::Text : v.Type;
    // Each round relies on this starting the buffer afresh: the filler is then row 0 and the value
    // under test row 1.
    b.Define(columns);
    KV_ASSERT_OK(b.Append({DbValue::Null()}));  // the window's one row
    KV_ASSERT_OK(b.Append({v}));
    auto row = b.RowAt(1);
    ASSERT_TRUE(row.ok()) << row.status().text;
    const DbValue& back = (**row)[0];
    // The fields are compared one by one, including those the type does not use, so a value left
    // over from an earlier round would show up.
    EXPECT_EQ(back.Type, v.Type);
    EXPECT_EQ(back.Int, v.Int);
    EXPECT_EQ(back.Scale, v.Scale);
    // Compared without tolerance, because the spool must return the very same double.
    EXPECT_EQ(back.Float, v.Float);
    EXPECT_EQ(back.Bytes, v.Bytes);
    // Covers the date and time parts, of which only the sign is compared directly.
    EXPECT_EQ(DbValueTextExact(back), DbValueTextExact(v));
    EXPECT_EQ(back.When.Negative, v.When.Negative);
  }
}

}  // namespace
}  // namespace kv::test
