#pragma once
// What the result grid shows, read the same way whichever data set it is bound to:
// the rows of the last query, of the query per line, or of the import buffer (its
// filtered rows, with the columns the internal commands hid or captioned).
#include <string>
#include <vector>

#include "tasks/data/DataTasks.h"
#include "tasks/data/import/ImportBuffer.h"

namespace kv {

struct GridColumn {
  DbColumn Field;
  std::string Caption;
  bool Visible = true;
};

class GridData {
 public:
  GridData(const ResultGrid& grid, const ImportBuffer& cds);
  // False when the grid shows no data set.
  bool Bound() const { return bound_; }
  const std::vector<GridColumn>& Columns() const { return columns_; }
  std::size_t RowCount() const { return rows_.size(); }
  // The rows of the result; more than RowCount when the grid keeps only a window of a
  // long result.
  std::int64_t ResultRows() const { return resultRows_; }
  const DbValue& Value(std::size_t row, std::size_t column) const { return (*rows_[row])[column]; }
  std::string Text(std::size_t row, std::size_t column) const { return DbValueText(Value(row, column)); }

 private:
  bool bound_ = false;
  std::int64_t resultRows_ = 0;
  std::vector<GridColumn> columns_;
  std::vector<const std::vector<DbValue>*> rows_;
};

}  // namespace kv
