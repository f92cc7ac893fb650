/*
 * Runs formulas through the evaluator and checks values, error codes and the marked position of an
 * error. Two parameterized suites hold the bulk: one for formulas that must give a value, one for
 * those that must fail with a certain code. The tests after them cover the longest input, the
 * error span, the lookup of function names and the single binary operation.
 */
#include "foundation/Parser1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace kv {
namespace {

struct ValueCase {
  const char* expr;
  double value;
};
// GoogleTest finds this overload through the parameter's type and prints the formula in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.expr; }

class FormulaValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValueTest, Evaluates) {
  const ValueCase& c = GetParam();
  FormulaResult r = FormulaEvaluate(c.expr);
  ASSERT_EQ(r.error, 0) << c.expr;
  // The tolerance is relative above 1 and absolute below: 1e36 may be off by 1e27, while results
  // near zero must be within 1e-9.
  EXPECT_NEAR(r.value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.expr;
}

// Equal operators run left to right, so 2^3^2 is 8^2 = 64, and a leading minus binds weaker than
// the power, so -2^2 is -4. Blanks vanish before reading, which turns "1 2" into 12. FAK rounds a
// half to the even neighbour: 2.5 becomes 2 and gives 2, 3.5 becomes 4 and gives 24. SQR is the
// square root, like SQRT.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaValueTest,
    ::testing::Values(
        // precedence: "^", then "/", "*", "-", "+"; same kind left to right
        ValueCase{"5*2+3", 13}, ValueCase{"5/2+3", 5.5}, ValueCase{"2^3^2", 64}, ValueCase{"2**3", 8},
        ValueCase{"-2^2", -4}, ValueCase{"(-2)^2", 4}, ValueCase{"8/2/2", 2}, ValueCase{"1 2", 12},
        ValueCase{"-2*3+1", -5}, ValueCase{"2*(-3)", -6}, ValueCase{"2^(-1)", 0.5},
        ValueCase{"10-2-3", 5}, ValueCase{"2+3*4^2", 50}, ValueCase{"+5", 5}, ValueCase{"-(2+3)*2", -10},
        ValueCase{"[1+2]*{3}", 9}, ValueCase{"((1+2))*3", 9}, ValueCase{"\t1 +\t1", 2},
        // numbers and constants
        ValueCase{"1E-5*2", 0.00002}, ValueCase{"2.5E3", 2500}, ValueCase{"1e+2", 100}, ValueCase{"5.", 5},
        ValueCase{".5", 0.5}, ValueCase{"PI", std::numbers::pi}, ValueCase{"pi", std::numbers::pi},
        ValueCase{"E", std::numbers::e}, ValueCase{"2*E-1", 2 * std::numbers::e - 1},
        ValueCase{"1E-400", 0},
        // functions, angles in degrees
        ValueCase{"SIN(30)", 0.5}, ValueCase{"sin(30)", 0.5}, ValueCase{"COS(180)", -1}, ValueCase{"COS(60)", 0.5},
        ValueCase{"TAN(45)", 1}, ValueCase{"COT(45)", 1}, ValueCase{"ASIN(1)", 90}, ValueCase{"ASIN(-1)", -90},
        ValueCase{"ACOS(1)", 0}, ValueCase{"ACOS(-1)", 180}, ValueCase{"ATAN(1)", 45}, ValueCase{"ACOT(0)", 90},
        ValueCase{"SIN(390)", 0.5}, ValueCase{"SQR(16)", 4}, ValueCase{"SQRT(16)", 4}, ValueCase{"LG(1000)", 3},
        ValueCase{"LN(E)", 1}, ValueCase{"ABS(-3)", 3}, ValueCase{"SIGN(-3)", -1}, ValueCase{"SIGN(0)", 0},
        ValueCase{"FAK(5)", 120}, ValueCase{"FAK(2.5)", 2}, ValueCase{"FAK(3.5)", 24}, ValueCase{"FAK(0)", 1},
        ValueCase{"EXP(-100)", 0}, ValueCase{"EXP(1)", std::numbers::e}, ValueCase{"TANH(100)", 1},
        ValueCase{"TANH(-100)", -1}, ValueCase{"SINH(0)", 0}, ValueCase{"COSH(0)", 1},
        ValueCase{"ASINH(0)", 0}, ValueCase{"ACOSH(1)", 0}, ValueCase{"ATANH(0)", 0},
        ValueCase{"ACOTH(2)", 0.5 * std::log(3.0)}, ValueCase{"SWON(0)", 1}, ValueCase{"SWOFF(0)", 0},
        ValueCase{"SWOFF(-2)", 1}, ValueCase{"2*SQRT(ABS(-16))", 8}, ValueCase{"ASINH(1)", std::asinh(1.0)},
        // powers
        ValueCase{"(-2)^3", -8}, ValueCase{"10^36", 1e36}, ValueCase{"0^2", 0}, ValueCase{"0^0.5", 0},
        ValueCase{"4^0.5", 2}, ValueCase{"2^(0-2)", 0.25}, ValueCase{"0.5^2000000000", 0},
        ValueCase{"1.0000000001^1000000", std::pow(1.0000000001, 1000000.0)}));

