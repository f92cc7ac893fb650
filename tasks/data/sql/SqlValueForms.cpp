#include "tasks/data/sql/SqlValueForms.h"

#include <vector>

#include "foundation/sql/SqlFormValues.h"
#include "foundation/sql/SqlValuePlaces.h"
#include "platform/Text.h"

namespace kv {

namespace {

// One kind of form, where its opening stands in code: the form reaches to the next ")",
// as the plain expansion reads it, and is replaced by that expansion of the form alone.
std::string ExpandInCode(const std::string& s, int dialect, std::string_view opening,
                         std::string (*expand)(std::string_view)) {
  const std::vector<SqlBytePlace> places = SqlBytePlaces(s, dialect);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (places[i] == SqlBytePlace::Code && s.size() - i >= opening.size() &&
        AnsiSameText(std::string_view(s).substr(i, opening.size()), opening)) {
      const std::size_t close = s.find(')', i + opening.size());
      if (close != std::string::npos) {
        out += expand(std::string_view(s).substr(i, close + 1 - i));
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
  // Each kind on the text the one before left: a date form's result is a string of its own.
  std::string text = ExpandInCode(std::string(sql), dialect, "x_zahl(", &ExpandXZahl);
  text = ExpandInCode(text, dialect, "x_euro(", &ExpandXEuro);
  return ExpandInCode(text, dialect, "x_date(", &ExpandXDate);
}

}  // namespace kv
