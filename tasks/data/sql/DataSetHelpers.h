#pragma once
// The helpers the data tasks share for moving values between results, buffers and
// statements: value classes and type names of columns, literals by column type, the
// in-memory row buffer of gathered results with its append copy, quoted identifiers,
// and loading a file into a BLOB column.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "tasks/data/sql/DbConnection.h"
#include "tasks/data/sql/RowSpool.h"

namespace kv {

// 0 float kinds (Float, Decimal), 1 whole numbers, 2 dates and times, 3 the rest.
int SqlFieldKind(const DbColumn& column);
bool IsFloatFieldType(DbType type);
// The type's name as the field lists show it ("Integer", "BCD", "VarChar", "Memo",
// "Long" for a BLOB, "Date/Time" ...).
std::string FieldTypeName(const DbColumn& column);
// Computed and lookup columns do not exist in this layer: the type name.
std::string FieldKindText(const DbColumn& column);

// The literal for a column of the target's type from a source text, always quoted
// unless "null": text kinds SqlQuoted, whole numbers SqlQuoted(SqlIntValue), float
// kinds SqlQuoted(SqlFloatValue), dates and times SqlQuoted of their converters; a
// BLOB or Boolean column gives "null" and a trace line of the column's name and type.
std::string sqlDataTypeValue2(std::string_view sourceText, const DbColumn& target, bool thousandsPoint);
// The value as SQL of the dialect, exactly as it is: null for null; numbers unquoted
// with a point and every digit (doubles in the shortest form that reads back as the
// same double); TRUE/FALSE (MS SQL 1/0); dates and times as ISO texts with their
// fraction (MS SQL 'yyyymmdd' and 'yyyy-mm-ddThh:mm:ss', which it reads in any
// language); texts quoted the dialect's way (SqlQuoteForDialect; MS SQL N'...' for
// characters beyond ASCII), bytes and texts that are no UTF-8 in hexadecimal (MS SQL
// 0x..). With literal clear a text or bytes value is its text unchanged (the source
// delivers ready SQL); the other types are written as above.
std::string SqlFieldLiteral(const DbValue& value, bool literal, int dialect);

// An identifier in the dialect's quotes, its own quote character doubled: "x" for
// Firebird, [x] for MS SQL Server, `x` for MySQL.
std::string QuoteIdentifier(std::string_view name, int dialect);

// Rows gathered in memory (the buffer of the query per line). Keeps at most
// windowRows rows in memory (0: all); further rows go to a spool file, so a long result
// does not grow the memory and every row can still be read in order (RowAt).
class RowBuffer {
 public:
  explicit RowBuffer(std::size_t windowRows = 0) : window_(windowRows) {}
  RowBuffer(RowBuffer&&) = default;
  RowBuffer& operator=(RowBuffer&&) = default;
  // Creates the buffer empty with these columns (Nullable, none required).
  void Define(const std::vector<DbColumn>& columns);
  bool Defined() const { return defined_; }
  void Clear();
  const std::vector<DbColumn>& Columns() const { return columns_; }
  const std::vector<std::vector<DbValue>>& Rows() const { return rows_; }
  std::int64_t RowCount() const { return count_; }
  // Appends a row; refused (with the reason) when the buffer was never defined or a
  // value does not fit its column's type.
  Status Append(std::vector<DbValue> row);
  // Any row of the result, from memory or from the spool (read the rows in order).
  Result<const std::vector<DbValue>*> RowAt(std::int64_t row) const;

 private:
  std::size_t window_;
  bool defined_ = false;
  std::vector<DbColumn> columns_;
  std::vector<std::vector<DbValue>> rows_;
  std::int64_t count_ = 0;
  // The rows beyond the window; its reading cursor moves on a const buffer too.
  mutable std::unique_ptr<RowSpool> spool_;
};

// Appends the remaining rows of source to target, columns first..last (1-based; 0 or
// out of range: all) matched by position (DataSetAppendCopy). The rows posted, or minus
// the number of rows that failed; the failures' texts, each ended by CR LF, go to
// errors, and rowsRead counts the source rows read.
std::int64_t AppendRows(DbResult& source, RowBuffer& target, int first, int last, std::string& errors,
                        std::int64_t& rowsRead);

// The row of a table that a file is loaded into: the table and the key column with
// its value; all are bound or quoted, never pasted.
struct BlobTarget {
  std::string Table;
  std::string KeyColumn;
  DbValue Key;
  int Dialect = 1;
};
// Loads the file's bytes into the BLOB column of the row (one bound parameter). The
// failure "<file> nicht gefunden", "<table> hat keinen aktuellen Datensatz" or the
// engine's message.
[[nodiscard]] Status LoadBlobFromFile(DbConnection& db, const BlobTarget& row, const std::string& blobColumn,
                                      const std::string& fileName);
// The same, also writing the file's extension (without the dot, at most three
// characters) into extColumn.
[[nodiscard]] Status LoadBlobFromFileExt(DbConnection& db, const BlobTarget& row, const std::string& blobColumn,
                                         const std::string& fileName, const std::string& extColumn);

}  // namespace kv
