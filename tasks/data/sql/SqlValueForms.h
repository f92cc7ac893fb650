#pragma once
// The value forms x_zahl(, x_euro( and x_date( of a statement this program assembles
// from values, expanded only where they stand in the statement's code. A form inside a
// '...' string, a quoted name or a comment belongs to that text and stays as it is: a
// text value such as 'x_zahl(3,5) Stück' reaches the table unchanged.
#include <string>
#include <string_view>

namespace kv {

// The statement is read as the dialect's server reads it (SqlBytePlaces of
// foundation/sql/SqlValuePlaces.h: kSqlDialectFirebird, kSqlDialectMsSql, kSqlDialectMySql);
// a form whose opening stands in code is expanded as ExpandXZahl, ExpandXEuro and
// ExpandXDate expand it, in that order; one in a string, a name, a comment or where the
// reading is open stays as it is.
std::string ExpandSqlValueForms(std::string_view sql, int dialect);

}  // namespace kv
