// How the export files write single values: the exact texts of the text formats and
// the literals of the INSERT script for each dialect.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/sql/SqlLiterals.h"
#include "tasks/data/export/ExportValues.h"

namespace kv::test {
namespace {

// fraction in 1/10000 second, as Firebird keeps it
DbValue Stamp(int y, int mo, int d, int h, int mi, int s, int fraction) {
  return DbValue::OfDateTime({y, mo, d, h, mi, s, false, fraction * 100000});
}

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct ValueCase {
  const char* name;
  DbValue value;
  std::string text;      // ExportText in the program's locale
  std::string firebird;  // ExportSqlLiteral for Firebird
  std::string mySql;     // and for MySQL/MariaDB
};

class ExportValueForms : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ExportValueForms, TextAndLiterals) {
  const ValueCase& c = GetParam();
  ExportNotes notes;
  EXPECT_EQ(ExportText(c.value, "SP", notes), c.text);
  EXPECT_EQ(ExportSqlLiteral(c.value, kSqlDialectFirebird), c.firebird);
  EXPECT_EQ(ExportSqlLiteral(c.value, kSqlDialectMySql), c.mySql);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExportValueForms,
    ::testing::Values(
        ValueCase{"Null", DbValue::Null(), "", "null", "null"},
        ValueCase{"LargestInteger", DbValue::OfInt(std::numeric_limits<std::int64_t>::max()), "9223372036854775807",
                  "9223372036854775807", "9223372036854775807"},
        ValueCase{"SmallestInteger", DbValue::OfInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808",
                  "-9223372036854775808", "-9223372036854775808"},
        ValueCase{"DecimalKeepsItsScale", DbValue::OfDecimal(8710, 2), "87,10", "87.10", "87.10"},
        ValueCase{"NegativeDecimalBelowOne", DbValue::OfDecimal(-1, 2), "-0,01", "-0.01", "-0.01"},
        ValueCase{"LargestDouble", DbValue::OfFloat(std::numeric_limits<double>::max()), "1,7976931348623157E308",
                  "9007199254740991*power(2,971)", "1.7976931348623157E308"},
        ValueCase{"TinyDouble", DbValue::OfFloat(1e-300), "1E-300", "6032057205060441*power(2,-1049)", "1E-300"},
        ValueCase{"OneTenth", DbValue::OfFloat(0.1), "0,1", "1E-1", "1E-1"},
        ValueCase{"NotANumberIsNoSqlNumber", DbValue::OfFloat(std::numeric_limits<double>::quiet_NaN()), "NAN",
                  "'NAN'", "'NAN'"},
        ValueCase{"Boolean", DbValue::OfBool(true), "True", "TRUE", "TRUE"},
        ValueCase{"FirstDate", DbValue::OfDate(1, 1, 1), "01.01.0001", "'0001-01-01'", "'0001-01-01'"},
        ValueCase{"LastDate", DbValue::OfDate(9999, 12, 31), "31.12.9999", "'9999-12-31'", "'9999-12-31'"},
        ValueCase{"StampWithFraction", Stamp(2020, 1, 15, 13, 14, 15, 1234), "15.01.2020 13:14:15.1234",
                  "'2020-01-15 13:14:15.1234'", "'2020-01-15 13:14:15.1234'"},
        ValueCase{"FractionWithoutTrailingZeros", Stamp(9999, 12, 31, 23, 59, 59, 5000), "31.12.9999 23:59:59.5",
                  "'9999-12-31 23:59:59.5'", "'9999-12-31 23:59:59.5'"},
        ValueCase{"SmallestFraction", Stamp(1, 1, 1, 0, 0, 0, 1), "01.01.0001 00:00:00.0001",
                  "'0001-01-01 00:00:00.0001'", "'0001-01-01 00:00:00.0001'"},
        ValueCase{"MidnightIsTheDateAlone", Stamp(2020, 2, 29, 0, 0, 0, 0), "29.02.2020", "'2020-02-29 00:00:00'",
                  "'2020-02-29 00:00:00'"},
        ValueCase{"TimeWithFraction", DbValue::OfTime({0, 0, 0, 13, 14, 15, false, 123400000}), "13:14:15.1234", "'13:14:15.1234'",
                  "'13:14:15.1234'"},
        ValueCase{"Bytes", DbValue::OfBlob(std::string("\0\xFF'", 3)), "x'00FF27'", "x'00FF27'", "x'00FF27'"},
        ValueCase{"TextThatIsNoUtf8", DbValue::OfText("a\xFF"), "x'61FF'", "x'61FF'", "x'61FF'"},
        ValueCase{"BackslashIsAnEscapeOnlyForMySql", DbValue::OfText("a\\b'c"), "a\\b'c", "'a\\b''c'",
                  "'a\\\\b''c'"},
        ValueCase{"EmptyText", DbValue::OfText(""), "", "''", "''"},
        // A text goes out as it is: the import's rules for "null", ´ and ` are not
        // applied, and what a literal cannot hold raw has the dialect's form.
        ValueCase{"TheWordNullIsText", DbValue::OfText("null"), "null", "'null'", "'null'"},
        ValueCase{"NullWithBlanksIsText", DbValue::OfText(" NULL "), " NULL ", "' NULL '", "' NULL '"},
        ValueCase{"AcuteAccentAndBacktickStay", DbValue::OfText("it\xC2\xB4s a`b"), "it\xC2\xB4s a`b",
                  "_UTF8 'it\xC2\xB4s a`b'", "_utf8mb4'it\xC2\xB4s a`b'"},
        ValueCase{"NulAndCrLf", DbValue::OfText(std::string("a\0b\r\nc", 6)), std::string("a\0b\r\nc", 6),
                  "'a'||ascii_char(0)||'b'||ascii_char(13)||'\nc'", "'a\\0b\\r\\nc'"},
        ValueCase{"OnlyCrAndNul", DbValue::OfText(std::string("\r\0", 2)), std::string("\r\0", 2),
                  "ascii_char(13)||ascii_char(0)", "'\\r\\0'"},
        ValueCase{"CtrlZ", DbValue::OfText("a\x1A"), "a\x1A", "'a\x1A'", "'a\\Z'"},
        ValueCase{"IntroducerOnlyOnTheLiteralThatNeedsIt", DbValue::OfText("M\xC3\xBCller\rx"), "M\xC3\xBCller\rx",
                  "_UTF8 'M\xC3\xBCller'||ascii_char(13)||'x'", "_utf8mb4'M\xC3\xBCller\\rx'"},
        ValueCase{"ManyLineBreaksAreOneHexadecimalLiteral", DbValue::OfText(Repeat("\r\n", 17)), Repeat("\r\n", 17),
                  "_UTF8 x'" + Repeat("0D0A", 17) + "'", "'" + Repeat("\\r\\n", 17) + "'"}),
    [](const auto& p) { return std::string(p.param.name); });

// Floats in the script as their target's own loader reads them back: with an exponent
// (an approximate number, never an exact decimal first), for Firebird digits below 2^53
// with a scale of at most 22 either way, which its parser reads without rounding, or
// else an exact product of an integer and a power of two; a single in its own digits,
// never above its largest value.
struct FloatCase {
  const char* name;
  double value;
  FloatWidth width;
  const char* firebird;
  const char* mySql;
};

class FloatLiterals : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatLiterals, ReadBackAsTheSameValue) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(FloatSqlLiteral(c.value, c.width, kSqlDialectFirebird), c.firebird);
  EXPECT_EQ(FloatSqlLiteral(c.value, c.width, kSqlDialectMySql), c.mySql);
  EXPECT_EQ(FloatSqlLiteral(c.value, c.width, kSqlDialectMsSql), c.mySql);
}

