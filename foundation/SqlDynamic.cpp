#include "foundation/SqlDynamic.h"

#include <cctype>

#include "foundation/SqlLexer.h"
#include "foundation/SqlLiterals.h"

namespace kv {

namespace {

bool DynamicWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The code of the text as words, signs and strings, without blanks and comments.
struct CodeToken {
  enum Kind { Word, Sign, String, Other } kind;
  std::size_t from, to;  // [from, to) in the text
  std::string upper;     // a word in capitals, a sign as it is
};

std::vector<CodeToken> CodeTokens(std::string_view t, const SqlLexer& lex) {
  std::vector<CodeToken> out;
  for (std::size_t i = 0; i < t.size();) {
    const SqlPlace p = lex.PlaceAt(i);
    if (p != SqlPlace::Code) {
      std::size_t j = i + 1;
      while (j < t.size() && lex.TokenAt(j) == lex.TokenAt(i)) ++j;
      if (p == SqlPlace::String) {
        out.push_back({CodeToken::String, i, j, {}});
      } else if (p != SqlPlace::Comment) {
        out.push_back({CodeToken::Other, i, j, {}});
      }
      i = j;
      continue;
    }
    const char c = t[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (DynamicWordChar(c)) {
      std::size_t j = i;
      std::string upper;
      while (j < t.size() && lex.PlaceAt(j) == SqlPlace::Code && DynamicWordChar(t[j]))
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(t[j++])));
      out.push_back({CodeToken::Word, i, j, upper});
      i = j;
      continue;
    }
    out.push_back({CodeToken::Sign, i, i + 1, std::string(1, c)});
    ++i;
  }
  return out;
}

class DynamicReader {
 public:
  DynamicReader(std::string_view text, const SqlLexer& lex) : t_(text), tokens_(CodeTokens(text, lex)) {}

  SqlDynamicReading Run() {
    for (std::size_t k = 0; k < tokens_.size(); ++k) {
      if (Is(k, "EXECUTE") && (Is(k + 1, "STATEMENT") || Is(k + 1, "IMMEDIATE"))) {
        Operand(k + 2, true);
      } else if (Is(k, "PREPARE") && Is(k + 2, "FROM")) {
        Operand(k + 3, true);
      } else if ((Is(k, "EXEC") || Is(k, "EXECUTE")) && Sign(k + 1, "(")) {
        Operand(k + 1, true);
      } else if (Is(k, "SP_EXECUTESQL")) {
        std::size_t at = k + 1;
        // "@stmt = N'...'": the statement named.
        if (Sign(at, "@") && Is(at + 1, "STMT") && Sign(at + 2, "=")) at += 3;
        Operand(at, true);
      } else if (Is(k, "XP_CMDSHELL")) {
        Operand(k + 1, false);  // a shell's command: no SQL of its own
      }
    }
    return std::move(out_);
  }

 private:
  bool Is(std::size_t k, std::string_view word) const {
    return k < tokens_.size() && tokens_[k].kind == CodeToken::Word && tokens_[k].upper == word;
  }
  bool Sign(std::size_t k, std::string_view sign) const {
    return k < tokens_.size() && tokens_[k].kind == CodeToken::Sign && tokens_[k].upper == sign;
  }

  // What is run: one whole string (in parentheses, with MS SQL's N before it) is SQL of
  // its own; anything else leaves the text's strings unknown.
  void Operand(std::size_t k, bool sql) {
    while (Sign(k, "(")) ++k;
    // N'...': the N is a word right before the quote.
    if (Is(k, "N") && k + 1 < tokens_.size() && tokens_[k + 1].kind == CodeToken::String &&
        tokens_[k + 1].from == tokens_[k].to)
      ++k;
    if (k >= tokens_.size() || tokens_[k].kind != CodeToken::String || !sql) {
      out_.unknown = true;
      return;
    }
    const CodeToken& s = tokens_[k];
    // Joined to more text ("'...' || x", "'...' + @x"): the statement is not this string.
    if (Sign(k + 1, "|") || Sign(k + 1, "+")) {
      out_.unknown = true;
      return;
    }
    const bool closed = s.to - s.from >= 2 && t_[s.to - 1] == '\'';
    out_.texts.push_back({s.from, closed ? s.to - 1 : t_.size()});
  }

  std::string_view t_;
  std::vector<CodeToken> tokens_;
  SqlDynamicReading out_;
};

}  // namespace

const SqlDynamicText* SqlDynamicReading::Holding(std::size_t at) const {
  for (const SqlDynamicText& d : texts)
    if (at > d.open && at < d.close) return &d;
  return nullptr;
}

SqlDynamicReading ReadDynamicSql(std::string_view text, const SqlLexer& lex) { return DynamicReader(text, lex).Run(); }

bool InnerSql(std::string_view text, const SqlDynamicText& dynamic, std::size_t at, int dialect, SqlInnerText& out) {
  out = {};
  for (std::size_t i = dynamic.open + 1; i < dynamic.close; ++i) {
    if (dialect == kSqlDialectMySql && text[i] == '\\') return false;
    if (i == at) out.at = out.text.size();
    out.text += text[i];
    if (text[i] == '\'' && i + 1 < dynamic.close && text[i + 1] == '\'') ++i;  // '' is one quote
  }
  return at > dynamic.open && at < dynamic.close;
}

}  // namespace kv
