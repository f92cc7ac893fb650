#include "tasks/data/SqlRunText.h"

#include "foundation/SqlLiterals.h"
#include "foundation/SqlValuePlaces.h"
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

bool PlaceForRun(DataTasks& tasks, const SealedSql& sql, std::string_view part, int dialect, std::string& out) {
  PlacedSql placed = PlaceSqlValues(part, sql.seals, dialect);
  if (!placed.ok()) {
    for (const std::string& line : SqlRefusalTexts(sql.seals, placed.refused)) tasks.Log().SqlError(line);
    out.clear();
    return false;
  }
  out = std::move(placed.text);
  return true;
}

}  // namespace kv
