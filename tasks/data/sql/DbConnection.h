#pragma once
// The database layer the data tasks work through: a connection runs statements, a
// query streams its rows with typed columns. Backends: Firebird (tasks/data/firebird)
// and ODBC (tasks/data/odbc). Every call but Cancel belongs to the thread that uses
// the connection at the moment; Cancel may come from any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "tasks/data/sql/DbValue.h"

namespace kv {

struct DbColumn {
  std::string Name;        // the column's alias as the result names it
  DbType Type = DbType::Text;
  int Size = 0;            // text: bytes the engine declares; decimal: precision; float: 4 single, 8 double
  int Scale = 0;           // decimal: digits after the point; time, timestamp: digits of the fraction
  bool TextBlob = false;   // a BLOB of text (memo)
  bool Nullable = true;
};

// A result that is read row by row; memory does not grow with the rows read.
class DbResult {
 public:
  virtual ~DbResult() = default;
  virtual const std::vector<DbColumn>& Columns() const = 0;
  // The next row; false at the end. A failure (a cancel, a lost server) is a Status.
  virtual Result<bool> Next() = 0;
  // A value of the current row (0-based column).
  virtual const DbValue& Value(std::size_t column) const = 0;
};

// The parameters of a statement: bound by position to its "?" markers, never pasted.
using DbParams = std::vector<DbValue>;

class DbConnection {
 public:
  virtual ~DbConnection() = default;
  // Runs a statement that returns no rows; the number of rows it changed (-1 unknown).
  virtual Result<std::int64_t> Execute(std::string_view sql, const DbParams& params = {}) = 0;
  // Opens a query. The result must end before the connection runs anything else.
  virtual Result<std::unique_ptr<DbResult>> Query(std::string_view sql, const DbParams& params = {}) = 0;
  virtual Status Commit() = 0;
  virtual Status Rollback() = 0;
  // Breaks off what runs on the connection now; the running call then fails. Safe
  // from any thread while the connection is open.
  virtual void Cancel() = 0;
  virtual Status Close() = 0;
};

}  // namespace kv
