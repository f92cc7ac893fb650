#pragma once
// The import buffer ("CDS"): the rows of an imported file as text fields XF001 ..
// XF999 (1024 characters each), plus the integer and currency fields that the
// internal commands add. It keeps every row (no window), a filter that hides rows
// from the row commands, the grid and the export, and per field the display state of
// its grid column (visible, caption, alignment). A row holds its cells compactly
// (ImportRow): the buffer of a large file takes about the size of its text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tasks/data/ImportRow.h"
#include "tasks/data/sql/DbConnection.h"

namespace kv {

inline constexpr int kImportMaxFields = 999;
inline constexpr int kImportFieldSize = 1024;

enum class ColumnAlign { Left, Center, Right };

struct ImportField {
  DbColumn Column;          // Name, Type (Text, Integer or Decimal), Size
  bool Visible = true;      // the field and its grid column
  std::string Caption;      // the column's caption (empty: the field name)
  ColumnAlign Align = ColumnAlign::Left;
  ColumnAlign HeaderAlign = ColumnAlign::Left;
  int Width = 0;            // the column's width in points (0: the grid's own)
};

class ImportBuffer {
 public:
  // Drops rows and field definitions (the buffer is then closed).
  void Reset();
  // Drops the rows only.
  void ClearRows() { rows_.clear(); }
  bool Defined() const { return !fields_.empty(); }
  // A new field; refused when the name is empty, holds characters a field name may
  // not hold, or is already taken.
  [[nodiscard]] Status AddField(const std::string& name, DbType type = DbType::Text);
  int FieldIndex(const std::string& name) const;  // -1 when missing (any case)
  std::vector<ImportField>& Fields() { return fields_; }
  const std::vector<ImportField>& Fields() const { return fields_; }
  std::vector<DbColumn> Columns() const;

  // All rows, filtered or not.
  std::vector<ImportRow>& AllRows() { return rows_; }
  const std::vector<ImportRow>& AllRows() const { return rows_; }
  // Appends a row of texts (missing columns empty, further ones ignored); refused when
  // a text is longer than its field, whose index then goes to failedField.
  [[nodiscard]] Status AppendTexts(const std::vector<std::string>& texts, std::size_t* failedField = nullptr);

  // The filter: a predicate over a row; none passes every row.
  using RowFilter = std::function<bool(const ImportRow&)>;
  void SetFilter(RowFilter filter) { filter_ = std::move(filter); }
  void ClearFilter() { filter_ = nullptr; }
  bool Filtered() const { return filter_ != nullptr; }
  bool Passes(std::size_t row) const { return !filter_ || filter_(rows_[row]); }
  // The rows that pass the filter, in order.
  std::vector<std::size_t> VisibleRows() const;
  std::int64_t RecordCount() const { return static_cast<std::int64_t>(VisibleRows().size()); }

  // DisableControls / EnableControls of the client data set: the grid is not
  // refreshed while updates are off.
  bool ControlsUpdating = true;

 private:
  std::vector<ImportField> fields_;
  std::vector<ImportRow> rows_;
  RowFilter filter_;
};

}  // namespace kv
