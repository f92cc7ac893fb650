/*
 * Takes a job statement from raw text to sendable SQL: ExpandSql yields the source, BuildForRun
 * builds a range of it, and ReportRefused turns refusals into logged data errors. TextLineRanges
 * stands apart and only computes offsets.
 */
#include "tasks/data/SqlRunText.h"

#include "foundation/sql/SqlLiterals.h"
#include "foundation/sql/SqlValuePlaces.h"
#include "platform/Text.h"
#include "tasks/data/DataTasks.h"

namespace kv {

SqlSource ExpandSql(DataTasks& tasks, std::string_view statement, CommentsOut when) {
  const std::string text = when == CommentsOut::BeforeExpansion ? StripSqlComments(statement) : std::string(statement);
  // Without the run's expansion the text is the user's as it stands.
  const SqlSource sql(tasks.ExpandPieces ? tasks.ExpandPieces(text)
                                         : ExpandedText(tasks.Expand ? tasks.Expand(text) : text));
  return when == CommentsOut::AfterExpansion ? sql.WithoutComments() : sql;
}

bool BuildForRun(DataTasks& tasks, const SqlSource& sql, std::size_t from, std::size_t to, const SqlBuild& how,
                 BuiltSql& out) {
  out = BuildSql(sql, from, to, how);
  return ReportRefused(tasks, sql, out);
}

bool ReportRefused(DataTasks& tasks, const SqlSource& sql, BuiltSql& built) {
  if (built.ok()) return true;
  // Each line counts on its own, so a single build with several refusals can reach an error limit
  // and set kvnBreak.
  for (const std::string& line : SqlRefusalTexts(sql, built.refused)) tasks.Log().SqlError(line);
  if (!built.parameterError.empty()) tasks.Log().SqlError(built.parameterError);
  built.text.clear();
  return false;
}

// Offsets are absolute in text, the end excludes the line break, and to must not exceed
// text.size(). For "a\r\n\nb" from 0 to 5 the result is (0,1), (3,3), (4,5).
std::vector<std::pair<std::size_t, std::size_t>> TextLineRanges(std::string_view text, std::size_t from,
                                                                std::size_t to) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t start = from;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(start, i);
    if (c == '\r' && i + 1 < to && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A break at the very end leaves start equal to to, so no empty last line is added.
  if (start < to) lines.emplace_back(start, to);
  return lines;
}

}  // namespace kv
