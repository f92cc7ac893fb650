/*
 * Compiles a filter expression into a function that tests one row. CompileRowFilter prepares the
 * text and runs Parser, which descends from Or through And, Not and Compare to Value, so each
 * level binds more tightly than the one before. Every level returns a closure built from those of
 * the level below, and evaluating a row calls them without reading the text again. Field names
 * become column indexes during compilation, so a filter fits only rows with the column order of
 * the buffer it was compiled for.
 */
#include "tasks/data/scripts/RowFilter.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/Text.h"

namespace kv {

namespace {

// A default token is of kind End, so assigning {} to the current token is how the reader signals
// the end of input.
struct Token {
  enum Kind { Word, Text, Number, Op, LParen, RParen, End } kind = End;
  std::string text;
};

// A value of an operand: the text, and whether it is null.
struct Operand {
  std::string text;
  bool null = false;
};

using Row = ImportRow;
using Eval = std::function<Operand(const Row&)>;
using Pred = std::function<bool(const Row&)>;

// Matches pat from pi against text from ti as a whole, ignoring the case of single letters. At a
// wildcard each possible remainder of the text is tried: "a%c" against "abc" fails with "bc", then
// succeeds with "c".
bool LikeMatch(const std::string& text, std::size_t ti, const std::string& pat, std::size_t pi) {
  for (; pi < pat.size(); ++pi) {
    const char p = pat[pi];
    if (p == '%' || p == '*') {
      // k also reaches text.size(), so a wildcard can stand for nothing: "ab%" matches "ab".
      for (std::size_t k = ti; k <= text.size(); ++k)
        if (LikeMatch(text, k, pat, pi + 1)) return true;
      return false;
    }
    if (ti >= text.size()) return false;
    if (p != '_' && std::tolower(static_cast<unsigned char>(p)) != std::tolower(static_cast<unsigned char>(text[ti])))
      return false;
    ++ti;
  }
  return ti == text.size();
}

// Accepts a text only when strtod consumes all of it. "1,5" reads as 1.5, but "1.234,5" becomes
// "1.234.5", stops at the second point and is not a number. v may be changed even when the answer
// is false.
bool ReadsAsNumber(const std::string& s, double& v) {
  const std::string t = Trim(s);
  if (t.empty()) return false;
  std::string c = t;
  for (char& ch : c)
    if (ch == ',') ch = '.';
  char* end = nullptr;
  v = std::strtod(c.c_str(), &end);
  return end && *end == 0;
}

// Each reading method expects tok_ to be the first token of its part and leaves tok_ on the first
// token after it. The closures capture by value or by column index and never refer to the parser,
// so they can outlive it; the expression text must live as long as the parser.
class Parser {
 public:
  Parser(const std::string& s, const ImportBuffer& b) : s_(s), b_(b) { Next(); }

  // The first failure; the reader then stands at the end, so every loop ends.
  const std::string& Error() const { return error_; }

  Pred Parse() {
    Pred p = Or();
    // Anything left after a complete condition is an error, as the "B" in "A = 1 B". After an
    // earlier failure the token is already End, so no second message arises.
    if (tok_.kind != Token::End) SetError("unerwartet: " + tok_.text);
    return p;
  }

 private:
  void SetError(const std::string& text) {
    // Later failures are mostly results of the first, so only the first text is kept.
    if (error_.empty()) error_ = text;
    tok_ = {};
    i_ = s_.size();
  }
  Pred Failed(const std::string& text) {
    SetError(text);
    return [](const Row&) { return false; };
  }
  Eval FailedValue(const std::string& text) {
    SetError(text);
    return [](const Row&) { return Operand{"", true}; };
  }

