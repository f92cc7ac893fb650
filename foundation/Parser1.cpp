/*
 * Evaluates an arithmetic formula given as text and yields either a double or an error code with
 * the span of characters at fault. The text becomes a compact upper-case copy that remembers where
 * each character stood; four syntax checks then run in turn, and the first failure ends the work.
 * What passes is cut into tokens, and the innermost group is reduced to one value until a single
 * value is left. Failures carry positions of the compact copy and are mapped back at the end. The
 * arithmetic helpers return 0 for success and deliver their result through a reference.
 */
#include "foundation/Parser1.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <vector>

namespace kv {

namespace {

// Compared with sums and differences of decimal logarithms, so an operation is refused before it
// is carried out: 1E20 * 1E18 gives 20 + 18 = 38 and counts as an overflow.
constexpr double kOverflowExponent = 37.0;        // results stay below 1E37
// How close an exponent must be to a whole number to count as one, a base to 0 to count as zero in
// a power, and an angle to a pole of TAN or COT to be refused.
constexpr double kEpsilon = 1e-7;
constexpr double kLogMin = 1e-35;                 // smallest logarithm argument
constexpr double kTrigMax = 1e8;                  // largest angle in radians
constexpr double kTiny = 6.25e-32;                // 1 / (1E-7 * 1.6E38)
constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
// The x at which exp(x) reaches 1E37. SINH, COSH, TANH and COTH share the bound because they are
// built from exp(x) and exp(-x).
const double kExpLimit = kOverflowExponent * std::log(10.0);  // about 85.2
// Up to this many factors an integer power multiplies one by one; beyond, it squares,
// so that a large exponent of a base near 1 cannot keep the evaluation busy.
constexpr double kPlainPowerLimit = 4096.0;

struct Constant {
  const char* name;
  double value;
};
const std::array<Constant, 2> kConstants{{{"PI", kPi}, {"E", std::numbers::e}}};

// The code has four characters including its blanks, and FormulaApplyFunction compares all of
// them. A new function needs a row in the table and a branch there, and a name of two to five
// characters, since FormulaFunctionName tries no other lengths.
struct FunctionEntry {
  const char* name;
  const char* code;
};
// 27 names; SQR is a second spelling of SQRT.
constexpr std::array<FunctionEntry, 27> kFunctions{{
    {"ABS", "ABS "},   {"SIGN", "SIGN"},  {"SQRT", "SQRT"}, {"SQR", "SQRT"},  {"EXP", "EXP "},
    {"LN", "LN  "},    {"LG", "LG  "},    {"FAK", "FAK "},  {"SIN", "SIN "},  {"COS", "COS "},
    {"TAN", "TAN "},   {"COT", "COT "},   {"ASIN", "ASIN"}, {"ACOS", "ACOS"}, {"ATAN", "ATAN"},
    {"ACOT", "ACOT"},  {"SINH", "SINH"},  {"COSH", "COSH"}, {"TANH", "TANH"}, {"COTH", "COTH"},
    {"ASINH", "ASNH"}, {"ACOSH", "ACSH"}, {"ATANH", "ATNH"}, {"ACOTH", "ACTH"}, {"SWON", "SWON"},
    {"SWOFF", "SWOF"}, {"MOD", "MOD "},
}};

bool IsOperator(char c) { return c == '^' || c == '/' || c == '*' || c == '-' || c == '+'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
// Defined by exclusion, so characters such as "=" or "_" also become part of an operand and are
// left for FormulaCheckOperands to refuse.
bool IsOperandChar(char c) { return !IsOperator(c) && c != '(' && c != ')'; }

// The prepared expression: upper case, brackets unified, blanks removed; pos[i] is the
// 1-based position of s[i] in the expression as given.
struct Prepared {
  std::string s;
  // Has the same length as s; FormulaPrepare appends to both together, and FormulaErrorSpan relies
  // on the shared index.
  std::vector<int> pos;
};

// A failure in prepared positions (inclusive); mapped back by FormulaErrorSpan.
struct Failure {
  // 0 means no failure, so a default Failure is what a passed check returns.
  int code = 0;
  std::size_t from = 0;
  std::size_t to = 0;
};

Failure Fail(int code, std::size_t from, std::size_t to) { return Failure{code, from, to}; }

// digits [. digits] or . digits, then E — the start of a number with an exponent.
bool IsMantissaWithE(std::string_view t) {
  // A lone "E" is the constant, not an exponent: "E+3" stays a sum, while "2E+3" is the number
  // 2000.
  if (t.size() < 2 || t.back() != 'E') return false;
  t.remove_suffix(1);
  bool digits = false, dot = false;
  for (char c : t) {
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digits;
}

// End (exclusive) of the operand starting at i; the sign of an exponent belongs to it.
std::size_t OperandEnd(const std::string& s, std::size_t i) {
  std::size_t j = i;
  for (;;) {
    while (j < s.size() && IsOperandChar(s[j])) ++j;
    // In "1E-5" the run of operand characters stops at "-" with "1E" before it and a digit behind,
    // so the sign is taken in and the scan goes on to the 5. In "1E5-3" the text before the sign
    // ends in a digit, so that "-" ends the operand.
    if (j + 1 < s.size() && (s[j] == '+' || s[j] == '-') && IsDigit(s[j + 1]) &&
        IsMantissaWithE(std::string_view(s).substr(i, j - i))) {
      ++j;
      continue;
    }
    return j;
  }
}

// A number of the formula syntax: digits [. [digits]] | . digits, then [E [sign] digits].
bool IsNumberSyntax(std::string_view t) {
  std::size_t i = 0, n = t.size();
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < n && IsDigit(t[i])) ++i, ++intDigits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++fracDigits;
  }
  // "5." and ".5" are numbers, a lone "." is not.
  if (intDigits == 0 && fracDigits == 0) return false;
  if (i < n && t[i] == 'E') {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  // Everything must be used up, so "2PI" is no number and a product has to be written with "*".
  return i == n;
}

std::optional<double> ConstantValue(std::string_view t) {
  for (const auto& c : kConstants) {
    if (t == c.name) return c.value;
  }
  return std::nullopt;
}

// Reads a number of the formula syntax; nothing when it is out of range upwards.
std::optional<double> ReadNumber(std::string_view t) {
  // The syntax is tested first because from_chars alone would also take a leading minus or words
  // such as "INF".
  if (!IsNumberSyntax(t)) return std::nullopt;
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; a number too large for a double is no number here.
    if (t.find("E-") != std::string_view::npos) return 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

Prepared FormulaPrepare(std::string_view expr) {
  Prepared p;
  p.s.reserve(expr.size());
  p.pos.reserve(expr.size());
  for (std::size_t i = 0; i < expr.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(expr[i]);
    // Blanks vanish wherever they stand, so "1 2" is read as 12. The position stored below still
    // counts them, which keeps error spans right for the text as given.
    if (c == ' ' || c == '\t') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    else if (c == 0x81) c = 0x9A;  // DOS umlauts to their capitals
    else if (c == 0x84) c = 0x8E;
    else if (c == 0x94) c = 0x99;
    else if (c == '[' || c == '{') c = '(';
    else if (c == ']' || c == '}') c = ')';
    p.s.push_back(static_cast<char>(c));
    p.pos.push_back(static_cast<int>(i) + 1);
  }
  return p;
}

Failure FormulaCheckChars(const Prepared& p) {
  for (std::size_t i = 0; i < p.s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p.s[i]);
    // Passing here does not make a character usable: "_" or "|" gets through and fails in one of
    // the later checks.
    bool ok = c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' ||
              (c >= '0' && c <= '9') || c == '=' || (c >= 'A' && c <= 'Z') || c == '[' ||
              c == ']' || c == '^' || c == '_' || c == '`' || (c >= 'a' && c <= 'z') ||
              c == '{' || c == '|' || c == '}' || c == 0x81 || c == 0x84 || c == 0x8E ||
              c == 0x94 || c == 0x99 || c == 0x9A;
    if (!ok) return Fail(kFormulaBadChar, i, i);
  }
  return {};
}

Failure FormulaCheckParens(const Prepared& p) {
  const std::string& s = p.s;
  std::size_t opens = 0, closes = 0;
  for (char c : s) {
    if (c == '(') ++opens;
    if (c == ')') ++closes;
  }
  // Equal totals do not prove the right order, which is why depth is tracked below: ")+(" passes
  // this line and is refused as an unopened parenthesis.
  if (opens != closes) return Fail(kFormulaParenCount, 0, s.size() - 1);
  int depth = 0;
  int afterEquals = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '(') {
      if (i > 0 && s[i - 1] != '(' && !IsOperator(s[i - 1])) {
        if (s[i - 1] == '=') {
          if (++afterEquals > 1) return Fail(kFormulaBadParen, i - 1, i);
        } else {
          // An operand directly before "(" must be a function name standing at the start, after
          // "(" or after an operator. "2SIN(30)" finds SIN with "2" in front of it and is refused,
          // and so is "2(3)", which finds no name.
          auto fn = FormulaFunctionName(s, i);
          bool placed = fn && (fn->start == 0 || s[fn->start - 1] == '(' || IsOperator(s[fn->start - 1]));
          if (!placed) return Fail(kFormulaBadParen, i - 1, i);
        }
      }
      ++depth;
    } else if (c == ')') {
      if (i + 1 < s.size() && s[i + 1] != ')' && !IsOperator(s[i + 1])) {
        return Fail(kFormulaBadParen, i, i + 1);
      }
      if (depth == 0) return Fail(kFormulaUnopenedParen, i, i);
      // This also refuses a function without an argument, such as "SIN()".
      if (i > 0 && s[i - 1] == '(') return Fail(kFormulaEmptyGroup, i - 1, i);
      --depth;
    }
  }
  return {};
}

Failure FormulaCheckOperators(const Prepared& p) {
  const std::string& s = p.s;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (!IsOperator(c)) continue;
    if (i == 0 && (c == '*' || c == '/' || c == '^')) return Fail(kFormulaBadOperator, i, i);
    if (i > 0 && IsOperator(s[i - 1])) {
      // Two operators in a row are allowed only as "**", the second spelling of "^", with no third
      // one on either side. "2*-3" is therefore an error and has to be written "2*(-3)".
      bool power = c == '*' && s[i - 1] == '*' && (i < 2 || !IsOperator(s[i - 2])) &&
                   (i + 1 >= s.size() || !IsOperator(s[i + 1]));
      if (!power) return Fail(kFormulaBadOperator, i - 1, i);
    }
    // Only a sign may open a group; FormulaScanGroup takes it as the sign of the group's first
    // value.
    if (i > 0 && s[i - 1] == '(' && c != '+' && c != '-') return Fail(kFormulaBadOperator, i, i);
    if (i + 1 < s.size() && s[i + 1] == ')') return Fail(kFormulaOperatorBeforeParen, i, i + 1);
    if (i + 1 == s.size()) return Fail(kFormulaBadOperator, i, i);
  }
  return {};
}

