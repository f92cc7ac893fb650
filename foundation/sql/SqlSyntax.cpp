/*
 * Splits SQL lines into tokens and sorts words by a keyword table of 256 hash buckets.
 * BuildKeywordTable fills the buckets from the dialect's word lists and then from the table names,
 * and runs again when either changes. SetLine copies a line and reads its first token; each Next
 * then picks a scan step by the first character, and that step moves run_ past the token and sets
 * kind_. A block comment or string still open at the line end stays in range_, so lines have to be
 * given in order, or SetRange called before SetLine.
 */
#include "foundation/sql/SqlSyntax.h"

#include <stdexcept>

namespace kv {
namespace {

// Both character tables are built once; the MS SQL variant knows "@" as an identifier
// character with a hash value of its own.
struct CharTables {
  std::array<bool, 256> ident{};
  // Upper and lower case letters share a value, which makes both the hash and SameWord ignore
  // case.
  std::array<int, 256> value{};
};

CharTables MakeTables(bool msSql) {
  CharTables t;
  for (int c = '0'; c <= '9'; ++c) t.ident[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t.ident[c] = true, t.value[c] = c - 'A' + 2;
  for (int c = 'a'; c <= 'z'; ++c) t.ident[c] = true, t.value[c] = c - 'a' + 2;
  t.ident['_'] = t.ident['#'] = t.ident['$'] = true;
  t.value['_'] = 1;
  if (msSql) t.ident['@'] = true, t.value['@'] = 28;
  return t;
}

const CharTables& Tables(bool msSql) {
  static const CharTables standard = MakeTables(false);
  static const CharTables ms = MakeTables(true);
  return msSql ? ms : standard;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

// BuildKeywordTable cuts the word lists with this set. It is not the identifier table the scanner
// reads words with: that one takes "#" and "$" in each dialect and no byte above 127. The upper
// ranges are the Latin-1 letters, leaving out 215 and 247, the multiplication and division signs.
bool IsSqlWordChar(TSQLDialect dialect, unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
  if ((c >= 192 && c <= 214) || (c >= 216 && c <= 246) || c >= 248) return true;
  switch (dialect) {
    case TSQLDialect::sqlMSSQL7:
    case TSQLDialect::sqlMSSQL2K: return c == '@';
    case TSQLDialect::sqlOracle: return c == '#' || c == '$';
    case TSQLDialect::sqlStandard: return c == '-';
    default: return false;
  }
}

TSynSQLSyn::TSynSQLSyn() { BuildKeywordTable(); }

void TSynSQLSyn::SetSQLDialect(TSQLDialect dialect) {
  if (dialect == dialect_) return;
  dialect_ = dialect;
  BuildKeywordTable();
}

void TSynSQLSyn::SetTableNames(const std::vector<std::string>& names) {
  tableNames_ = names;
  BuildKeywordTable();
}

bool TSynSQLSyn::IsIdentChar(unsigned char c) const { return Tables(IsMsSql()).ident[c]; }
int TSynSQLSyn::CharValue(unsigned char c) const { return Tables(IsMsSql()).value[c]; }

std::pair<unsigned, size_t> TSynSQLSyn::Hash(std::string_view text) const {
  unsigned h = 0;
  size_t n = 0;
  while (n < text.size() && IsIdentChar(static_cast<unsigned char>(text[n]))) {
    // "as" and "AS" both give 2, then 2 * 2 + 20 = 24, so bucket 24 and length 2. As each step
    // doubles h and the low eight bits pick the bucket, the last eight characters alone decide it.
    h = (h * 2 + static_cast<unsigned>(CharValue(static_cast<unsigned char>(text[n])))) & 0xFFFFFFu;
    ++n;
  }
  return {h & 0xFFu, n};
}

// Walks the length of a, so b must be at least as long; Lookup compares the sizes first.
bool TSynSQLSyn::SameWord(std::string_view a, std::string_view b) const {
  for (size_t i = 0; i < a.size(); ++i)
    if (CharValue(static_cast<unsigned char>(a[i])) != CharValue(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

SqlTokenKind TSynSQLSyn::Lookup(std::string_view text, size_t& length) const {
  const auto [bucket, n] = Hash(text);
  length = n;
  const std::string_view word = text.substr(0, n);
  for (const Entry& e : buckets_[bucket]) {
    // AddKeyword keeps a bucket sorted by word length, so no later entry can match once one is
    // longer.
    if (e.word.size() > n) break;
    if (e.word.size() == n && SameWord(e.word, word)) return e.kind;
  }
  return SqlTokenKind::Identifier;
}

SqlTokenKind TSynSQLSyn::LookupWord(std::string_view word) const {
  size_t n = 0;
  const SqlTokenKind kind = Lookup(word, n);
  // A text that is not one identifier throughout is no keyword: "order by" is read up to the
  // blank, 5 of 8 bytes, and gives Identifier.
  return n == word.size() ? kind : SqlTokenKind::Identifier;
}

bool TSynSQLSyn::IsKeyword(std::string_view word) const {
  // Table names and SQLPlus words are in the table too but answer false here.
  switch (LookupWord(word)) {
    case SqlTokenKind::DataType:
    case SqlTokenKind::DefaultPackage:
    case SqlTokenKind::Exception:
    case SqlTokenKind::Function:
    case SqlTokenKind::Key:
    case SqlTokenKind::PLSQL: return true;
    default: return false;
  }
}

void TSynSQLSyn::AddKeyword(std::string_view word, SqlTokenKind kind) {
  // Looking through one bucket is enough to find a duplicate, because spellings that differ in
  // case alone hash alike.
  auto& bucket = buckets_[Hash(word).first];
  auto at = bucket.begin();
  for (; at != bucket.end(); ++at) {
    if (SameIgnoringCase(at->word, word)) throw std::logic_error("Keyword \"" + std::string(word) + "\" already in list");
    if (at->word.size() > word.size()) break;
  }
  // Behind the entries of equal length, which the loop has all compared.
  bucket.insert(at, Entry{std::string(word), kind});
}

// The order matters: the dialect's words go in first, so a table name that is also a keyword keeps
// the keyword's kind. A repeated table name is skipped, while a repeated word in the lists makes
// AddKeyword throw.
void TSynSQLSyn::BuildKeywordTable() {
  for (auto& b : buckets_) b.clear();
  for (const SqlWordList& list : SqlDialectWordLists(dialect_)) {
    const std::string_view text = list.words;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && !IsSqlWordChar(dialect_, static_cast<unsigned char>(text[i]))) ++i;
      const size_t start = i;
      while (i < text.size() && IsSqlWordChar(dialect_, static_cast<unsigned char>(text[i]))) ++i;
      if (i > start) AddKeyword(text.substr(start, i - start), list.kind);
    }
  }
  for (const std::string& name : tableNames_) {
    if (name.empty()) continue;
    const auto& bucket = buckets_[Hash(name).first];
    bool known = false;
    for (const Entry& e : bucket) known = known || SameIgnoringCase(e.word, name);
    if (!known) AddKeyword(name, SqlTokenKind::TableName);
  }
}

// range_ is left as the line before ended, so the first token may be the rest of an open comment
// or string.
void TSynSQLSyn::SetLine(std::string_view line, int lineNumber) {
  line_.assign(line);
  lineNumber_ = lineNumber;
  run_ = 0;
  Next();
}

void TSynSQLSyn::ToLineEnd() {
  while (run_ < line_.size() && line_[run_] != '\n' && line_[run_] != '\r') ++run_;
}

// Inside "/*" (range 1 or 3): up to and with "*/", or to the end of the line.
void TSynSQLSyn::ScanComment() {
  // The kind is taken before the scan, since the closing mark sets range_ back to None.
  kind_ = range_ == SqlRange::ConditionalComment ? SqlTokenKind::ConditionalComment : SqlTokenKind::Comment;
  while (run_ < line_.size() && line_[run_] != '\n' && line_[run_] != '\r') {
    if (line_[run_] == '*' && At(run_ + 1) == '/') {
      run_ += 2;
      range_ = SqlRange::None;
      return;
    }
    ++run_;
  }
}

// Inside a string (the opening quote already read, or a continued line).
void TSynSQLSyn::ScanString() {
  kind_ = SqlTokenKind::String;
  // Set in advance and cleared at the closing quote, so a string that meets the line end first
  // goes on in the next line.
  range_ = SqlRange::String;
  while (run_ < line_.size() && line_[run_] != '\n' && line_[run_] != '\r') {
    const char c = line_[run_++];
    // In MySQL a backslash keeps the quote behind it in the string: 'a\'b' is one token.
    if (c == '\\' && dialect_ == TSQLDialect::sqlMySQL && At(run_) == '\'') {
      ++run_;
      continue;
    }
    // A doubled quote needs no case of its own: 'it''s' comes out as two String tokens side by
    // side.
    if (c == '\'') {
      range_ = SqlRange::None;
      return;
    }
  }
}

// From the opening character to the closing one (doubled, it continues) or the line end.
void TSynSQLSyn::ScanDelimited(char close) {
  // Unlike a string this sets no range, so a name without its closing character ends with the
  // line. With "]" as the closing character, [a]]b] is one token.
  kind_ = SqlTokenKind::DelimitedIdentifier;
  ++run_;
  while (run_ < line_.size() && line_[run_] != '\n' && line_[run_] != '\r') {
    if (line_[run_++] == close) {
      if (At(run_) == close) {
        ++run_;
        continue;
      }
      return;
    }
  }
}

void TSynSQLSyn::Next() {
  tokenPos_ = run_;
  // An open comment or string is resumed only where text is left. At a break or the end the code
  // below must answer instead, or an empty line inside a comment would give empty Comment tokens
  // and never reach Null.
  if (run_ < line_.size() && line_[run_] != '\n' && line_[run_] != '\r') {
    if (range_ == SqlRange::Comment || range_ == SqlRange::ConditionalComment) return ScanComment();
    if (range_ == SqlRange::String) return ScanString();
  }
  if (run_ >= line_.size()) {
    kind_ = SqlTokenKind::Null;
    return;
  }
  const auto c = static_cast<unsigned char>(line_[run_]);
  switch (c) {
    case '\n': case '\r': return ScanLineBreak();
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return ScanNumber();
    case '\'':
      ++run_;
      return ScanString();
    case '"': return ScanDelimited('"');
    case '`':
      if (dialect_ == TSQLDialect::sqlMySQL) return ScanDelimited('`');
      kind_ = SqlTokenKind::Unknown;
      ++run_;
      return;
    case '[':
      if (IsMsSql()) return ScanDelimited(']');
      kind_ = SqlTokenKind::Symbol;
      ++run_;
      return;
    case '-': case '/': case '#': return ScanCommentOrSymbol(c);
    case ':': case '@':
      if (ScanColonOrAt(c)) return;
      return ScanVariable();
    case '!': case '%': case '*': case '^': case '&': case '+': case '<': case '=': case '>': case '|':
      return ScanOperator(c);
    default: return ScanOther(c);
  }
}

void TSynSQLSyn::ScanLineBreak() {
  kind_ = SqlTokenKind::Space;
  const bool cr = line_[run_] == '\r';
  ++run_;
  // A carriage return and the line feed behind it make one token.
  if (cr && At(run_) == '\n') ++run_;
}

void TSynSQLSyn::ScanNumber() {
  kind_ = SqlTokenKind::Number;
  ++run_;
  while (run_ < line_.size()) {
    const char d = line_[run_];
    // Two dots end the number, so "1..10" starts with the number 1 and the dots follow as symbols.
    if (d == '.' && At(run_ + 1) == '.') break;
    if (!((d >= '0' && d <= '9') || d == '-' || d == '.')) break;
    ++run_;
  }
}

void TSynSQLSyn::ScanCommentOrSymbol(unsigned char c) {
  const auto next = static_cast<unsigned char>(At(run_ + 1));
  if (c == '-') {
    if (next == '-') {
      kind_ = SqlTokenKind::Comment;
      return ToLineEnd();
    }
    kind_ = SqlTokenKind::Symbol;
    ++run_;
    return;
  }
  if (c == '/') {
    if (next == '*') {
      const bool conditional = dialect_ == TSQLDialect::sqlMySQL && At(run_ + 2) == '!';
      range_ = conditional ? SqlRange::ConditionalComment : SqlRange::Comment;
      run_ += conditional ? 3 : 2;
      return ScanComment();
    }
    kind_ = SqlTokenKind::Symbol;
    run_ += next == '=' ? 2 : 1;
    return;
  }
  // '#'
  if (dialect_ == TSQLDialect::sqlMySQL) {
    kind_ = SqlTokenKind::Comment;
    return ToLineEnd();
  }
  kind_ = SqlTokenKind::Unknown;
  ++run_;
}

// True means the token is complete; false leaves run_ on the character for ScanVariable. ":"
// begins a variable in Oracle and Ingres, "@" in the dialects that are not MS SQL, MySQL or
// Oracle.
bool TSynSQLSyn::ScanColonOrAt(unsigned char c) {
  if (c == ':') {
    if (dialect_ == TSQLDialect::sqlOracle || dialect_ == TSQLDialect::sqlIngres) return false;  // variable
    kind_ = SqlTokenKind::Symbol;
    ++run_;
    return true;
  }
  // '@'
  if (IsMsSql()) {
    // "@" is an identifier character in the MS SQL table, so the lookup takes at least one byte,
    // and a name the table lacks becomes an Identifier.
    size_t n = 0;
    kind_ = Lookup(std::string_view(line_).substr(run_), n);
    run_ += n;
    return true;
  }
  if (dialect_ == TSQLDialect::sqlMySQL || dialect_ == TSQLDialect::sqlOracle) {
    kind_ = SqlTokenKind::Symbol;
    ++run_;
    return true;
  }
  return false;  // variable
}

void TSynSQLSyn::SymbolWith(std::string_view followers) {
  kind_ = SqlTokenKind::Symbol;
  ++run_;
  if (run_ < line_.size() && followers.find(line_[run_]) != std::string_view::npos) ++run_;
}

void TSynSQLSyn::ScanOperator(unsigned char c) {
  switch (c) {
    case '&': return SymbolWith("&=");
    case '+': return SymbolWith("+=");
    case '<':
      // "<" is handled apart because it can grow to three characters: "<<=" is one symbol.
      kind_ = SqlTokenKind::Symbol;
      ++run_;
      if (At(run_) == '=') ++run_;
      else if (At(run_) == '<') {
        ++run_;
        if (At(run_) == '=') ++run_;
      }
      return;
    case '=': case '>': return SymbolWith("=>");
    case '|': return SymbolWith("=|");
    default: return SymbolWith("=");  // '!', '%', '*', '^'
  }
}

void TSynSQLSyn::ScanOther(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
    // Letters and "_" are identifier characters in both tables, so n is at least 1 and the scan
    // moves on.
    size_t n = 0;
    kind_ = Lookup(std::string_view(line_).substr(run_), n);
    run_ += n;
    // A word listed with the Comment kind makes the rest of the line part of its token.
    if (kind_ == SqlTokenKind::Comment) ToLineEnd();
    return;
  }
  if (c >= 1 && c <= 32) {
    kind_ = SqlTokenKind::Space;
    while (run_ < line_.size()) {
      const auto s = static_cast<unsigned char>(line_[run_]);
      // Line breaks lie within 1 to 32 as well, but are left for ScanLineBreak, which gives them a
      // token of their own.
      if (s < 1 || s > 32 || s == '\n' || s == '\r') break;
      ++run_;
    }
    return;
  }
  if (c == '$' || c == '\\' || c >= 127) {
    kind_ = SqlTokenKind::Unknown;
    ++run_;
    // A character of several bytes is one token.
    if (c >= 0xC0)
      while (run_ < line_.size() && (static_cast<unsigned char>(line_[run_]) & 0xC0) == 0x80) ++run_;
    return;
  }
  // What is left are marks such as brackets, comma, dot and "~", and also a zero byte, which does
  // not end the line.
  kind_ = SqlTokenKind::Symbol;
  ++run_;
}

void TSynSQLSyn::ScanVariable() {
  kind_ = SqlTokenKind::Variable;
  ++run_;
  while (run_ < line_.size() && IsIdentChar(static_cast<unsigned char>(line_[run_]))) ++run_;
}

}  // namespace kv
