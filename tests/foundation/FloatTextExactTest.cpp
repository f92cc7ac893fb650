// Doubles written with the digits they need to read back as the same double, in the
// layout of the 15-digit form.
#include <gtest/gtest.h>

#include <charconv>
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

class FloatExact : public ::testing::TestWithParam<ExactCase> {};

TEST_P(FloatExact, WritesTheShortestTextThatReadsBack) {
  const ExactCase& c = GetParam();
  const std::string text = FloatToStrExact(c.value, ',');
  EXPECT_EQ(text, c.text);
  // Read back (with a point and a lower-case exponent, as from_chars wants them).
  std::string plain = text;
  for (char& ch : plain) ch = ch == ',' ? '.' : ch == 'E' ? 'e' : ch;
  double back = 0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), back);
  ASSERT_EQ(res.ec, std::errc()) << plain;
  EXPECT_EQ(back, c.value) << plain;
}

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

}  // namespace
}  // namespace kv
