/*
 * Small helpers for the data import: they turn the session's statement lines into one text and
 * back, join paths, quote table names and check for a halt. Statement edits go through StatementOf
 * and TextLines, so both must agree on what a line is.
 */
#include "tasks/data/import/DataOpsCommon.h"

#include "foundation/sql/SqlLiterals.h"
#include "platform/EventPump.h"
#include "platform/Text.h"
#include "tasks/data/sql/DataSetHelpers.h"

namespace kv {

std::string ExpandData(DataTasks& tasks, std::string_view text) {
  return tasks.Expand ? tasks.Expand(text) : std::string(text);
}

// Breaks stand between the lines only, so text appended to the result continues the last line
// unless it brings its own break.
std::string StatementOf(const JobSession& session) {
  std::string text;
  const StringList& lines = session.SqlStatement;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

void SetStatement(JobSession& session, std::string_view text) {
  session.SqlStatement.Clear();
  for (std::string& line : TextLines(text)) session.SqlStatement.Add(std::move(line));
}

// Appends at the end by splitting the whole text anew.
void InsertIntoStatement(JobSession& session, std::string_view text) {
  SetStatement(session, StatementOf(session) + std::string(text));
}

std::string FolderFile(const std::string& folder, const std::string& file) {
  if (folder.empty()) return file;
  if (folder.back() == '/') return folder + file;
  return folder + "/" + file;
}

// Quotes each part between dots by itself. For Firebird dbo.Kunden becomes the parts DBO and
// KUNDEN, since unquoted names are stored there in upper case; parts already quoted stay
// unchanged.
std::string QuotedTable(const std::string& table, int dialect) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = table.find('.', start);
    const std::string part = Trim(table.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (!out.empty()) out += ".";
    if (!part.empty() && (part[0] == '"' || part[0] == '[' || part[0] == '`'))
      out += part;
    else
      out += QuoteIdentifier(dialect == kSqlDialectFirebird ? AnsiUpperCase(part) : part, dialect);
    if (dot == std::string::npos) return out;
    start = dot + 1;
  }
}

// Waiting messages are handled first, otherwise a click on halt during a long loop would not be
// noticed.
bool HaltPending(const RunContext& run) {
  ProcessMessages();
  return run.HaltRequested();
}

// "a\r\n\r\nb\n" gives a, an empty line and b.
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  if (open) lines.push_back(cur);
  return lines;
}

}  // namespace kv