Failure FormulaCheckOperands(const Prepared& p) {
  const std::string& s = p.s;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!IsOperandChar(s[i])) {
      ++i;
      continue;
    }
    std::size_t end = OperandEnd(s, i);
    std::string_view t = std::string_view(s).substr(i, end - i);
    bool ok;
    if (end < s.size() && s[end] == '(') {
      auto fn = FormulaFunctionName(s, end);
      // The name must fill the whole operand. FormulaFunctionName matches from the parenthesis
      // backwards, so a longer word that merely ends in a function name gives a start behind i.
      ok = fn && fn->start == i;
    } else if (IsLetter(t.front())) {
      ok = t.size() <= 6 && ConstantValue(t).has_value();
    } else {
      ok = IsNumberSyntax(t);
    }
    if (!ok) return Fail(kFormulaBadOperand, i, end - 1);
    i = end;
  }
  return {};
}

// One item of the expression during the reduction: a value (a read operand or a reduced
// group), an operator, a parenthesis, a function name or an operand not yet read.
struct Token {
  enum Kind { kValue, kOperand, kOperator, kOpen, kClose, kFunction } kind;
  double value = 0.0;
  char op = 0;
  std::string text;  // operand text or function code
  std::size_t from = 0, to = 0;
};

// Expects text that has passed the checks. From and to are inclusive positions in the prepared
// text, so a failure during the evaluation can still be mapped back.
std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '(' || c == ')') {
      out.push_back(Token{c == '(' ? Token::kOpen : Token::kClose, 0.0, 0, {}, i, i});
      ++i;
    } else if (IsOperator(c)) {
      // "**" becomes a single "^" token spanning both characters, so the reduction knows one power
      // operator.
      if (c == '*' && i + 1 < s.size() && s[i + 1] == '*') {
        out.push_back(Token{Token::kOperator, 0.0, '^', {}, i, i + 1});
        i += 2;
      } else {
        out.push_back(Token{Token::kOperator, 0.0, c, {}, i, i});
        ++i;
      }
    } else {
      std::size_t end = OperandEnd(s, i);
      if (end < s.size() && s[end] == '(') {
        auto fn = FormulaFunctionName(s, end);
        // An unknown name leaves the code empty, which Run reports as a bad operand.
        out.push_back(Token{Token::kFunction, 0.0, 0, fn ? fn->code : std::string(), i, end - 1});
      } else {
        out.push_back(Token{Token::kOperand, 0.0, 0, s.substr(i, end - i), i, end - 1});
      }
      i = end;
    }
  }
  return out;
}

