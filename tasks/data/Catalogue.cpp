// The Firebird catalogue: the columns of a table with their type names, as name lists
// and variable declarations for generated scripts; the field names of a buffer; the
// commit of the three Firebird connections.
#include "tasks/data/DataTasks.h"

namespace kv {

std::string DataTasks::FbFieldTypeSql(const std::string& table) {
  (void)table;  // bound as the statement's one parameter, never pasted
  // The collation is matched within its character set: collation numbers repeat
  // across character sets, and a join on the number alone repeats the column.
  return "select rf.rdb$field_name as \"field_name\", rf.rdb$description as \"field_description\", "
         "rf.rdb$default_value as \"field_default_value\", rf.rdb$null_flag as \"field_not_null_constraint\", "
         "f.rdb$field_length as \"field_length\", f.rdb$field_precision as \"field_precision\", "
         "f.rdb$field_scale as \"field_scale\", "
         "case f.rdb$field_type when 261 then 'BLOB' when 40 then 'CSTRING' when 11 then 'D_FLOAT' "
         "when 27 then 'DOUBLE' when 10 then 'FLOAT' "
         "when 16 then case when f.rdb$field_scale = 0 then 'INT64' else 'NUMERIC(' || f.rdb$field_precision || ',' "
         "|| cast(abs(f.rdb$field_scale) as integer) || ')' end "
         "when 8 then 'INTEGER' when 9 then 'QUAD' when 7 then 'SMALLINT' when 12 then 'DATE' when 13 then 'TIME' "
         "when 35 then 'TIMESTAMP' when 14 then 'CHAR(' || f.rdb$field_length || ')' "
         "when 37 then 'VARCHAR(' || f.rdb$field_length || ')' else 'UNKNOWN' end as \"field_type\", "
         "f.rdb$field_sub_type as \"field_subtype\", coll.rdb$collation_name as \"field_collation\", "
         "cset.rdb$character_set_name as \"field_charset\" "
         "from rdb$relation_fields rf "
         "left join rdb$fields f on rf.rdb$field_source = f.rdb$field_name "
         "left join rdb$collations coll on coll.rdb$collation_id = coalesce(rf.rdb$collation_id, f.rdb$collation_id) "
         "and coll.rdb$character_set_id = f.rdb$character_set_id "
         "left join rdb$character_sets cset on f.rdb$character_set_id = cset.rdb$character_set_id "
         "where rf.rdb$relation_name = ? "
         "order by rf.rdb$field_position";
}

bool DataTasks::FbFieldTypeQuery(const std::string& table, RowBuffer& out) {
  out = RowBuffer();
  DbConnection* db = connections_.Firebird(1);
  if (!db) return false;
  auto q = db->Query(FbFieldTypeSql(table), {DbValue::OfText(table)});
  if (!q) return false;  // not reported: the callers answer with an empty list
  std::string errors;
  std::int64_t read = 0;
  out.Define((*q)->Columns());
  if (AppendRows(**q, out, 0, 0, errors, read) < 0) return false;
  return out.RowCount() > 0;
}

namespace {

std::string Cell(const RowBuffer& rows, std::size_t row, const char* column) {
  const auto& columns = rows.Columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Name == column) return DbValueText(rows.Rows()[row][i]);
  return {};
}

}  // namespace

bool DataTasks::FbFieldNameList(const std::string& table, const std::string& prefix, const std::string& suffix,
                                StringList& list) {
  list.Clear();
  RowBuffer rows;
  if (!FbFieldTypeQuery(table, rows)) return false;
  for (std::size_t r = 0; r < rows.Rows().size(); ++r) list.Add(prefix + Cell(rows, r, "field_name") + suffix);
  return list.Count() > 0;
}

bool DataTasks::FbDeclareVariables(const std::string& table, const std::string& prefix, StringList& list) {
  list.Clear();
  RowBuffer rows;
  if (!FbFieldTypeQuery(table, rows)) return false;
  for (std::size_t r = 0; r < rows.Rows().size(); ++r)
    list.Add("DECLARE VARIABLE " + prefix + Cell(rows, r, "field_name") + " " + Cell(rows, r, "field_type") + ";");
  return list.Count() > 0;
}

bool DataTasks::CdsFieldNameList(const RowBuffer& buffer, const std::string& prefix, const std::string& suffix,
                                 StringList& list) {
  list.Clear();
  for (const DbColumn& c : buffer.Columns()) list.Add(prefix + c.Name + suffix);
  return true;
}

Status DataTasks::CommitAllTransactions() {
  for (int slot : {1, 2, 3}) {
    if (DbConnection* db = connections_.Firebird(slot)) {
      Status st = db->Commit();
      if (!st.ok()) return st;
    }
    log_.SqlPanelInfo("CON1." + std::to_string(slot) + ":COMMIT");
  }
  return Status::Ok();
}

}  // namespace kv