struct ErrorCase {
  std::string expr;
  int error;
};
// The quotes make formulas of nothing but blanks visible in a message.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << '"' << c.expr << '"'; }

class FormulaErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// FormulaValue has no way to report an error, so a failed formula must read as 0 there.
TEST_P(FormulaErrorTest, Fails) {
  const ErrorCase& c = GetParam();
  FormulaResult r = FormulaEvaluate(c.expr);
  EXPECT_EQ(r.error, c.error) << c.expr;
  EXPECT_EQ(FormulaValue(c.expr), 0.0) << c.expr;
}

// Close neighbours have codes of their own: 1/0 is 4 but 0/0 is 13, LN(-5) is 5 but LN(0) is 19,
// and "3-" is 8 but "(3-)" is 14. Operators fail with 6 once a result gets too large: 10^36 still
// works, 10^37 does not. The length is checked before the content, so 256 blanks give 30, while a
// few blanks give 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaErrorTest,
    ::testing::Values(
        ErrorCase{"((1)", 1}, ErrorCase{"1)+(2", 2}, ErrorCase{"()", 3}, ErrorCase{"2*()", 3},
        ErrorCase{"1/0", 4}, ErrorCase{"SQRT(-1)", 5}, ErrorCase{"LN(-5)", 5}, ErrorCase{"FAK(-1)", 5},
        ErrorCase{"ASIN(2)", 5}, ErrorCase{"ACOSH(0.5)", 5}, ErrorCase{"ATANH(1)", 5}, ErrorCase{"ACOTH(1)", 5},
        ErrorCase{"SIN(1E10)", 5}, ErrorCase{"MOD(7)", 5},
        ErrorCase{"1E30*1E10", 6}, ErrorCase{"10^37", 6}, ErrorCase{"1E38+1", 6}, ErrorCase{"0^(-1)", 6},
        ErrorCase{"ASINH(1E20)", 6}, ErrorCase{"1^1E12", 6}, ErrorCase{"1E-31^(-2)", 6},
        ErrorCase{"2E", 7}, ErrorCase{"X", 7}, ErrorCase{"1.2.3", 7}, ErrorCase{"PIE", 7}, ErrorCase{"A_B", 7},
        ErrorCase{"X=(1)", 7}, ErrorCase{"1E999", 7}, ErrorCase{"2X", 7},
        ErrorCase{"2*-3", 8}, ErrorCase{"*3", 8}, ErrorCase{"3-", 8}, ErrorCase{"2^-1", 8}, ErrorCase{"2***3", 8},
        ErrorCase{"(*3)", 8}, ErrorCase{"+-3", 8}, ErrorCase{"2**-3", 8},
        ErrorCase{"2(3)", 10}, ErrorCase{"(2)3", 10}, ErrorCase{")(", 10}, ErrorCase{"XSIN(30)", 10},
        ErrorCase{"=(1)=(2)", 10},
        ErrorCase{"(-8)^(1/3)", 11}, ErrorCase{"0^0", 12}, ErrorCase{"0/0", 13},
        ErrorCase{"(3-)", 14}, ErrorCase{"(-)", 14}, ErrorCase{"2#3", 15}, ErrorCase{"1,5", 15},
        ErrorCase{"TAN(90)", 19}, ErrorCase{"COT(180)", 19}, ErrorCase{"COT(0)", 19}, ErrorCase{"LN(0)", 19},
        ErrorCase{"EXP(100)", 19}, ErrorCase{"FAK(34)", 19}, ErrorCase{"FAK(1E12)", 19},
        ErrorCase{"SINH(100)", 19}, ErrorCase{"COTH(0)", 19}, ErrorCase{"ASINH(-1E18)", 19},
        ErrorCase{std::string(256, ' '), 30}, ErrorCase{"1" + std::string(255, ' '), 30},
        ErrorCase{"", 100}, ErrorCase{" \t ", 100}));