class Evaluation {
 public:
  explicit Evaluation(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  // The first closing parenthesis and the nearest opening one before it enclose a group without
  // inner parentheses. Its tokens, with a function name in front, shrink to one value token:
  // "SIN(30)+1" becomes value, "+", "1". When no closing parenthesis is left, the remaining tokens
  // are reduced as the last group.
  Failure Run(double& result) {
    for (;;) {
      std::size_t close = 0;
      while (close < t_.size() && t_[close].kind != Token::kClose) ++close;
      if (close == t_.size()) break;
      std::size_t open = close;
      while (open > 0 && t_[open].kind != Token::kOpen) --open;
      double v = 0.0;
      Failure f = FormulaScanGroup(open + 1, close, v);
      if (f.code) return f;
      std::size_t first = open;
      if (open > 0 && t_[open - 1].kind == Token::kFunction) {
        first = open - 1;
        // v can be both argument and result because the argument is passed by value.
        int e = t_[first].text.empty() ? kFormulaBadOperand : FormulaApplyFunction(t_[first].text, v, v);
        if (e) return Fail(e, t_[first].from, t_[close].to);
      }
      // Built before the erase, which shifts the tokens that first and close refer to. Its span
      // covers the whole group, so a later error on this value points at all of it.
      Token marker{Token::kValue, v, 0, {}, t_[first].from, t_[close].to};
      t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
               t_.begin() + static_cast<std::ptrdiff_t>(close) + 1);
      t_[first] = marker;
    }
    return FormulaScanGroup(0, t_.size(), result);
  }