  void Next() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    tok_ = {};
    if (i_ >= s_.size()) return;
    const char c = s_[i_];
    if (c == '\'') {
      std::string t;
      ++i_;
      while (i_ < s_.size()) {
        if (s_[i_] == '\'') {
          // Two quotes in a row are one quote of the text: 'it''s' gives it's. A single one ends
          // it.
          if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
            t += '\'';
            i_ += 2;
            continue;
          }
          break;
        }
        t += s_[i_++];
      }
      if (i_ >= s_.size()) return SetError("Text ohne schließendes Hochkomma");
      ++i_;
      tok_ = {Token::Text, t};
      return;
    }
    if (c == '(') {
      ++i_;
      tok_ = {Token::LParen, "("};
      return;
    }
    if (c == ')') {
      ++i_;
      tok_ = {Token::RParen, ")"};
      return;
    }
    // A minus belongs to a number only when a digit follows directly. Digits and points are taken
    // together without checking the form, so "1.2.3" is one token and is later compared as text.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      std::size_t j = i_ + 1;
      while (j < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[j])) || s_[j] == '.')) ++j;
      tok_ = {Token::Number, s_.substr(i_, j - i_)};
      i_ = j;
      return;
    }
    if (c == '<' || c == '>' || c == '=') {
      std::size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '=' || (c == '<' && s_[j] == '>'))) ++j;
      tok_ = {Token::Op, s_.substr(i_, j - i_)};
      i_ = j;
      return;
    }
    std::size_t j = i_;
    // Bytes from 0x80 on count as letters, which lets field names contain umlauts.
    while (j < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_' || s_[j] == '.' ||
                             static_cast<unsigned char>(s_[j]) >= 0x80))
      ++j;
    if (j == i_) return SetError(std::string("unbekanntes Zeichen ") + c);
    tok_ = {Token::Word, s_.substr(i_, j - i_)};
    i_ = j;
  }
  // w must be given in upper case. A quoted 'AND' is a Text token and so never taken for a
  // keyword.
  bool IsWord(const char* w) const { return tok_.kind == Token::Word && AsciiUpperCase(tok_.text) == w; }

  Pred Or() {
    // AND is read one level deeper: "A = 1 OR B = 2 AND C = 3" groups the last two comparisons.
    // The right side is evaluated only if the left one does not decide.
    Pred l = And();
    while (IsWord("OR")) {
      Next();
      Pred r = And();
      l = [l, r](const Row& row) { return l(row) || r(row); };
    }
    return l;
  }
  Pred And() {
    Pred l = Not();
    while (IsWord("AND")) {
      Next();
      Pred r = Not();
      l = [l, r](const Row& row) { return l(row) && r(row); };
    }
    return l;
  }
  Pred Not() {
    if (IsWord("NOT")) {
      Next();
      // Calling Not again allows repeated NOT and limits it to the next comparison or bracket, so
      // "NOT A = 1 AND B = 2" negates only the first part.
      Pred p = Not();
      return [p](const Row& row) { return !p(row); };
    }
    if (tok_.kind == Token::LParen) {
      // A bracket holds a condition here; operands in brackets are not needed.
      Next();
      Pred p = Or();
      if (tok_.kind != Token::RParen) return Failed("fehlende )");
      Next();
      return p;
    }
    return Compare();
  }
  Eval Value() {
    if (tok_.kind == Token::Text || tok_.kind == Token::Number) {
      Operand o{tok_.text, false};
      Next();
      return [o](const Row&) { return o; };
    }
    if (tok_.kind != Token::Word) return FailedValue("Wert erwartet");
    const std::string word = AsciiUpperCase(tok_.text);
    if (word == "NULL") {
      Next();
      return [](const Row&) { return Operand{"", true}; };
    }
    if (word == "UPPER" || word == "LOWER" || word == "TRIM") {
      Next();
      if (tok_.kind != Token::LParen) return FailedValue("( erwartet nach " + word);
      Next();
      // The argument is again a value, so calls nest, as in Upper(Trim(NAME)). Only the text is
      // changed; the null mark passes through.
      Eval inner = Value();
      if (tok_.kind != Token::RParen) return FailedValue("fehlende )");
      Next();
      return [inner, word](const Row& row) {
        Operand o = inner(row);
        o.text = word == "UPPER" ? AnsiUpperCase(o.text) : word == "LOWER" ? AnsiLowerCase(o.text) : Trim(o.text);
        return o;
      };
    }
    // The keywords above are tested first, so a field named like one of them cannot be reached by
    // its name.
    const int field = b_.FieldIndex(tok_.text);
    if (field < 0) return FailedValue("Feld " + tok_.text + " nicht gefunden");
    Next();
    const std::size_t f = static_cast<std::size_t>(field);
    return [f](const Row& row) {
      const DbValue v = row[f];
      return Operand{DbValueText(v), v.IsNull()};
    };
  }
  Pred Compare() {
    Eval l = Value();
    if (IsWord("IS")) {
      Next();
      bool negate = false;
      if (IsWord("NOT")) {
        negate = true;
        Next();
      }
      if (!IsWord("NULL")) return Failed("NULL erwartet");
      Next();
      return [l, negate](const Row& row) { return l(row).null != negate; };
    }
    if (IsWord("BLANK")) {
      Next();
      return [l](const Row& row) { return Trim(l(row).text).empty(); };
    }
    bool negate = false;
    if (IsWord("NOT")) {
      negate = true;
      Next();
    }
    if (IsWord("LIKE")) {
      Next();
      Eval r = Value();
      // LIKE works on the texts alone and does not test the null mark, unlike the comparisons with
      // an operator.
      return [l, r, negate](const Row& row) { return LikeMatch(l(row).text, 0, r(row).text, 0) != negate; };
    }
    if (IsWord("IN")) {
      Next();
      if (tok_.kind != Token::LParen) return Failed("( erwartet nach IN");
      Next();
      std::vector<Eval> list;
      for (;;) {
        // Values follow one another without a separator, since CompileRowFilter has turned the
        // commas into blanks. A failing Value leaves the End token, which ends the loop.
        list.push_back(Value());
        if (tok_.kind == Token::RParen) break;
        if (tok_.kind == Token::End) return Failed("fehlende )");
      }
      Next();
      return [l, list, negate](const Row& row) {
        const std::string v = l(row).text;
        for (const Eval& e : list)
          if (e(row).text == v) return !negate;
        return negate;
      };
    }
    if (tok_.kind != Token::Op) return Failed("Vergleich erwartet");
    const std::string op = tok_.text;
    Next();
    Eval r = Value();
    return [l, r, op](const Row& row) {
      const Operand a = l(row), b = r(row);
      // A null on either side makes every operator false, even <>. A NOT placed before the
      // comparison turns that into true.
      if (a.null || b.null) return false;
      int cmp;
      double x = 0, y = 0;
      // Numbers come first, so "10" is greater than "9" and "1,50" equals "1.5"; as texts both
      // would come out differently.
      if (ReadsAsNumber(a.text, x) && ReadsAsNumber(b.text, y)) {
        cmp = x < y ? -1 : x > y ? 1 : 0;
      } else if (b.text.find('*') != std::string::npos && (op == "=" || op == "<>")) {
        const bool m = LikeMatch(a.text, 0, b.text, 0);
        return op == "=" ? m : !m;
      } else {
        cmp = a.text.compare(b.text);
        cmp = cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
      }
      if (op == "=") return cmp == 0;
      if (op == "<>") return cmp != 0;
      if (op == "<") return cmp < 0;
      if (op == ">") return cmp > 0;
      if (op == "<=") return cmp <= 0;
      return cmp >= 0;
    };
  }

  const std::string& s_;
  const ImportBuffer& b_;
  std::size_t i_ = 0;
  Token tok_;
  std::string error_;
};

}  // namespace

Result<ImportBuffer::RowFilter> CompileRowFilter(const std::string& expression, const ImportBuffer& buffer) {
  // Commas only separate the items of IN: blanks do the same for the reader.
  std::string text = expression;
  bool quoted = false;
  for (char& c : text) {
    // A doubled quote switches twice and leaves the state as it was, so commas inside a quoted
    // text such as 'a,b' are kept.
    if (c == '\'') quoted = !quoted;
    if (c == ',' && !quoted) c = ' ';
  }
  Parser p(text, buffer);
  Pred filter = p.Parse();
  if (!p.Error().empty()) return Status::Error(-1, "Filter: " + p.Error());
  return ImportBuffer::RowFilter(std::move(filter));
}

}  // namespace kv
