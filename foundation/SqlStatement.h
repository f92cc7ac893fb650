#pragma once
// The statement that is sent, built from an SQL source (foundation/SqlSource.h) in one
// pass. The source's text is read once by the dialect's lexer (foundation/SqlLexer.h)
// and everything goes in by where it stands:
//   a value of the expansion     as foundation/SqlValuePlaces.h says: the body of a
//                                '...' string, a quoted name with its quote doubled, a
//                                plain word or program value outside quotes, or refused
//   a parameter (a row block's   in code a literal (SqlQuoted), inside a '...' string
//   :XF001 and its import value) the string's body; in a comment, a quoted name or glued
//                                to a word before it no value goes in
//   an x_zahl(, x_euro( or       with Forms::Expand: its argument, the source's text up
//   x_date( form of the text     to its next ")", with the values in, becomes a number, a
//                                date literal or null (XZahlValue ...)
// Inside a string that the server runs as SQL (foundation/SqlDynamic.h) a value or a
// parameter goes in by its place in that inner statement, quoted once per level; in the
// strings of a text that runs something not known, none goes in.
// What went in is never read again to build the text: the finished text is read once
// more only to confirm that each value and literal stayed the token it was put in as.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SqlSource.h"
#include "foundation/SqlValuePlaces.h"

namespace kv {

// A parameter name that begins at a position of the source's text, found by the caller's
// rules (a row block's prefix and field names).
struct SqlParameter {
  std::size_t length = 0;        // 0: none begins here
  const std::string* value = nullptr;
  bool euro = false;             // the euro form: the value becomes a number (1.234,56 gives 1234.56)
};
using SqlParameterFinder = std::function<SqlParameter(std::string_view text, std::size_t at)>;

// Whether the x_zahl, x_euro and x_date forms of the text are expanded or stay as they
// are (scripts and row blocks expand them; queries keep theirs).
enum class SqlForms { Expand, Keep };

struct SqlBuild {
  int dialect = 0;  // kSqlDialectFirebird, kSqlDialectMsSql or kSqlDialectMySql
  SqlForms forms = SqlForms::Keep;
  SqlParameterFinder parameters;  // none when empty
  // Names and forms before this position of the source stay as they are (a Firebird
  // block's header).
  std::size_t parametersFrom = 0;
  // Positions of the source whose place in the statement the caller needs (where the
  // statements of a script begin and end), ascending.
  std::vector<std::size_t> cuts;
};

struct BuiltSql {
  std::string text;
  std::vector<std::size_t> cuts;        // where each asked position landed in text
  std::vector<RefusedSqlValue> refused;  // values of the expansion, each once, in order
  std::string parameterError;           // the line for a parameter that took no value
  bool ok() const { return refused.empty() && parameterError.empty(); }
};

// The part from..to of the source, read as one text (as the server reads it).
BuiltSql BuildSql(const SqlSource& source, std::size_t from, std::size_t to, const SqlBuild& how);

}  // namespace kv