 private:
  // Reads the operands of the group [a, b) and reduces it to one value.
  Failure FormulaScanGroup(std::size_t a, std::size_t b, double& value) {
    bool negate = false;
    std::size_t k = a;
    if (k < b && t_[k].kind == Token::kOperator && (t_[k].op == '+' || t_[k].op == '-')) {
      // The sign is only noted here; FormulaReduceGroup decides when it takes effect.
      negate = t_[k].op == '-';
      ++k;
    }
    if (k >= b) {
      std::size_t from = a < t_.size() ? t_[a].from : 0;
      return Fail(kFormulaSignOnly, from, a < b ? t_[b - 1].to : from);
    }
    std::vector<double> values;
    // Pointers into t_, valid because t_ keeps its size until Run erases the group after this
    // call.
    std::vector<const Token*> ops;
    // Operands and operators must alternate, which leaves exactly one more value than operators,
    // as FormulaReduceGroup requires.
    bool wantOperand = true;
    for (; k < b; ++k) {
      Token& tok = t_[k];
      if (wantOperand) {
        if (tok.kind == Token::kOperand) {
          // live_ counts the values waiting in all groups, not just in this one. Values that came
          // from a reduced group are already counted and do not pass here again.
          if (live_ >= kFormulaStackSize) return Fail(kFormulaStackFull, tok.from, tok.to);
          std::optional<double> v = IsLetter(tok.text.front()) ? ConstantValue(tok.text) : ReadNumber(tok.text);
          if (!v) return Fail(kFormulaBadOperand, tok.from, tok.to);
          ++live_;
          tok.kind = Token::kValue;
          tok.value = *v;
        } else if (tok.kind != Token::kValue) {
          return Fail(tok.kind == Token::kOperator ? kFormulaBadOperator : kFormulaBadOperand, tok.from, tok.to);
        }
        values.push_back(tok.value);
      } else {
        if (tok.kind != Token::kOperator) return Fail(kFormulaBadOperator, tok.from, tok.to);
        ops.push_back(&tok);
      }
      wantOperand = !wantOperand;
    }
    if (wantOperand) return Fail(kFormulaBadOperator, t_[b - 1].from, t_[b - 1].to);
    Failure f = FormulaReduceGroup(values, ops, negate);
    if (f.code) return f;
    // The group's values have merged into one, which stays counted: three values lower the count
    // by two.
    live_ -= static_cast<int>(values.size()) - 1;
    value = values.front();
    return {};
  }

