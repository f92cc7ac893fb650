#pragma once
// The SQL value forms of a job's SQL text. x_euro(1.234,50) gives 1234.50; x_zahl('12')
// gives 12; x_date(31.12.2024) gives '31.12.2024'. A value that is no number (no date)
// gives null, so that no raw text reaches the statement. Where a form stands in a
// statement decides whether it is expanded at all (foundation/sql/SqlStatement.h).
#include <string>
#include <string_view>

namespace kv {

// Every form of its kind in the text, the first one first, case-insensitively.
std::string ExpandXEuro(std::string_view text);
std::string ExpandXZahl(std::string_view text);
std::string ExpandXDate(std::string_view text);
// What each form gives for its argument alone (the text between "(" and ")").
std::string XEuroValue(std::string_view argument);
std::string XZahlValue(std::string_view argument);
std::string XDateValue(std::string_view argument);

}  // namespace kv
