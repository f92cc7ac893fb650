#pragma once
// The data part of a job and the data operations of the data page: the SQL log, the
// two databases, the queries with their control columns, the query per line with its
// buffer, the result grid's state, and the Firebird catalogue lists. One DataTasks per
// run context, which it sees the run through; everything runs on the GUI thread except
// the query worker.
#include <functional>
#include <string>
#include <string_view>

#include "engine/services/DataStep.h"
#include "engine/services/RunContext.h"
#include "platform/StringList.h"
#include "tasks/data/DataConnections.h"
#include "tasks/data/SqlLog.h"
#include "tasks/data/sql/DataSetHelpers.h"

namespace kv {

class ExpandedText;
class SqlSource;

// The rows a grid holds at most; a longer result is counted, not kept.
inline constexpr std::size_t kGridWindowRows = 10000;

// What the result grid of the data page shows ("kvgrid"): the rows of the last query,
// of the buffer of the query per line or of the import buffer, or nothing. The import
// buffer is kept by the import (tasks/data/import); Rows() is null for it.
struct ResultGrid {
  enum class Source { None, Query, LineBuffer, Import };
  Source Bound = Source::None;
  RowBuffer QueryRows{kGridWindowRows};  // the rows of the last query (its window)
  RowBuffer LineRows{kGridWindowRows};   // FCDS: the buffer of the query per line
  bool FitColumns = false;               // fewer than 100 rows: columns sized to content
  bool AutoWidth = true;                 // "Liste justieren aus" turns it off
  const RowBuffer* Rows() const;         // null when nothing is bound
  void Detach() { Bound = Source::None; }
};

class DataTasks {
 public:
  // journalFolder: where the SQL journal lies (empty: the per-user data folder).
  explicit DataTasks(RunContext& run, std::string journalFolder = {}, DbOpener* opener = nullptr);
  ~DataTasks();
  DataTasks(const DataTasks&) = delete;
  DataTasks& operator=(const DataTasks&) = delete;

  // The run the data part works in (the window's operations by hand too).
  RunContext& Run() { return run_; }
  SqlLog& Log() { return log_; }
  DataConnections& Connections() { return connections_; }
  ResultGrid& Grid() { return grid_; }
  // FCDS: the buffer of the query per line.
  RowBuffer& LineBuffer() { return grid_.LineRows; }

  // getkarvenovar at the run start time; the run sets it (empty: texts unchanged).
  std::function<std::string(std::string_view)> Expand;
  // The same with every value a piece of its own (SQL texts: tasks/data/SqlRunText.h);
  // empty: Expand.
  std::function<ExpandedText(std::string_view)> ExpandPieces;
  // The window refreshes its grid after the grid's binding changed.
  std::function<void()> OnGridChanged;
  // The steps of the data part that the import, script and export libraries run (by
  // their option name); true when the step was run there.
  std::function<bool(const std::string& option)> RunOwnStep;

  // The statement after comments and expansion (CurrentSql).
  std::string CurrentSql;

  // JobDatenRun: the checked steps, in the phase the job's settings run them in or on demand.
  void JobDatenRun(DataPhase phase);
  // The per-file setting of the data part (0 or 1).
  DataPhase DataPartPerFile();

  // sqlSelectPropertiesButtonClick / SqlSelectZeilenPropertiesButtonClick.
  void sqlSelectPropertiesButtonClick();
  void SqlSelectZeilenPropertiesButtonClick();
  // The grid's pop-up entry: tag 0 automatic column width off, 1 on.
  void Listejustieren0Click(int tag);

  // Firebird catalogue (on the DB-1 connection).
  static std::string FbFieldTypeSql(const std::string& table);
  bool FbFieldTypeQuery(const std::string& table, RowBuffer& out);
  bool FbFieldNameList(const std::string& table, const std::string& prefix, const std::string& suffix,
                       StringList& list);
  bool FbDeclareVariables(const std::string& table, const std::string& prefix, StringList& list);
  static bool CdsFieldNameList(const RowBuffer& buffer, const std::string& prefix, const std::string& suffix,
                               StringList& list);
  // Commits the three Firebird connections; the first failure is the answer.
  Status CommitAllTransactions();

 private:
  std::string StatementText();
  std::string ExpandText(std::string_view text);
  void RunStep(const char* option);
  // The common start of both queries: the statement, the counter, the connection, the
  // grid detached; false (reported) without a statement.
  bool BeginQuery(bool firebird, std::string& statement);
  // The frame both queries share: nothing while a break is set or a query runs, the SQL
  // log's prefix and task lines, BeginQuery; then the query itself with its kind, the
  // statement and whether the grid shows the rows.
  void WithQuery(const std::function<void(DbKind kind, const std::string& statement, bool show)>& query);
  void SelectQuery(DbKind kind, const std::string& statement, bool show);
  void LineQuery(DbKind kind, const std::string& statement, bool show);
  // The statement expanded into sql, its values beside the text (CurrentSql: the text
  // with the values as expanded); false (reported) when nothing is left.
  bool CleanStatement(const std::string& statement, bool commentsFirst, SqlSource& sql);
  void NotAvailable(const char* caption);
  // The query on the worker with the halt handling of both operations: how it ended, and
  // the failure of one that failed.
  enum class QueryEnd { Done, Halted, Failed };
  struct QueryRun {
    QueryEnd end;
    Status failure;
  };
  QueryRun RunOnWorker(DbConnection& db, const std::string& sql, const std::function<Status(DbResult&)>& consume);
  void AfterHalt();
  void EvaluateControlColumns(const RowBuffer& rows);
  void BindGrid(ResultGrid::Source source, std::int64_t rowCount);

  RunContext& run_;
  // The option model the page rules are attached to: the rules come off it at the end
  // without the run, which may have ended first.
  OptionModel& options_;
  bool busy_ = false;  // a query operation runs (they do not nest)
  SqlLog log_;
  DataConnections connections_;
  ResultGrid grid_;
  SubscriptionId pageRules_ = 0;
};

// The word of a control column: the text between the first "{" and the first "}"
// after it, in upper case, when it is "HALT", "OK" or "INFO"; else empty.
std::string ControlColumnWord(std::string_view columnName);

}  // namespace kv