  // Applies the group's operators by kind: "^", "/", "*", "-", "+", each left to right;
  // the sign of the group applies just before the first "-".
  static Failure FormulaReduceGroup(std::vector<double>& values, std::vector<const Token*>& ops, bool negate) {
    if (values.size() == 1) {
      if (negate) values[0] = -values[0];
      return {};
    }
    // Dividing before multiplying keeps the usual result: 2*6/3 becomes 2*2 = 4. Subtracting must
    // come before adding, since 5-3+4 has to be -2+4 = 2 and not 5-7.
    for (char kind : {'^', '/', '*', '-', '+'}) {
      // Powers, quotients and products are done by now, so -2^2 is -(2^2) = -4, while (-2)^2 is 4
      // because its group was reduced earlier. The test does not depend on a "-" operator being
      // present, so "-2+3" gets its sign too.
      if (kind == '-' && negate) {
        values[0] = -values[0];
        negate = false;
      }
      for (std::size_t i = 0; i < ops.size();) {
        if (ops[i]->op != kind) {
          ++i;
          continue;
        }
        double r = 0.0;
        int e = FormulaBinaryOp(kind, values[i], values[i + 1], r);
        if (e) return Fail(e, ops[i]->from, ops[i]->to);
        values[i] = r;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
        // Starting again from the left makes equal operators group to the left: 2^3^2 is 8^2 = 64,
        // and 10-4-3 is 6-3 = 3.
        i = 0;
      }
    }
    return {};
  }

  std::vector<Token> t_;
  int live_ = 0;  // values on the value stack
};

// Maps a failure to positions of the expression as given.
void FormulaErrorSpan(const Prepared& p, const Failure& f, std::size_t givenLength, FormulaResult& r) {
  r.error = f.code;
  // These failures concern the expression as a whole. The test for an empty pos also protects the
  // size() - 1 below from wrapping around.
  if (p.pos.empty() || f.code == kFormulaParenCount || f.code == kFormulaTooLong || f.code == kFormulaEmpty) {
    r.errorStart = 1;
    r.errorEnd = static_cast<int>(givenLength);
    return;
  }
  // For " 2 + X" the prepared text is "2+X"; the failure at index 2 maps to position 6 of the
  // given text.
  std::size_t from = std::min(f.from, p.pos.size() - 1);
  std::size_t to = std::min(std::max(f.to, from), p.pos.size() - 1);
  r.errorStart = p.pos[from];
  r.errorEnd = p.pos[to];
}

FormulaResult FormulaParse(std::string_view expr) {
  FormulaResult r;
  r.errorStart = 1;
  r.errorEnd = static_cast<int>(expr.size());
  Prepared p;
  if (expr.size() > kFormulaMaxLength) {
    FormulaErrorSpan(p, Fail(kFormulaTooLong, 0, 0), expr.size(), r);
    return r;
  }
  p = FormulaPrepare(expr);
  if (p.s.empty()) {
    FormulaErrorSpan(p, Fail(kFormulaEmpty, 0, 0), expr.size(), r);
    return r;
  }
  // The order decides which error is reported when there are several, and the tokens and the
  // evaluation build on all four having passed.
  for (auto check : {FormulaCheckChars, FormulaCheckParens, FormulaCheckOperators, FormulaCheckOperands}) {
    Failure f = check(p);
    if (f.code) {
      FormulaErrorSpan(p, f, expr.size(), r);
      return r;
    }
  }
  Evaluation ev(Tokenize(p.s));
  double v = 0.0;
  Failure f = ev.Run(v);
  if (f.code) {
    FormulaErrorSpan(p, f, expr.size(), r);
    return r;
  }
  r.value = v;
  r.errorStart = 0;
  r.errorEnd = 0;
  return r;
}

