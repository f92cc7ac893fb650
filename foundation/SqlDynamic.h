#pragma once
// The '...' strings of an SQL text that the server runs as SQL of their own: the operand
// of EXECUTE STATEMENT (Firebird), EXECUTE IMMEDIATE, PREPARE name FROM (MySQL,
// MariaDB), EXEC (...) / EXECUTE (...) and sp_executesql (MS SQL). A value inside such a
// string stands in two texts at once: in the string, and at its place in the statement
// the string holds. The statement builder (foundation/SqlStatement.h) decides it in the
// inner text and quotes it once per level.
//
// Where a text runs something other than one whole string (a variable, a string joined
// to more text, the string of a shell command for xp_cmdshell), no string of that text
// is known to stay text, and a value in any of them is refused.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SqlLexer;

struct SqlDynamicText {
  std::size_t open = 0;   // the string's opening quote
  std::size_t close = 0;  // its closing quote (the text's end when it is not closed)
};

struct SqlDynamicReading {
  std::vector<SqlDynamicText> texts;
  // The text runs something whose reading is not known (see above).
  bool unknown = false;
  // The dynamic text that holds position at, or nullptr.
  const SqlDynamicText* Holding(std::size_t at) const;
};

SqlDynamicReading ReadDynamicSql(std::string_view text, const SqlLexer& lex);

// The statement a dynamic text holds: its string's body with the doubled quotes made
// single, and where position `at` of the outer text stands in it. Not possible (false)
// when the body holds a backslash in MySQL, whose escapes depend on the server's mode.
struct SqlInnerText {
  std::string text;
  std::size_t at = 0;
};
bool InnerSql(std::string_view text, const SqlDynamicText& dynamic, std::size_t at, int dialect, SqlInnerText& out);

}  // namespace kv
