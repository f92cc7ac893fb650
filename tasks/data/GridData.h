#pragma once
// What the result grid shows, read the same way whichever data set it is bound to:
// the rows of the last query, of the query per line, or of the import buffer (its
// filtered rows, with the columns the internal commands hid or captioned).
#include <string>
#include <vector>

#include "tasks/data/DataTasks.h"
#include "tasks/data/ImportBuffer.h"

namespace kv {

struct GridColumn {
  DbColumn Field;
  std::string Caption;
  bool Visible = true;
};

// Every row of the result, also those beyond the grid's window (read from the query's
// spool in order; the export and the transfer go through the rows one after another).
class GridData {
 public:
  GridData(const ResultGrid& grid, const ImportBuffer& cds);
  // The rows of a query buffer, whether or not the grid shows them.
  explicit GridData(const RowBuffer& rows);
  // False when the grid shows no data set.
  bool Bound() const { return bound_; }
  const std::vector<GridColumn>& Columns() const { return columns_; }
  std::size_t RowCount() const { return static_cast<std::size_t>(resultRows_); }
  std::int64_t ResultRows() const { return resultRows_; }
  // The reference stays valid until a value of another row is asked for.
  const DbValue& Value(std::size_t row, std::size_t column) const;
  std::string Text(std::size_t row, std::size_t column) const { return DbValueText(Value(row, column)); }
  // A row of the spool that could not be read (the file is gone, the disk failed):
  // empty while every row was read.
  const std::string& ReadError() const { return readError_; }

 private:
  void FromBuffer(const RowBuffer& rows);

  bool bound_ = false;
  std::int64_t resultRows_ = 0;
  std::vector<GridColumn> columns_;
  std::vector<const ImportRow*> rows_;  // the import buffer's visible rows
  mutable std::size_t decodedRow_ = static_cast<std::size_t>(-1);
  mutable std::vector<DbValue> decoded_;  // that row's cells, read once for all columns
  const RowBuffer* buffer_ = nullptr;              // or the query's rows
  mutable std::string readError_;
};

}  // namespace kv