// Magnitudes up to kTiny count as 1, giving 0, so that a zero operand does not bring minus
// infinity into the range checks.
double DecimalLog(double x) { return std::fabs(x) <= kTiny ? 0.0 : std::log10(std::fabs(x)); }

double IntegerPower(double base, double count) {
  double v = 1.0;
  // Count is a whole number of 0 or more; 0 runs no loop and yields 1.
  if (count <= kPlainPowerLimit) {
    for (double i = 0; i < count; i += 1.0) v *= base;
    return v;
  }
  auto n = static_cast<std::uint64_t>(count);
  double b = base;
  while (n) {
    // Each set bit of n multiplies in the matching square: 4097 is 4096 + 1, so v collects base^1
    // and base^4096 in 13 rounds instead of 4097.
    if (n & 1u) v *= b;
    b *= b;
    n >>= 1u;
  }
  return v;
}

int Power(double left, double right, double& result) {
  double L = DecimalLog(left);
  double ar = std::fabs(right);
  // Adding 0.1 before cutting lifts a value just below a whole number: 2.99999999 gives n = 3 and
  // counts as integral. 2.95 also gives 3 but is 0.05 away and does not.
  double n = std::trunc(ar + 0.1);
  bool integral = std::fabs(ar - n) < kEpsilon;
  if (left < 0 && !integral) return kFormulaNegativeBase;
  // right * L is the decimal logarithm of the result's magnitude. It also catches small bases with
  // negative exponents: 0.1^-38 gives 38.
  if (right * L >= kOverflowExponent) return kFormulaOverflow;
  if (integral) {
    // Past the test above, this can hold only for a negative exponent, so the result is tiny and
    // is returned as 0: 10^-40 has right * L = -40 and ar * L = 40.
    if (ar * L >= kOverflowExponent) {
      result = 0.0;
      return 0;
    }
    if (n == 0 && std::fabs(left) < kEpsilon) return kFormulaZeroPowZero;
    // The count of multiplications is a 32-bit number; larger ones are an overflow.
    if (n > static_cast<double>(INT32_MAX)) return kFormulaOverflow;
    double v = IntegerPower(left, n);
    if (right < 0) {
      // Reached for instance by 0^-1, where v is 0 and has no reciprocal.
      if (std::fabs(v) <= kTiny) return kFormulaOverflow;
      v = 1.0 / v;
    }
    result = v;
    return 0;
  }
  if (right < 0 && std::fabs(left) < kEpsilon) return kFormulaOverflow;
  // 0 to a positive non-integral power: the limit, 0.
  result = left == 0.0 ? 0.0 : std::exp(right * std::log(left));
  return 0;
}

// Angle in degrees as radians reduced into -pi .. pi; false when it is too large.
bool ReducedAngle(double degrees, double& rad) {
  rad = degrees * kDegToRad;
  // Written as a negated comparison so that NaN is refused as well.
  if (!(std::fabs(rad) <= kTrigMax)) return false;
  // 270 degrees, about 4.712, becomes about -1.571. CosineOf and the pole tests of TAN and COT
  // depend on this range.
  rad = std::remainder(rad, 2.0 * kPi);
  return true;
}

double SineOf(double rad) { return std::sin(rad); }
double CosineOf(double rad) {
  // The root loses the sign, which comes back from the quadrant, so rad must lie in -pi .. pi. At
  // 120 degrees the sine is 0.866, the root 0.5 and the result -0.5. The max keeps rounding from
  // putting a negative number under the root.
  double s = std::sin(rad);
  double c = std::sqrt(std::max(0.0, 1.0 - s * s));
  return std::fabs(rad) > kPi / 2.0 ? -c : c;
}

// Arcsine in radians as the arctangent of x / sqrt(1 - x^2), +-pi/2 at +-1.
double ArcSine(double x) {
  // Needs x within -1 .. 1, which the caller checks. For 0.5 the root is 0.866 and the arctangent
  // of 0.577 is 30 degrees.
  double d = std::sqrt(std::max(0.0, 1.0 - x * x));
  if (d == 0.0) return x < 0 ? -kPi / 2.0 : kPi / 2.0;
  return std::atan(x / d);
}

