/*
 * Pins the exact texts and limits of number formatting, number parsing, rounding, IPv4 texts,
 * German salutations and newsletter keys. Most tests walk a table of inputs and expected results,
 * so a new edge case is one more row. The formatters and parsers take their separators from the
 * shared Locale() settings, which the fixture sets before a test and puts back after it. Currency
 * values are 64-bit integers counting ten-thousandths, so 12345 stands for 1,2345.
 */
#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/NetHelpers.h"
#include "platform/DateTime.h"

namespace kv {
namespace {

// The ends of the 64-bit range appear both as plain integers and as Currency values, where they
// read 922337203685477,5807 and -922337203685477,5808.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// German separators for every test here, whatever other tests left in the locale.
class NumberFormatTest : public ::testing::Test {
 protected:
  // Locale() hands out settings shared by the whole process, so the old state is copied first and
  // only then changed.
  void SetUp() override {
    saved_ = Locale();
    Locale().DecimalSeparator = ',';
    Locale().ThousandSeparator = '.';
  }
  void TearDown() override { Locale() = saved_; }

 private:
  FormatSettings saved_;
};

// The three functions agree on small positive values and part ways on signs and overlong numbers.
// For -5 in width 3, ZeroPad and ZeroPadFixed put the zero before the sign, "0-5", while
// ZeroPadInt64 counts digits without the sign, "-005".
TEST_F(NumberFormatTest, ZeroPadding) {
  struct Case {
    int width;
    std::int64_t value;
    std::string pad, fixed, int64;
  };
  // ZeroPadFixed keeps the rightmost characters, so 2026 in width 2 becomes "26" and -5 in width 1
  // loses its sign. ZeroPadInt64 answers the widths 0, -1 and 17 with 16 digits.
  const std::vector<Case> cases = {
      {3, -5, "0-5", "0-5", "-005"},
      {3, 7, "007", "007", "007"},
      {2, 2026, "2026", "26", "2026"},
      {2, -5, "-5", "-5", "-05"},
      {1, -5, "-5", "5", "-5"},
      {0, 7, "7", "7", "0000000000000007"},
      {-1, 7, "7", "7", "0000000000000007"},
      {17, 7, "00000000000000007", "00000000000000007", "0000000000000007"},
      {2, kMin, "-9223372036854775808", "08", "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZeroPad(c.width, c.value), c.pad) << c.width << " " << c.value;
    EXPECT_EQ(ZeroPadFixed(c.width, c.value), c.fixed) << c.width << " " << c.value;
    EXPECT_EQ(ZeroPadInt64(c.width, c.value), c.int64) << c.width << " " << c.value;
  }
  EXPECT_EQ(ZeroPad(254, 1).size(), 254u);
  EXPECT_EQ(ZeroPad(255, 1), "1");  // widths from 255 on are not padded
}

TEST_F(NumberFormatTest, FloatAndCurrencyInNFormat) {
  struct FloatCase {
    double value;
    int decimals;
    std::string out;
  };
  // 2.675 is stored as a double slightly below that value, so rounding the binary number would
  // give 2,67; the expected 2,68 needs rounding on the decimal text. A result that rounds to zero
  // drops its minus sign, a negative count of decimals acts like 0, and 1e20 lies beyond the
  // 64-bit integers.
  const std::vector<FloatCase> floats = {
      {1234567.891, 2, "1.234.567,89"},
      {0.125, 2, "0,13"},  // half away from zero as the value is written
      {2.675, 2, "2,68"},
      {-0.004, 2, "0,00"},
      {-1234.5, 0, "-1.235"},
      {999.995, 2, "1.000,00"},
      {0.5, 0, "1"},
      {12, 3, "12,000"},
      {1e20, 0, "100.000.000.000.000.000.000"},
      {1.5, -3, "2"},
  };
  for (const FloatCase& c : floats) {
    EXPECT_EQ(FormatFloatN(c.value, c.decimals), c.out) << c.value;
  }
  EXPECT_EQ(FormatFloatN(std::nan(""), 2), "NAN");

  struct CurrCase {
    Currency value;
    int decimals;
    std::string out;
  };
  // The raw value 123456789 means 12345.6789 and rounds to 12.345,679. At three decimals -5, which
  // is -0.0005, is exactly half a step and goes away from zero, while -4 falls to zero and loses
  // its sign.
  const std::vector<CurrCase> currs = {
      {123456789, 3, "12.345,679"}, {-5, 3, "-0,001"}, {-4, 3, "0,000"},
      {10000, 0, "1"},              {15000, 0, "2"},   {-15000, 0, "-2"},
      {12345, 6, "1,234500"},       {kMin, 4, "-922.337.203.685.477,5808"},
  };
  for (const CurrCase& c : currs) {
    EXPECT_EQ(FormatCurrN(c.value, c.decimals), c.out) << c.value;
  }

  // The separators are read at the time of the call, so a change in mid-test takes effect at once.
  // TearDown undoes it.
  Locale().ThousandSeparator = '\'';
  Locale().DecimalSeparator = '.';
  EXPECT_EQ(FormatFloatN(1234.5, 1), "1'234.5");
}

TEST_F(NumberFormatTest, ReadingNumbers) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  // Only the decimal separator of the locale is accepted: "1.5" fails, and so does "1.000",
  // because thousand separators are not read. Blanks around the number are fine, but trailing
  // characters, an exponent without digits and a value too large for a double are refused.
  const std::vector<Case> cases = {
      {"1,5", true, 1.5},   {" -2,5e3 ", true, -2500}, {"+,5", true, 0.5}, {"7", true, 7},
      {"1.5", false, 0},    {"", false, 0},            {",", false, 0},    {"1,5x", false, 0},
      {"1e", false, 0},     {"1e400", false, 0},       {"1.000", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }

  struct CurrCase {
    std::string text;
    bool ok;
    Currency value;
  };
  // The largest Currency ends in ,5807; one step more fails on the positive side but still fits on
  // the negative side as kMin. Digits past the fourth are rounded half away from zero: -1,23455 is
  // -12345.5 units and becomes -12346.
  const std::vector<CurrCase> currs = {
      {"922337203685477,5807", true, kMax},  {"922337203685477,5808", false, 0},
      {"-922337203685477,5808", true, kMin}, {"1,23456", true, 12346},
      {"-1,23455", true, -12346},            {"1,5e2", true, 1500000},
      {"0,1", true, 1000},                   {"abc", false, 0},
      {"1e30", false, 0},
  };
  for (const CurrCase& c : currs) {
    Currency v = -1;
    EXPECT_EQ(TryStrToCurr(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(DoubleToCurr(1.23456), 12346);
  // Unlike the parser, which refuses a value that is too large, this conversion stops at the end
  // of the range.
  EXPECT_EQ(DoubleToCurr(1e300), kMax);
  EXPECT_DOUBLE_EQ(CurrToDouble(12345), 1.2345);
}

TEST_F(NumberFormatTest, ThousandsAndByteUnits) {
  EXPECT_EQ(FormatThousands(-1234567), "-1.234.567");
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1.000");
  EXPECT_EQ(FormatThousands(kMin), "-9.223.372.036.854.775.808");
  EXPECT_EQ(FormatKB(1536, 1), "1,5");
  // 1023 / 1024 is 0.99902, which two decimals round up to a full 1,00.
  EXPECT_EQ(FormatKB(1023, 2), "1,00");
  EXPECT_EQ(FormatKB(1023, 4), "0,9990");  // rounded to four decimals first
  EXPECT_EQ(FormatMB(5LL * 1024 * 1024 * 1024, 0), "5.120");
  EXPECT_EQ(FormatGB(0, 2), "0,00");
  EXPECT_EQ(FormatTB(2LL * 1024 * 1024 * 1024 * 1024, 0), "2");
}

TEST_F(NumberFormatTest, Widths) {
  struct IntCase {
    int width;
    std::int64_t value;
    std::string out;
  };
  // A width of 0 leaves the text as it is, while -1 pads it to a default column. A width that is
  // too small keeps the left part, so the digits at the end are lost.
  const std::vector<IntCase> ints = {
      {-1, 1234, "           1.234"},
      {0, 1234567, "1.234.567"},
      {10, 1234567, " 1.234.567"},
      {3, 1234567, "1.2"},  // cut to the width at the right
      {0, kMax, "9.223.372.036.854.775.807"},  // not limited to the currency range
  };
  for (const IntCase& c : ints) EXPECT_EQ(FormatInt64(c.width, c.value), c.out) << c.width;

  struct CurrCase {
    int width, decimals;
    Currency value;
    std::string out;
  };
  // With decimals the column is width + decimals + 1 characters wide, the extra one being for the
  // separator: 16 + 3 + 1 = 20. Without decimals it is just the width, and a width of 0 or less
  // means no padding.
  const std::vector<CurrCase> currs = {
      {16, 3, 123456789, "          12.345,679"},  // 20 characters
      {0, 2, 12345, "1,23"},
      {-4, 2, 12345, "1,23"},
      {8, 0, 123456789, "  12.346"},
      {5, 0, 123456789, "12.34"},
      {2, 2, 10000, " 1,00"},  // width + decimals + 1
  };
  for (const CurrCase& c : currs) {
    EXPECT_EQ(FormatCurrWidth(c.width, c.decimals, c.value), c.out) << c.width << "," << c.decimals;
  }
  EXPECT_EQ(FormatWidth(5, "ab"), "   ab");
  EXPECT_EQ(FormatWidth(2, "abcd"), "ab");
  EXPECT_EQ(FormatWidth(0, " ab "), "ab");
  // The umlaut takes two bytes but one column, so a single blank fills width 3. The literal is
  // split because "b" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(FormatWidth(3, "\xC3\xA4" "b"), " \xC3\xA4" "b");
}

TEST_F(NumberFormatTest, Rounding) {
  struct Case {
    double value;
    std::int64_t out;
  };
  // The listed negative values with a fraction go down to the next whole number, so -2.3 gives -3
  // although 2.4999 gives 2. Values beyond the 64-bit range stop at its ends, and NaN becomes 0.
  const std::vector<Case> cases = {
      {2.5, 3},  {2.4999, 2}, {-2.3, -3}, {-2.5, -3}, {2.0, 2},     {-2.0, -2},
      {0.5, 1},  {-0.5, -1},  {0.0, 0},   {1e30, kMax}, {-1e30, kMin}, {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.value), c.out) << c.value;
  // A milli is ten Currency units: 12345 is 1234.5 millis and rounds to 1235, away from zero on
  // both sides.
  EXPECT_EQ(CurrToMilli(12345), 1235);
  EXPECT_EQ(CurrToMilli(-12345), -1235);
  EXPECT_EQ(CurrToMilli(12344), 1234);
  EXPECT_EQ(CurrToMilli(10), 1);
}

TEST_F(NumberFormatTest, IPv4Texts) {
  // The first octet sits in the highest byte. The last one is 0x0A, so that decimal and
  // hexadecimal output differ.
  const std::uint32_t a = 0x0102030A;
  // The flags mean, in order: show the octet, pad it with zeros, write it in hexadecimal. A hidden
  // octet takes its separator along, as the result "010" shows.
  const IP4OctetForm plain{true, false, false};
  const IP4OctetForm three{true, true, false};
  const IP4OctetForm hex{true, true, true};
  const IP4OctetForm hidden{false, false, false};
  EXPECT_EQ(IP4FormatParts(a, ".", {plain, plain, plain, plain}), "1.2.3.10");
  EXPECT_EQ(IP4FormatParts(a, "-", {hex, hex, hex, hex}), "01-02-03-0A");
  EXPECT_EQ(IP4FormatParts(a, ".", {three, three, three, three}), "001.002.003.010");
  EXPECT_EQ(IP4FormatParts(a, ".", {hidden, hidden, hidden, three}), "010");
  EXPECT_EQ(IP4FormatParts(a, ".", {hidden, hidden, hidden, hidden}), "");

  // The machine's own address is unknown here, so the shape is checked, and then the agreement
  // with IP4FormatParts for the same address.
  EXPECT_TRUE(std::regex_match(MyIP4Text(15, "."), std::regex(R"(\d{3}\.\d{3}\.\d{3}\.\d{3})")))
      << MyIP4Text(15, ".");
  EXPECT_EQ(MyIP4Text(15, ""),
            IP4FormatParts(MyIP4Int(), "", {three, three, three, three}));
  EXPECT_EQ(MyIP4Text(8, ".").size(), 3u);

  struct Case {
    std::string text;
    std::uint32_t value;
  };
  // Anything but four numeric parts gives 0. The parts are added up by their weight: 300 is 0x12C,
  // and 0x300 + 0x12C makes the low half 0x042C.
  const std::vector<Case> cases = {
      {"10.0.0", 0},          {"1.2.3.4", 0x01020304}, {"192.168.0.1", 0xC0A80001},
      {"1.2.3.x", 0},         {"1.2.3.4.5", 0},        {"1.2.3.300", 0x0102042C},
      {"", 0},                {"...", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IP4ToIntParts(c.text), c.value) << c.text;
}

TEST_F(NumberFormatTest, Salutations) {
  const std::string ae = "\xC3\xA4";
  struct Case {
    std::string title, surname, namePart;
    int kind;
    std::string extra, line;
  };
  // The kind picks the wording, and the title appears only with the plain Herr and Frau forms 1, 2
  // and 8. Where everything is used, the order is title, name part, extra, surname.
  const std::vector<Case> cases = {
      {"Dr.", "Meier", "", 1, "", "Sehr geehrter Herr Dr. Meier,"},
      {"Dr.", "Meier", "", 8, "", "Sehr geehrte Frau Dr. Meier, sehr geehrter Herr Meier,"},
      {"Dr.", "Meier", "", 5, "", "Sehr geehrter Rechtsanwalt Meier,"},
      {"Dr.", "Meier", "", 3, "", "Sehr geehrtes Fr" + ae + "ulein Meier,"},
      {"Dr.", "Meier", "", 7, "", "Sehr geehrte Rechtsanw" + ae + "ltin Meier,"},
      {"", "Meier", "", 4, "", "Sehr geehrte Damen und Herren,"},
      {"", "Meier", "", 9, "", "Sehr geehrte Damen und Herren,"},
      {"", "Meier", "", 6, "", "Sehr geehrte Rechtsanw" + ae + "lte ,"},
      {"", "Meier", "", 0, "", "Sehr geehrte,"},
      {"Prof. Dr.", "Schulz", "von", 2, "Dipl.-Ing.",
       "Sehr geehrte Frau Prof. Dr. von Dipl.-Ing. Schulz,"},
      {"dr.", "Meier", "", 1, "", "Sehr geehrter Herr Meier,"},  // titles compare with case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BriefAnredeZeile(c.title, c.surname, c.namePart, c.kind, c.extra), c.line) << c.kind;
  }
  // BriefAnrede returns just what follows "Sehr geehrte", so the masculine form starts with the
  // ending "r".
  EXPECT_EQ(BriefAnrede("Dr.", "Meier", "", 1, ""), "r Herr Dr. Meier,");
  EXPECT_EQ(AnredeEndung(2), " Frau ");
  EXPECT_EQ(AnredeEndung(10), "");
}

// Each character becomes two hex digits. Two-digit lengths of the three parts come along with the
// text: 6 digits and the 7 characters of "K123", "U9" and "0" make 13 characters, hence 26 digits.
TEST_F(NumberFormatTest, NewsletterKey) {
  const std::string empty = NewsletterKey("", "", "");
  ASSERT_EQ(empty.size(), 12u);  // "000000"
  // Every byte of "0" plus a digit 0..9 stays in 0x30..0x39.
  for (std::size_t i = 0; i < empty.size(); i += 2) EXPECT_EQ(empty[i], '3') << empty;
  EXPECT_TRUE(std::regex_match(NewsletterKey("K123", "U9", "0"), std::regex("[0-9A-F]{26}")));
  EXPECT_EQ(NewsletterKey("K123", "U9", "0"), NewsletterKey("K123", "U9", "0"));
  EXPECT_NE(NewsletterKey("K123", "U9", "0"), NewsletterKey("K124", "U9", "0"));
  // An umlaut counts as one Windows-1252 character.
  EXPECT_EQ(NewsletterKey("\xC3\xA4", "", "").size(), 14u);
  // 6 length digits + 112 characters fill the 118-digit table exactly.
  EXPECT_EQ(NewsletterKey(std::string(99, 'a'), std::string(13, 'b'), "").size(), 236u);
  // 6 length digits + 99 + 14 characters are 119, one more than the table holds.
  EXPECT_THROW(NewsletterKey(std::string(99, 'a'), std::string(14, 'b'), ""), std::out_of_range);
  // A length of three digits takes one more place.
  EXPECT_THROW(NewsletterKey(std::string(100, 'a'), std::string(12, 'b'), ""), std::out_of_range);
}

}  // namespace
}  // namespace kv
