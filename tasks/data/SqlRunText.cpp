#include "tasks/data/SqlRunText.h"

#include "foundation/Placeholders.h"
#include "foundation/SqlLiterals.h"
#include "foundation/SqlValuePlaces.h"
#include "platform/Text.h"
#include "tasks/data/DataTasks.h"

namespace kv {

SealedSql ExpandSqlSealed(DataTasks& tasks, std::string_view statement, CommentsOut when) {
  SealedSql sql;
  const std::string text = when == CommentsOut::BeforeExpansion ? StripSqlComments(statement) : std::string(statement);
  if (tasks.ExpandSealed) {
    sql.text = tasks.ExpandSealed(text, sql.seals);
  } else {
    // Without the run's expansion the text is the user's as it stands.
    sql.text = sql.seals.Neutralize(tasks.Expand ? tasks.Expand(text) : text);
  }
  if (when == CommentsOut::AfterExpansion) sql.text = StripSqlCommentsSealed(sql.text);
  return sql;
}

std::string StripSqlCommentsSealed(std::string_view sealed) {
  if (!SealedValues::HasMarks(sealed)) return StripSqlComments(sealed);
  // The marks become words that the comment stripper takes as text and trims nothing
  // of: "Qkv" and a letter that the text does not hold, the number, "_". No such word
  // can begin inside the text around it, as no end of the start is also its beginning.
  std::string start;
  for (char letter = 'a'; letter <= 'z' && start.empty(); ++letter) {
    const std::string probe = std::string("Qkv") + letter;
    if (sealed.find(probe) == std::string_view::npos) start = probe;
  }
  if (start.empty()) return StripSqlComments(sealed);  // not reached for any real text
  std::string words;
  words.reserve(sealed.size());
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    if (sealed[i] == '\x0E') {
      std::size_t j = i + 1;
      while (j < sealed.size() && sealed[j] >= '0' && sealed[j] <= '9') ++j;
      if (j > i + 1 && j < sealed.size() && sealed[j] == '\x0F') {
        words += start;
        words.append(sealed.substr(i + 1, j - i - 1));
        words += '_';
        i = j;
        continue;
      }
    }
    words += sealed[i];
  }
  const std::string stripped = StripSqlComments(words);
  std::string out;
  out.reserve(stripped.size());
  for (std::size_t i = 0; i < stripped.size();) {
    if (stripped.compare(i, start.size(), start) == 0) {
      std::size_t j = i + start.size();
      while (j < stripped.size() && stripped[j] >= '0' && stripped[j] <= '9') ++j;
      if (j > i + start.size() && j < stripped.size() && stripped[j] == '_') {
        out += '\x0E';
        out.append(stripped, i + start.size(), j - i - start.size());
        out += '\x0F';
        i = j + 1;
        continue;
      }
    }
    out += stripped[i++];
  }
  return out;
}

bool PlaceForRun(DataTasks& tasks, const SealedSql& sql, std::string_view part, int dialect, SqlForms forms,
                 std::string& out) {
  PlacedSql placed = PlaceSqlValues(part, sql.seals, dialect);
  if (!placed.ok()) {
    for (const std::string& line : SqlRefusalTexts(sql.seals, placed.refused)) tasks.Log().SqlError(line);
    out.clear();
    return false;
  }
  out = forms == SqlForms::Expand ? ExpandValueForms(std::move(placed.sealedText), placed.placed)
                                  : std::move(placed.text);
  return true;
}

std::string ExpandValueForms(std::string text, const SealedValues& values, MarksAfter after) {
  struct Form {
    std::string_view opening;
    std::string (*expand)(std::string_view);
  };
  for (const Form& f : {Form{"x_zahl(", ExpandXZahl}, Form{"x_euro(", ExpandXEuro}, Form{"x_date(", ExpandXDate}}) {
    for (std::size_t from = 0;;) {
      const std::string lower = AsciiLowerCase(text);
      const std::size_t open = lower.find(f.opening, from);
      if (open == std::string::npos) break;
      const std::size_t arg = open + f.opening.size();
      const std::size_t close = text.find(')', arg);
      if (close == std::string::npos) break;
      const std::string inner = values.Open(std::string_view(text).substr(arg, close - arg));
      // The result is a number, a date literal or null, never a value's text.
      const std::string result =
          inner.find(')') != std::string::npos ? std::string("null") : f.expand(std::string(f.opening) + inner + ")");
      text.replace(open, close + 1 - open, result);
      from = open + result.size();
    }
  }
  return after == MarksAfter::Open ? values.Open(text) : text;
}

}  // namespace kv
