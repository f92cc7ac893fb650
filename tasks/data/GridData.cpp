/*
 * Reads the import buffer's filtered rows and a query's row buffer through one row and column
 * interface. The import side keeps pointers to packed rows and unpacks one at a time; the query
 * side goes through RowAt. Both only borrow, so the source must outlive this object and its rows
 * must not move.
 */
#include "tasks/data/GridData.h"

namespace kv {

GridData::GridData(const ResultGrid& grid, const ImportBuffer& cds) {
  if (grid.Bound == ResultGrid::Source::Import) {
    bound_ = cds.Defined();
    for (const ImportField& f : cds.Fields())
      columns_.push_back({f.Column, f.Caption.empty() ? f.Column.Name : f.Caption, f.Visible});
    for (std::size_t r : cds.VisibleRows()) rows_.push_back(&cds.AllRows()[r]);
    resultRows_ = static_cast<std::int64_t>(rows_.size());
    return;
  }
  if (const RowBuffer* rows = grid.Rows()) FromBuffer(*rows);
}

GridData::GridData(const RowBuffer& rows) {
  if (rows.Defined()) FromBuffer(rows);
}

void GridData::FromBuffer(const RowBuffer& rows) {
  bound_ = true;
  buffer_ = &rows;
  for (const DbColumn& c : rows.Columns()) columns_.push_back({c, c.Name, true});
  resultRows_ = rows.RowCount();
}

const DbValue& GridData::Value(std::size_t row, std::size_t column) const {
  if (!buffer_) {
    // Reading row by row unpacks each import row once; jumping between rows unpacks again.
    if (row != decodedRow_) {
      decoded_ = rows_[row]->Values();
      decodedRow_ = row;
    }
    return decoded_[column];
  }
  static const DbValue kNull;
  auto r = buffer_->RowAt(static_cast<std::int64_t>(row));
  if (!r.ok()) {
    // The first failure is kept; the cell itself reads as null.
    if (readError_.empty()) readError_ = r.status().text;
    return kNull;
  }
  return column < (*r)->size() ? (**r)[column] : kNull;
}

}  // namespace kv
