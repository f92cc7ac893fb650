// Doubles and singles written with the digits they need to read back as the same value,
// in the layout of the 15-digit form.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/FloatText.h"

namespace kv {
namespace {

struct ExactCase {
  const char* name;
  double value;
  const char* text;
};

// The text read back as a double (with a point and a lower-case exponent, as from_chars
// wants them).
double ReadBack(const std::string& text) {
  // A copy, because the separator and the exponent letter are changed in place.
  std::string plain = text;
  for (char& ch : plain) ch = ch == ',' ? '.' : ch == 'E' ? 'e' : ch;
  // from_chars leaves this untouched when it fails, so a bad text gives 0 besides the failed
  // expectation.
  double back = 0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), back);
  EXPECT_EQ(res.ec, std::errc()) << plain;
  return back;
}

class FloatExact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(FloatExact, WritesTheShortestTextThatReadsBack) {
  const ExactCase& c = GetParam();
  const std::string text = FloatToStrExact(c.value, ',');
  EXPECT_EQ(text, c.text);
  // An exact comparison on purpose; a tolerance would accept a text that is one digit short.
  EXPECT_EQ(ReadBack(text), c.value) << text;
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatExact,
    ::testing::Values(ExactCase{"LargestDouble", std::numeric_limits<double>::max(), "1,7976931348623157E308"},
                      ExactCase{"TinyValue", 1e-300, "1E-300"},
                      ExactCase{"SmallestDenormal", std::numeric_limits<double>::denorm_min(), "5E-324"},
                      ExactCase{"SumThatFifteenDigitsRound", 0.1 + 0.2, "0,30000000000000004"},
                      ExactCase{"OneTenth", 0.1, "0,1"},
                      ExactCase{"Negative", -87.1, "-87,1"},
                      ExactCase{"LastFixedMagnitude", 123456789012345.67, "123456789012345,67"},
                      ExactCase{"FirstExponent", 1e15, "1E15"},
                      ExactCase{"FixedDownToTenThousandth", 0.0001, "0,0001"},
                      ExactCase{"ExponentBelow", 0.00001234, "1,234E-5"},
                      ExactCase{"Zero", 0.0, "0"}),
    [](const auto& p) { return std::string(p.param.name); });

// Single-precision values (FLOAT and REAL columns) in the digits that read back as the
// same single, never above the largest one.
struct SingleCase {
  const char* name;
  float value;
  const char* text;
};

class SingleExact : public ::testing::TestWithParam<SingleCase> {};

// The nearest eight-digit text for the largest single is 3.4028235E38, which as a double lies
// above that single. The expected 3,4028234E38 lies below it and still rounds to the same single.
TEST_P(SingleExact, WritesTheShortestTextThatReadsBackWithinTheRange) {
  const SingleCase& c = GetParam();
  const std::string text = SingleToStrExact(c.value, ',');
  EXPECT_EQ(text, c.text);
  // Kept as a double, because converting to float at once would round away an excess over the
  // largest single.
  const double back = ReadBack(text);
  EXPECT_EQ(static_cast<float>(back), c.value) << text;
  EXPECT_LE(std::abs(back), std::numeric_limits<float>::max()) << text;
}

// The smallest denormal is about 1.4E-45, yet one digit is enough to tell it from its neighbours.
INSTANTIATE_TEST_SUITE_P(
    Values, SingleExact,
    ::testing::Values(SingleCase{"LargestSingle", std::numeric_limits<float>::max(), "3,4028234E38"},
                      SingleCase{"LargestNegative", -std::numeric_limits<float>::max(), "-3,4028234E38"},
                      SingleCase{"NextBelowTheLargest", std::nextafter(std::numeric_limits<float>::max(), 0.0f),
                                 "3,4028233E38"},
                      SingleCase{"OneTenth", 0.1f, "0,1"},
                      SingleCase{"SmallestNormal", std::numeric_limits<float>::min(), "1,1754944E-38"},
                      SingleCase{"SmallestDenormal", std::numeric_limits<float>::denorm_min(), "1E-45"},
                      SingleCase{"Whole", 16777216.0f, "16777216"},
                      SingleCase{"Negative", -87.1f, "-87,1"},
                      SingleCase{"Zero", 0.0f, "0"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FloatDigits, AreTheShortestDecimal) {
  const struct {
    const char* name;
    double value;
    bool negative;
    const char* digits;
    // The power of ten of the first digit: 35 is 3.5 times ten to the 1, and 0.001 is 1 times ten
    // to the -3. Zero is written as digit "0" with exponent 0.
    int exponent;
  } cases[] = {{"whole", 35, false, "35", 1},
               {"fraction", -0.001, true, "1", -3},
               {"zero", 0, false, "0", 0},
               {"largest", std::numeric_limits<double>::max(), false, "17976931348623157", 308}};
  for (const auto& c : cases) {
    const FloatDigits d = ShortestDigits(c.value);
    EXPECT_EQ(d.Negative, c.negative) << c.name;
    EXPECT_EQ(d.Digits, c.digits) << c.name;
    EXPECT_EQ(d.Exponent, c.exponent) << c.name;
  }
}

}  // namespace
}  // namespace kv
