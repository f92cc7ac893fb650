#include "tasks/data/sql/SqlValueForms.h"

#include "foundation/Placeholders.h"
#include "foundation/SqlLiterals.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The end (one past) of a quoted text that opens at `open`: the closing mark, doubled
// inside, and with `backslash` a backslash takes the next character as text.
std::size_t QuotedEnd(std::string_view s, std::size_t open, char close, bool backslash) {
  for (std::size_t j = open + 1; j < s.size(); ++j) {
    if (backslash && s[j] == '\\') {
      ++j;
    } else if (s[j] == close) {
      if (j + 1 < s.size() && s[j + 1] == close) {
        ++j;
      } else {
        return j + 1;
      }
    }
  }
  return s.size();
}

std::size_t LineEnd(std::string_view s, std::size_t from) {
  const std::size_t eol = s.find('\n', from);
  return eol == std::string_view::npos ? s.size() : eol + 1;
}

// The end of the string, name or comment that begins at i; i itself when code begins there.
std::size_t TextSpanEnd(std::string_view s, std::size_t i, int dialect) {
  const bool mySql = dialect == kSqlDialectMySql;
  const char c = s[i];
  const char next = i + 1 < s.size() ? s[i + 1] : '\0';
  if (c == '\'' || c == '"') return QuotedEnd(s, i, c, mySql);
  if (c == '`' && mySql) return QuotedEnd(s, i, '`', false);
  if (c == '[' && dialect == kSqlDialectMsSql) return QuotedEnd(s, i, ']', false);
  if ((c == '-' && next == '-') || (c == '#' && mySql)) return LineEnd(s, i);
  if (c == '/' && next == '*') {
    const std::size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  return i;
}

// One kind of form, where it stands in code: the form reaches to the next ")", as the
// plain expansion reads it, and is replaced by that expansion of the form alone.
std::string ExpandInCode(std::string_view s, int dialect, std::string_view opening,
                         std::string (*expand)(std::string_view)) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t end = TextSpanEnd(s, i, dialect); end > i) {
      out.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (s.size() - i >= opening.size() && AnsiSameText(s.substr(i, opening.size()), opening)) {
      const std::size_t close = s.find(')', i + opening.size());
      if (close != std::string_view::npos) {
        out += expand(s.substr(i, close + 1 - i));
        i = close + 1;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace

std::string ExpandSqlValueForms(std::string_view sql, int dialect) {
  std::string text = ExpandInCode(sql, dialect, "x_zahl(", &ExpandXZahl);
  text = ExpandInCode(text, dialect, "x_euro(", &ExpandXEuro);
  return ExpandInCode(text, dialect, "x_date(", &ExpandXDate);
}

}  // namespace kv
