/*
 * Collects column descriptions and row pointers from the import buffer or the grid's own rows;
 * cells are not copied, so the source rows must outlive this object unmoved.
 */
#include "tasks/data/import/GridData.h"

namespace kv {

GridData::GridData(const ResultGrid& grid, const ImportBuffer& cds) {
  if (grid.Bound == ResultGrid::Source::Import) {
    bound_ = cds.Defined();
    for (const ImportField& f : cds.Fields())
      columns_.push_back({f.Column, f.Caption.empty() ? f.Column.Name : f.Caption, f.Visible});
    // VisibleRows holds indexes into AllRows: with {2, 5}, row 1 here is AllRows()[5].
    for (std::size_t r : cds.VisibleRows()) rows_.push_back(&cds.AllRows()[r]);
    resultRows_ = static_cast<std::int64_t>(rows_.size());
    return;
  }
  const RowBuffer* rows = grid.Rows();
  if (!rows) return;
  bound_ = true;
  for (const DbColumn& c : rows->Columns()) columns_.push_back({c, c.Name, true});
  for (const auto& row : rows->Rows()) rows_.push_back(&row);
  resultRows_ = rows->RowCount();
}

}  // namespace kv
