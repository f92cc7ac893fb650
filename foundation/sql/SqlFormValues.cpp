/*
 * Replaces the value forms in an SQL text by literals. The three Expand functions share one
 * search-and-replace loop and differ in the opening they look for and the converter they pass.
 * Each converter strips the marks its form allows, has the rest checked, and gives null when the
 * check fails.
 */
#include "foundation/sql/SqlFormValues.h"

#include "foundation/TextUtils.h"
#include "foundation/sql/SqlLiterals.h"
#include "platform/Text.h"

namespace kv {

namespace {

// [sign] digits [. digits] [E [sign] digits], or [sign] . digits; blanks around.
bool IsSqlNumber(std::string_view t) {
  std::string s = Trim(t);
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts the digits on both sides of the point, so "5." and ".5" pass while "." alone fails.
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  // Anything left over, as in "1 2", makes the text no number.
  return i == n;
}

template <typename Convert>
std::string ExpandSqlForm(std::string_view input, std::string_view opening, Convert convert) {
  std::string text(input);
  for (;;) {
    // The position counts from 1, with 0 for no match, hence the - 1 below. Each round searches
    // the changed text from its start.
    int open = PosCase(opening, text, false);
    if (open == 0) break;
    std::size_t from = static_cast<std::size_t>(open - 1) + opening.size();
    std::size_t close = text.find(')', from);
    // An opening without ")" ends the expansion and stays as written.
    if (close == std::string::npos) break;
    // The replacement never holds the opening, so every round removes one.
    std::string value = text.substr(from, close - from);
    text.replace(static_cast<std::size_t>(open - 1), close + 1 - static_cast<std::size_t>(open - 1), convert(value));
  }
  return text;
}

std::string Without(std::string s, char c) {
  std::string out;
  for (char x : s) {
    if (x != c) out.push_back(x);
  }
  return out;
}

std::string CommasToPoints(std::string s) {
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  return s;
}

}  // namespace

std::string XEuroValue(std::string_view argument) {
  // The points must go before the commas turn into points, or the decimal sign would be lost:
  // 1.234,50 becomes 1234,50 and then 1234.50.
  std::string v = Trim(CommasToPoints(Without(std::string(argument), '.')));
  return IsSqlNumber(v) ? v : std::string("null");
}

std::string XZahlValue(std::string_view argument) {
  std::string v = Trim(Without(std::string(argument), '\''));
  return IsSqlNumber(v) ? v : std::string("null");
}

std::string XDateValue(std::string_view argument) {
  std::string d = SqlDateText(Without(std::string(argument), '\''));
  // null stays bare, since in quotes it would be a text.
  return d == "null" ? d : "'" + d + "'";
}

std::string ExpandXEuro(std::string_view text) {
  return ExpandSqlForm(text, "x_euro(", [](const std::string& value) { return XEuroValue(value); });
}

std::string ExpandXZahl(std::string_view text) {
  return ExpandSqlForm(text, "x_zahl(", [](const std::string& value) { return XZahlValue(value); });
}

std::string ExpandXDate(std::string_view text) {
  return ExpandSqlForm(text, "x_date(", [](const std::string& value) { return XDateValue(value); });
}

}  // namespace kv
