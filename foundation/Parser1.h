#pragma once
// The formula evaluator behind the "xi[" and "xf[" forms of the placeholder expander.
// One line of arithmetic: numbers, the constants PI and E, "^" ("**"), "/", "*", "-",
// "+", parentheses ("[" "{" read as "(") and 27 functions of one argument, angles in
// degrees. The whole expression is checked first and then reduced group by group;
// a failure answers one numeric error code and the span (1-based, blanks counted)
// where it was found.
//
// Within one group all "^" are applied first, then all "/", all "*", all "-" and all
// "+", each kind from left to right (2^3^2 is 64). A leading "-" of a group is applied
// after its "^", "/" and "*" (-2^2 is -4).
//
// Every evaluation keeps its state to itself, so calls may overlap.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Error codes; they have no texts.
enum FormulaErrorCode : int {
  kFormulaOk = 0,
  kFormulaParenCount = 1,        // numbers of "(" and ")" differ
  kFormulaUnopenedParen = 2,     // ")" with no open "("
  kFormulaEmptyGroup = 3,        // "()"
  kFormulaDivByZero = 4,         // divisor (almost) zero
  kFormulaDomain = 5,            // function argument outside the domain
  kFormulaOverflow = 6,          // operator result would reach 1E37
  kFormulaBadOperand = 7,        // neither number, constant nor function name
  kFormulaBadOperator = 8,       // misplaced operator
  kFormulaSignOnly = 9,          // group holds only its sign
  kFormulaBadParen = 10,         // "(" or ")" in a wrong neighbourhood
  kFormulaNegativeBase = 11,     // negative base, exponent not an integer
  kFormulaZeroPowZero = 12,      // 0^0
  kFormulaZeroDivZero = 13,      // 0/0
  kFormulaOperatorBeforeParen = 14,
  kFormulaBadChar = 15,
  kFormulaFunctionRange = 19,    // function result too large, or at its pole
  kFormulaStackFull = 20,        // 160 values
  kFormulaTooLong = 30,          // more than 255 characters
  kFormulaEmpty = 100,           // nothing but blanks
};

constexpr std::size_t kFormulaMaxLength = 255;
constexpr int kFormulaStackSize = 160;

struct FormulaResult {
  double value = 0.0;    // only meaningful when error is 0
  int error = kFormulaOk;
  int errorStart = 0;    // 1-based, in the expression as given
  int errorEnd = 0;
  bool ok() const { return error == kFormulaOk; }
};

// The value, or 0 when the evaluation fails.
double FormulaValue(std::string_view expression);
FormulaResult FormulaEvaluate(std::string_view expression);

// The function name that ends directly before the "(" at 0-based position parenPos of
// a prepared (upper-case, blank-free) expression; the longest name wins (five letters,
// then four, three, two).
struct FormulaFunction {
  std::string code;        // four characters, blank-padded ("SIN ", "ASNH")
  std::size_t start = 0;   // 0-based position of the name's first letter
};
std::optional<FormulaFunction> FormulaFunctionName(std::string_view expression, std::size_t parenPos);

// left op right for op in "^/*-+", with the overflow and division checks; returns the
// error code (0 on success) and writes the value only on success.
int FormulaBinaryOp(char op, double left, double right, double& result);

// The function of the given four-character code; returns the error code (0 on success).
int FormulaApplyFunction(std::string_view code, double argument, double& result);

}  // namespace kv