TEST(FormulaEvaluator, LimitsAtTheEdges) {
  EXPECT_TRUE(FormulaEvaluate("FAK(33)").ok());
  EXPECT_GT(FormulaValue("FAK(33)"), 8.6e36);
  // One digit and 254 blanks are 255 characters, the longest text accepted; blanks count although
  // they are ignored in the value.
  std::string longest = "1" + std::string(254, ' ');
  EXPECT_EQ(FormulaEvaluate(longest).error, 0);
  EXPECT_EQ(FormulaValue(longest), 1.0);
  // 127 sums fill the longest line; the value stack never runs full.
  std::string sums = "1";
  while (sums.size() + 2 <= kFormulaMaxLength) sums += "+1";
  // The text starts with one character and grows by two up to 255, which makes 127 additions and
  // the sum 128.
  EXPECT_EQ(FormulaValue(sums), 128.0);
}

// Positions count from 1 in the text as typed, blanks included: in " 2 # 3" the "#" is the fourth
// character. A caller can therefore mark the spot without knowing that blanks are dropped.
TEST(FormulaEvaluator, ErrorSpanCountsPositionsAsGiven) {
  FormulaResult r = FormulaEvaluate(" 2 # 3");
  EXPECT_EQ(r.error, 15);
  EXPECT_EQ(r.errorStart, 4);
  EXPECT_EQ(r.errorEnd, 4);
  r = FormulaEvaluate("1 + 2 / 0");
  EXPECT_EQ(r.error, 4);
  EXPECT_EQ(r.errorStart, 7);  // the failing operator
  r = FormulaEvaluate("1+ XY");
  EXPECT_EQ(r.error, 7);
  EXPECT_EQ(r.errorStart, 4);
  EXPECT_EQ(r.errorEnd, 5);
  r = FormulaEvaluate("2(3)");
  EXPECT_EQ(r.error, 10);
  EXPECT_EQ(r.errorStart, 1);
  EXPECT_EQ(r.errorEnd, 2);
}

// The second argument is the index of the opening bracket, and the name is matched backwards from
// it. Before index 7 both SINH and ASINH would fit, and the longer one must win. The start counts
// from 0 here, unlike the error span.
TEST(FormulaEvaluator, FunctionNameLongestMatch) {
  auto f = FormulaFunctionName("2*ASINH(", 7);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->code, "ASNH");
  EXPECT_EQ(f->start, 2u);
  f = FormulaFunctionName("SQRT(", 4);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->code, "SQRT");
  f = FormulaFunctionName("SQR(", 3);
  ASSERT_TRUE(f);
  // Both spellings of the root lead to the same code, so evaluation has one case for them.
  EXPECT_EQ(f->code, "SQRT");
  EXPECT_FALSE(FormulaFunctionName("XY(", 2));
}

TEST(FormulaEvaluator, BinaryOpWritesNothingOnError) {
  double r = 42.0;
  EXPECT_EQ(FormulaBinaryOp('/', 1.0, 0.0, r), 4);
  EXPECT_EQ(r, 42.0);
  // Subtracting a negative number makes the amount grow, so the range check applies to this pair
  // of signs.
  EXPECT_EQ(FormulaBinaryOp('-', 1e37, -1.0, r), 6);
  EXPECT_EQ(FormulaBinaryOp('-', 1e37, 1.0, r), 0);  // same signs cannot overflow
  EXPECT_EQ(FormulaBinaryOp('^', -2.0, 2.0, r), 0);
  EXPECT_EQ(r, 4.0);
}

}  // namespace
}  // namespace kv