constexpr double kLargestSingle = std::numeric_limits<float>::max();

INSTANTIATE_TEST_SUITE_P(
    Values, FloatLiterals,
    ::testing::Values(
        FloatCase{"Whole", 42, FloatWidth::Double, "4.2E1", "4.2E1"},
        FloatCase{"Negative", -2.5, FloatWidth::Double, "-2.5E0", "-2.5E0"},
        FloatCase{"Zero", 0.0, FloatWidth::Double, "0E0", "0E0"},
        FloatCase{"NegativeZero", -0.0, FloatWidth::Double, "-0E0", "-0E0"},
        // Zeros after the digits keep a large scale within 10^22.
        FloatCase{"LargeWithFewDigits", 1.5e30, FloatWidth::Double, "1.50000000E30", "1.5E30"},
        FloatCase{"SeventeenDigits", 0.1 + 0.2, FloatWidth::Double, "1351079888211149*power(2,-52)",
                  "3.0000000000000004E-1"},
        // Firebird reads 1E-307 one unit off and refuses the smallest normal double.
        FloatCase{"NearTheSmallestNormal", 1e-307, FloatWidth::Double, "5060056332682765*power(2,-1072)", "1E-307"},
        FloatCase{"SmallestNormal", std::numeric_limits<double>::min(), FloatWidth::Double, "1*power(2,-1022)",
                  "2.2250738585072014E-308"},
        FloatCase{"SmallestSubnormal", std::numeric_limits<double>::denorm_min(), FloatWidth::Double,
                  "1*power(2,-1074)", "5E-324"},
        FloatCase{"LargestSingleAsDouble", kLargestSingle, FloatWidth::Double, "16777215*power(2,104)",
                  "3.4028234663852886E38"},
        FloatCase{"LargestSingle", kLargestSingle, FloatWidth::Single, "16777215*power(2,104)", "3.4028234E38"},
        FloatCase{"SingleOneTenth", static_cast<double>(0.1f), FloatWidth::Single, "1E-1", "1E-1"},
        FloatCase{"SmallestSubnormalSingle", static_cast<double>(std::numeric_limits<float>::denorm_min()),
                  FloatWidth::Single, "1*power(2,-149)", "1E-45"}),
    [](const auto& p) { return std::string(p.param.name); });