double RoundHalfEven(double x) {
  double r = std::round(x);
  // std::round takes ties away from zero, so a tie is rounded again at half size: 2.5 gives 2 *
  // round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

}  // namespace

std::optional<FormulaFunction> FormulaFunctionName(std::string_view s, std::size_t parenPos) {
  if (parenPos > s.size()) return std::nullopt;
  // Longest names first, because some names end in others: before the parenthesis of "ASIN(" the
  // four-letter ASIN must win over SIN.
  for (std::size_t len = 5; len >= 2; --len) {
    if (len > parenPos) continue;
    std::string_view name = s.substr(parenPos - len, len);
    for (const auto& f : kFunctions) {
      if (name == f.name) return FormulaFunction{f.code, parenPos - len};
    }
  }
  return std::nullopt;
}

// left and right are copies, so result may be the same variable as an operand. On an error result
// keeps its old value.
int FormulaBinaryOp(char op, double left, double right, double& result) {
  double L = DecimalLog(left);
  double R = DecimalLog(right);
  switch (op) {
    case '+':
      // Only operands of the same sign add up in magnitude; with opposite signs the check is
      // skipped. "-" mirrors this and checks when the signs differ.
      if (left != 0 && right != 0 && (left > 0) == (right > 0) &&
          (L >= kOverflowExponent || R >= kOverflowExponent))
        return kFormulaOverflow;
      result = left + right;
      return 0;
    case '-':
      if (((left > 0 && right < 0) || (left < 0 && right > 0)) &&
          (L >= kOverflowExponent || R >= kOverflowExponent))
        return kFormulaOverflow;
      result = left - right;
      return 0;
    case '*':
      if (L + R >= kOverflowExponent) return kFormulaOverflow;
      result = left * right;
      return 0;
    case '/':
      // Divisors up to kTiny in magnitude count as zero, and zero by zero has its own code.
      if (std::fabs(right) <= kTiny) return std::fabs(left) <= kTiny ? kFormulaZeroDivZero : kFormulaDivByZero;
      if (L - R >= kOverflowExponent) return kFormulaOverflow;
      result = left / right;
      return 0;
    case '^':
      return Power(left, right, result);
    default:
      return kFormulaBadOperator;
  }
}

