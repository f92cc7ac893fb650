#pragma once
// The value forms x_zahl(, x_euro( and x_date( of a statement this program assembles
// from values, expanded only where they stand in the statement's code. A form inside a
// '...' string, a quoted name or a comment belongs to that text and stays as it is: a
// text value such as 'x_zahl(3,5) Stück' reaches the table unchanged.
#include <string>
#include <string_view>

namespace kv {

// The statement is read as the dialect reads it (kSqlDialectFirebird, kSqlDialectMsSql,
// kSqlDialectMySql; any other: standard SQL): strings in single quotes with the quote
// doubled inside, names in double quotes (MS SQL also in [...], MySQL in backticks; a
// MySQL double-quoted text is a string), a backslash escaping the next character in a
// MySQL string, comments from "--" (MySQL also "#") to the line's end and /* ... */. A
// string, name or comment left open runs to the end of the text. A form in the code is
// expanded as ExpandXZahl, ExpandXEuro and ExpandXDate expand it, in that order.
std::string ExpandSqlValueForms(std::string_view sql, int dialect);

}  // namespace kv
