#pragma once
// Small things the import, export and script operations share: the run's variable
// expansion, the statement editor's text, paths made of a folder and a file name, and
// the halt test with its pending messages.
#include <string>
#include <string_view>

#include "tasks/data/DataTasks.h"

namespace kv {

std::string ExpandData(DataTasks& tasks, std::string_view text);
// The statement editor's lines joined by CR LF, and back.
std::string StatementOf(const JobSession& session);
void SetStatement(JobSession& session, std::string_view text);
// Inserts a text into the statement editor at its caret (the window has none here:
// the end of the text).
void InsertIntoStatement(JobSession& session, std::string_view text);
// The folder with a trailing path delimiter, then the file name; the name alone when
// no folder is given.
std::string FolderFile(const std::string& folder, const std::string& file);
// A table name from an option as a quoted identifier of the dialect, part by part
// ("dbo.T" gives [dbo].[T]); Firebird parts in upper case, as the engine reads an
// unquoted name; a part the user quoted already stays as it is.
std::string QuotedTable(const std::string& table, int dialect);
// Pending messages are processed, then the halt mark is read.
bool HaltPending(const RunContext& run);
// The lines of a text (CR LF, LF or CR), the last one kept even when empty only when
// the text does not end with a line break.
std::vector<std::string> TextLines(std::string_view text);

}  // namespace kv