// Angles are in degrees for arguments and results alike. result is written once at the end, so an
// error leaves it unchanged.
int FormulaApplyFunction(std::string_view code, double x, double& result) {
  double r = 0.0;
  int e = 0;
  if (code == "ABS ") {
    r = std::fabs(x);
  } else if (code == "SIGN") {
    r = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
  } else if (code == "SQRT") {
    if (x < 0) return kFormulaDomain;
    r = std::sqrt(x);
  } else if (code == "EXP ") {
    if (x >= kExpLimit) return kFormulaFunctionRange;
    r = x <= -kExpLimit ? 0.0 : std::exp(x);
  } else if (code == "LN  " || code == "LG  ") {
    if (x < -kLogMin) return kFormulaDomain;
    // Zero and its closest neighbours have no usable logarithm and get the range code; clearly
    // negative arguments get the domain code above.
    if (x < kLogMin) return kFormulaFunctionRange;
    r = std::log(x);
    if (code == "LG  " && (e = FormulaBinaryOp('*', r, 1.0 / std::log(10.0), r))) return e;
  } else if (code == "FAK ") {
    // Without this test NaN would fail both comparisons below and come out as 1.
    if (std::isnan(x)) return kFormulaDomain;
    double n = RoundHalfEven(x);
    // The sign is judged after rounding: -0.5 rounds to zero and yields 1, -0.6 rounds to -1 and
    // is refused.
    if (n < 0) return kFormulaDomain;
    r = 1.0;
    // The product reaches 1E37 from 34 on; stop there instead of counting on.
    for (double i = 2.0; i <= n; i += 1.0) {
      if (FormulaBinaryOp('*', r, i, r)) return kFormulaFunctionRange;
    }
  } else if (code == "SIN " || code == "COS " || code == "TAN " || code == "COT ") {
    double rad = 0.0;
    if (!ReducedAngle(x, rad)) return kFormulaDomain;
    if (code == "SIN ") {
      r = SineOf(rad);
    } else if (code == "COS ") {
      r = CosineOf(rad);
    } else if (code == "TAN ") {
      // After the reduction the poles lie at +-pi/2 for TAN, and at 0 and +-pi for COT.
      if (std::fabs(std::fabs(rad) - kPi / 2.0) < kEpsilon) return kFormulaFunctionRange;
      if ((e = FormulaBinaryOp('/', SineOf(rad), CosineOf(rad), r))) return e;
    } else {
      if (std::fabs(rad) < kEpsilon || std::fabs(std::fabs(rad) - kPi) < kEpsilon) return kFormulaFunctionRange;
      if ((e = FormulaBinaryOp('/', CosineOf(rad), SineOf(rad), r))) return e;
    }
  } else if (code == "ASIN" || code == "ACOS") {
    if (std::fabs(x) > 1.0) return kFormulaDomain;
    r = ArcSine(x) / kDegToRad;
    if (code == "ACOS") r = 90.0 - r;
  } else if (code == "ATAN" || code == "ACOT") {
    r = std::atan(x) / kDegToRad;
    // Gives angles between 0 and 180 degrees: ACOT(-1) is 90 + 45 = 135.
    if (code == "ACOT") r = 90.0 - r;
  } else if (code == "SINH" || code == "COSH") {
    if (std::fabs(x) >= kExpLimit) return kFormulaFunctionRange;
    double a = std::exp(x), b = std::exp(-x);
    r = code == "SINH" ? (a - b) / 2.0 : (a + b) / 2.0;
  } else if (code == "TANH" || code == "COTH") {
    if (code == "COTH" && x == 0.0) return kFormulaFunctionRange;
    // Beyond the bound the quotient equals +-1 in double precision, and computing it would run
    // into the range check of the division.
    if (std::fabs(x) >= kExpLimit) {
      r = x < 0 ? -1.0 : 1.0;
    } else {
      double a = std::exp(x), b = std::exp(-x);
      // Through FormulaBinaryOp, a COTH argument so small that a and b are equal ends as a
      // division by zero error.
      e = code == "TANH" ? FormulaBinaryOp('/', a - b, a + b, r) : FormulaBinaryOp('/', a + b, a - b, r);
      if (e) return e;
    }
  } else if (code == "ASNH") {
    double sq = 0.0;
    if (FormulaBinaryOp('*', x, x, sq)) return kFormulaOverflow;
    double arg = x + std::sqrt(sq + 1.0);
    // For large negative x the root cancels x and the sum can become 0, which must not reach the
    // logarithm.
    if (arg < kLogMin) return kFormulaFunctionRange;
    r = std::log(arg);
  } else if (code == "ACSH") {
    if (x < 1.0) return kFormulaDomain;
    double sq = 0.0;
    if (FormulaBinaryOp('*', x, x, sq)) return kFormulaOverflow;
    r = std::log(x + std::sqrt(sq - 1.0));
  } else if (code == "ATNH") {
    if (std::fabs(x) >= 1.0) return kFormulaDomain;
    r = std::log((1.0 + x) / (1.0 - x)) / 2.0;
  } else if (code == "ACTH") {
    if (std::fabs(x) <= 1.0) return kFormulaDomain;
    r = std::log((x + 1.0) / (x - 1.0)) / 2.0;
  } else if (code == "SWON") {
    // A step that is 1 from 0 upwards; SWOF is its counterpart, 1 below 0, so formulas can switch
    // terms on and off by a factor.
    r = x >= 0 ? 1.0 : 0.0;
  } else if (code == "SWOF") {
    r = x < 0 ? 1.0 : 0.0;
  } else {
    // "MOD" is a known name without a rule of one argument: the evaluation fails.
    return kFormulaDomain;
  }
  result = r;
  return 0;
}

FormulaResult FormulaEvaluate(std::string_view expression) { return FormulaParse(expression); }

// An error also yields 0, so a caller who must tell it from a true zero needs FormulaEvaluate.
double FormulaValue(std::string_view expression) {
  FormulaResult r = FormulaParse(expression);
  return r.ok() ? r.value : 0.0;
}

}  // namespace kv
