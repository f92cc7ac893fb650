#pragma once
// The SQL scanner of the program's SQL editors (TSynSQLSyn without its drawing): it splits
// one line at a time into tokens and carries open comments and strings over to the next
// line through the range. The editor side (app/SqlHighlighter) maps the token kinds to
// text formats. Texts are UTF-8; positions are 0-based byte offsets into the line.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class TSQLDialect {
  sqlStandard,
  sqlInterbase6,
  sqlFirebird2,
  sqlMSSQL7,
  sqlMySQL,
  sqlOracle,
  sqlSybase,
  sqlIngres,
  sqlMSSQL2K,
};

// Token kinds in the order of their numbers (0 to 18).
enum class SqlTokenKind {
  Comment,
  DataType,
  DefaultPackage,
  Exception,
  Function,
  Identifier,
  Key,
  Null,  // end of line
  Number,
  Space,
  PLSQL,
  SQLPlus,
  String,
  Symbol,
  TableName,
  Unknown,
  Variable,
  ConditionalComment,
  DelimitedIdentifier,
};

// Ranges carried from one line to the next.
enum class SqlRange : int { None = 0, Comment = 1, String = 2, ConditionalComment = 3 };

// One dialect's word list of one kind (words separated by anything that is no word character).
struct SqlWordList {
  SqlTokenKind kind;
  std::string words;
};
// The word lists of a dialect in the order they are added.
std::vector<SqlWordList> SqlDialectWordLists(TSQLDialect dialect);
// The short sample text of a dialect.
const char* SqlDialectSample(TSQLDialect dialect);
// Word characters of a dialect as the editor uses them for words (ASCII part).
bool IsSqlWordChar(TSQLDialect dialect, unsigned char c);

class TSynSQLSyn {
 public:
  TSynSQLSyn();

  TSQLDialect SQLDialect() const { return dialect_; }
  // Another dialect rebuilds the keyword table.
  void SetSQLDialect(TSQLDialect dialect);
  const std::vector<std::string>& TableNames() const { return tableNames_; }
  // Copies the list and rebuilds the keyword table.
  void SetTableNames(const std::vector<std::string>& names);
  // Takes the dialect of another highlighter.
  void Assign(const TSynSQLSyn& other) { SetSQLDialect(other.dialect_); }

  static const char* LanguageName() { return "SQL"; }
  static const char* DefaultFilter() { return "SQL Files (*.sql)|*.sql"; }

  // Starts a line (its text is copied) and reads its first token.
  void SetLine(std::string_view line, int lineNumber);
  void Next();
  bool GetEol() const { return kind_ == SqlTokenKind::Null; }
  int GetRange() const { return static_cast<int>(range_); }
  void SetRange(int range) { range_ = static_cast<SqlRange>(range); }
  void ResetRange() { range_ = SqlRange::None; }
  std::string GetToken() const { return line_.substr(tokenPos_, run_ - tokenPos_); }
  SqlTokenKind GetTokenKind() const { return kind_; }
  int GetTokenPos() const { return static_cast<int>(tokenPos_); }
  int GetTokenLength() const { return static_cast<int>(run_ - tokenPos_); }
  // Whether the word is one of the reserved kinds (data type, package, exception,
  // function, reserved word, PL/SQL word).
  bool IsKeyword(std::string_view word) const;
  // The kind the keyword table gives a word (Identifier when it is none).
  SqlTokenKind LookupWord(std::string_view word) const;
  int LineNumber() const { return lineNumber_; }

 private:
  struct Entry {
    std::string word;
    SqlTokenKind kind;
  };
  void BuildKeywordTable();
  // Adds a word; a word the bucket already holds is a fault in the lists (logic_error).
  void AddKeyword(std::string_view word, SqlTokenKind kind);
  bool IsIdentChar(unsigned char c) const;
  int CharValue(unsigned char c) const;
  // Hash and length of the identifier at the start of text.
  std::pair<unsigned, size_t> Hash(std::string_view text) const;
  SqlTokenKind Lookup(std::string_view text, size_t& length) const;
  bool SameWord(std::string_view a, std::string_view b) const;
  bool IsMsSql() const { return dialect_ == TSQLDialect::sqlMSSQL7 || dialect_ == TSQLDialect::sqlMSSQL2K; }
  char At(size_t i) const { return i < line_.size() ? line_[i] : '\0'; }
  void ScanComment();
  void ScanString();
  void ScanDelimited(char close);
  void ToLineEnd();
  // The token steps of Next, one per kind of first character.
  void ScanLineBreak();
  void ScanNumber();
  // "-", "/" and "#": a comment where one begins, else a symbol.
  void ScanCommentOrSymbol(unsigned char c);
  // ":" and "@": a symbol or a variable of the dialect; false where a variable begins.
  bool ScanColonOrAt(unsigned char c);
  void ScanOperator(unsigned char c);
  // A symbol of one character, two where the next one is among followers.
  void SymbolWith(std::string_view followers);
  // Words, blanks, other bytes.
  void ScanOther(unsigned char c);
  // The first character and the identifier characters behind it.
  void ScanVariable();

  TSQLDialect dialect_ = TSQLDialect::sqlStandard;
  std::vector<std::string> tableNames_;
  std::array<std::vector<Entry>, 256> buckets_;
  std::string line_;
  int lineNumber_ = 0;
  size_t run_ = 0;
  size_t tokenPos_ = 0;
  SqlTokenKind kind_ = SqlTokenKind::Null;
  SqlRange range_ = SqlRange::None;
};

}  // namespace kv
