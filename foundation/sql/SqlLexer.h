#pragma once
// Where each byte of an SQL text stands, as the dialect's server reads the text: in
// code, in a '...' string (and whether right after a backslash escape), in a quoted
// name, a comment, a Firebird q'{...}' string, or where the text leaves the reading open.
// Strings take doubled quotes (MySQL/MariaDB also backslash escapes), comments are "--"
// and "/* */" (MySQL: "#", "-- " and the executed "/*! */"; MS SQL: nested block
// comments). Where the reading depends on the server's mode (a MySQL "\'" inside a
// string, a bare CR in a line comment) the rest of the text is Unsure.
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

enum class SqlPlace : std::uint8_t {
  Code,
  String,    // '...'
  DqString,  // MySQL "...": a string, or a name under ANSI_QUOTES
  Name,      // "..." (Firebird, MS SQL), `...` (MySQL), [...] (MS SQL)
  QString,   // Firebird q'{...}'
  Comment,
  Unsure,    // the text's reading is open from here on
};

class SqlLexer {
 public:
  // dialect: kSqlDialectFirebird, kSqlDialectMsSql or kSqlDialectMySql (foundation/sql/SqlLiterals.h).
  SqlLexer(std::string_view text, int dialect);

  SqlPlace PlaceAt(std::size_t i) const { return place_[i]; }
  // The token a byte belongs to: bytes of one string, name or comment share it.
  std::uint32_t TokenAt(std::size_t i) const { return token_[i]; }
  // Inside a MySQL string, right after a backslash.
  bool EscapedAt(std::size_t i) const { return escaped_[i]; }
  // The first byte of the token at i (its opening quote).
  char OpenerOf(std::size_t i) const;

 private:
  std::size_t n() const { return t_.size(); }
  char At(std::size_t i) const { return i < n() ? t_[i] : '\0'; }
  void Mark(std::size_t from, std::size_t to, SqlPlace p);
  void RestUnsure(std::size_t from);
  void Run();
  bool QStart() const;
  void QuotedString();
  void Quoted(char quote, SqlPlace p, bool backslash);
  void LineComment();
  void BlockComment();

  std::string_view t_;
  bool my_, ms_;
  std::vector<SqlPlace> place_;
  std::vector<std::uint32_t> token_;
  std::vector<bool> escaped_;
  std::size_t i_ = 0;
  std::uint32_t tok_ = 0;
  bool executed_ = false;
};

}  // namespace kv
