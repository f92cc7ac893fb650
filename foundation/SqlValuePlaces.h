#pragma once
// Placeholder values in a job's own SQL text, put in by where they stand; the statement
// around them stays the user's (the building is foundation/SqlStatement.h).
//   in a '...' string            the value as the literal's body of the dialect (quotes
//                                doubled; MySQL/MariaDB backslashes too), so it stays text
//   in a "..." name (Firebird,   the value with the closing quote doubled
//   MS SQL), `...`, [...]
//   anywhere else (a Firebird    the value as it stands when the program made it (a date
//   q'{...}' string too)         form, a stamp) or when it is a plain number or name
//                                (letters, digits, "_", "."); any other value is refused
// The places follow the SQL lexer of the dialect (foundation/SqlLexer.h). Where the text
// leaves the place open (a mode-dependent escape of MySQL, a bare CR in a line comment)
// the rest of the text takes only values that fit anywhere. The finished text is read
// again, and a value that does not stand where it was put is refused too. A text with a
// refused value must not run. A string that is SQL itself (EXECUTE STATEMENT '...') is
// a text of its own for the value inside it: foundation/SqlDynamic.h.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SealedValues;

// A value refused: its index in the source's values, and whether it stood between quotes (where
// the text around left its reading open) rather than outside them.
struct RefusedSqlValue {
  std::size_t index;
  bool quoted;
  bool dynamic = false;  // it stood in a string that the server runs as SQL (foundation/SqlDynamic.h)
};

// Where each byte of an SQL text stands, by the same lexer: in code, inside a '...'
// string (and not right after a backslash escape), or elsewhere (a name, a comment, a
// q-string, where the text leaves the reading open).
enum class SqlBytePlace : unsigned char { Code, String, Other };
std::vector<SqlBytePlace> SqlBytePlaces(std::string_view text, int dialect);

// Whether a value may stand outside quotes: empty, or only ASCII letters, digits, "_"
// and ".".
bool IsPlainSqlWord(std::string_view value);

// The protocol lines for refused values: the placeholder, its value and what to write
// instead.
std::vector<std::string> SqlRefusalTexts(const SealedValues& seals, const std::vector<RefusedSqlValue>& refused);

}  // namespace kv
