#pragma once
// The transfer of result rows from DB-1 into a table of DB-2, one INSERT (or UPDATE OR
// INSERT ... MATCHING) statement per row. The rows come from the grid when the result
// is shown, else straight from DB-1: the last query's statement runs again there and
// its rows are streamed, so that a large result is never held in memory.
#include <functional>
#include <optional>
#include <string>

#include "foundation/sql/SqlLiterals.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/ImportBuffer.h"

namespace kv {

// The rows the transfer reads, whatever holds them.
class TransferSource {
 public:
  virtual ~TransferSource() = default;
  virtual const std::vector<DbColumn>& Columns() const = 0;
  // The rows planned (-1 when the source does not know before reading).
  virtual std::int64_t PlannedRows() const = 0;
  // The next row; false at the end.
  virtual Result<bool> Next() = 0;
  virtual const DbValue& Value(std::size_t column) const = 0;
};

// The column name of a source field by the state of OptSqlFeldNamen, quoted the way
// the target's dialect quotes identifiers (MySQL: backticks, else double quotes).
std::string TransferColumnName(const std::string& field, CheckState names, int dialect = kSqlDialectFirebird);

class DataTransfer {
 public:
  DataTransfer(DataTasks& tasks, ImportBuffer& cds) : tasks_(tasks), cds_(cds) {}

  // SqlScriptTransferPropertiesButtonClick (button 0).
  void SqlScriptTransferPropertiesButtonClick();
  // sqlTransferInsert: every row of the source into the table; target 1 Firebird, 2 the
  // ODBC kinds. True when the source had rows and no row failed.
  bool sqlTransferInsert(const std::string& table, bool decimalPoint, TransferSource& source, int target);

 private:
  // A transfer's statements: the head up to the values, the tail after them, and the
  // statement of bound values (`literal`: the values are bound, with the target's
  // columns to check them against when it has as many as the source).
  struct InsertStatements {
    std::string quotedTable, columnList, head, tail, bound;
    bool literal = false;
    int dialect = kSqlDialectFirebird;
    std::vector<DbColumn> targetCols;
  };
  // The rows planned (-1: not known), read, written and failed.
  struct TransferCounts {
    std::int64_t planned = 0, read = 0, okRows = 0, errors = 0;
  };
  // The table named and the source's first row read; false (logged) when there is
  // nothing to transfer.
  bool FirstRowRead(const std::string& table, TransferSource& source, int target);
  // The statements by the options of the job.
  InsertStatements Statements(const std::string& table, const std::vector<DbColumn>& cols, int dialect);
  // Bound values: a MySQL target goes strict (its own mode is returned, to be set
  // back), and the target's columns are described.
  std::optional<std::string> PrepareBinding(InsertStatements& s, std::size_t columns, int target);
  // Every row from the first one read on, until the source ends, a limit of failed
  // rows is reached or the run halts; false when a row failed.
  bool InsertRows(const InsertStatements& s, TransferSource& source, int target, TransferCounts& counts);
  // The current row on DB-2; `params` keeps the bound values for the log.
  Status WriteRow(const InsertStatements& s, TransferSource& source, int target, DbParams& params);
  // DB-2, fetched anew before every use: the halt action may close it while pending
  // messages are processed.
  DbConnection* TargetDb(int target);
  // One row's statement on DB-2 with its bound values; Firebird commits each row.
  Status ExecuteRow(const std::string& sql, const DbParams& params, int target);
  // The row's statement with the source's ready SQL (contents not quoted).
  static std::string RowStatement(const std::string& head, const std::string& tail, TransferSource& source,
                                  int dialect);
  // The statement of bound values as the log shows it: each value as its literal.
  static std::string LoggedStatement(const std::string& head, const std::string& tail, const DbParams& values,
                                     int dialect);
  // The failed statement in the log; on Firebird the row's rollback.
  void ReportFailedRow(const std::string& sql, const Status& st, int target);

  DataTasks& tasks_;
  ImportBuffer& cds_;
};

}  // namespace kv