// A text longer than a Firebird literal holds: a BLOB of pieces cut between characters,
// each its own literal; MySQL takes it whole.
TEST(ExportSqlLiteral, ALongTextIsJoinedFromPiecesForFirebird) {
  std::string text(15999, 'a');
  text += "\xC3\xA4";  // ä across the 16,000th byte
  text += "b'c";
  const std::string fb = ExportSqlLiteral(DbValue::OfText(text), kSqlDialectFirebird);
  EXPECT_EQ(fb, "cast('' as blob sub_type text)||'" + std::string(15999, 'a') + "'||_UTF8 '\xC3\xA4" "b''c'");
  EXPECT_EQ(ExportSqlLiteral(DbValue::OfText(text), kSqlDialectMySql),
            "_utf8mb4'" + std::string(15999, 'a') + "\xC3\xA4" "b''c'");
  // Bytes likewise: one literal for MySQL, where || would be a logical or.
  const std::string bytes(32001, '\x01');
  EXPECT_EQ(ExportSqlLiteral(DbValue::OfBlob(bytes), kSqlDialectMySql), SqlHexLiteral(bytes));
  EXPECT_EQ(ExportSqlLiteral(DbValue::OfBlob(bytes), kSqlDialectFirebird), SqlBinaryLiteral(bytes));
}

// Values written in a form of their own are said once per form, with the columns.
TEST(ExportNotes, OneLinePerFormWithItsColumns) {
  ExportNotes notes;
  EXPECT_TRUE(notes.Lines().empty());
  (void)ExportText(DbValue::OfText("ok"), "T", notes);
  EXPECT_TRUE(notes.Lines().empty());
  (void)ExportText(DbValue::OfBlob("a"), "BILD", notes);
  (void)ExportText(DbValue::OfBlob("b"), "BILD", notes);
  (void)ExportText(DbValue::OfBlob("c"), "ROH", notes);
  notes.Add("LANG", "auf 4.000 Zeichen gekürzt");
  EXPECT_EQ(notes.Lines(), (std::vector<std::string>{"3 Werte der Spalten BILD, ROH als Hexadezimaltext x'…' geschrieben",
                                                     "1 Wert der Spalte LANG auf 4.000 Zeichen gekürzt geschrieben"}));
}

}  // namespace
}  // namespace kv::test
