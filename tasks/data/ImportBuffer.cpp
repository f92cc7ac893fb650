/*
 * Holds imported lines as packed rows beside a list of field definitions, where a field's index is
 * also the index of its cell. Fields have to exist before texts are appended, since the fields
 * decide how many cells a new row gets. The filter never removes rows; it only decides which
 * indices VisibleRows returns.
 */
#include "tasks/data/ImportBuffer.h"

#include <cctype>

#include "platform/Text.h"

namespace kv {

void ImportBuffer::Reset() {
  rows_.clear();
  fields_.clear();
  filter_ = nullptr;
}

Status ImportBuffer::AddField(const std::string& name, DbType type) {
  if (name.empty()) return Status::Error(-1, "Feldname fehlt");
  // Bytes from 0x80 up let UTF-8 letters such as umlauts through.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80))
      return Status::Error(-1, "ungültiger Feldname " + name);
  if (FieldIndex(name) >= 0) return Status::Error(-1, "Feldname " + name + " ist bereits vorhanden");
  ImportField f;
  f.Column.Name = name;
  f.Column.Type = type;
  f.Column.Size = type == DbType::Text ? kImportFieldSize : 0;
  if (type == DbType::Decimal) f.Column.Scale = 4;
  fields_.push_back(std::move(f));
  // Rows already stored get a null cell, so cell and field indices still match.
  for (ImportRow& row : rows_) row.Append(DbValue());
  return Status::Ok();
}

int ImportBuffer::FieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (AnsiSameText(fields_[i].Column.Name, name)) return static_cast<int>(i);
  return -1;
}

std::vector<DbColumn> ImportBuffer::Columns() const {
  std::vector<DbColumn> out;
  for (const ImportField& f : fields_) out.push_back(f.Column);
  return out;
}

Status ImportBuffer::AppendTexts(const std::vector<std::string>& texts, std::size_t* failedField) {
  // Checked before a row is built, so a refusal leaves the buffer unchanged.
  for (std::size_t i = 0; i < fields_.size() && i < texts.size(); ++i) {
    if (Utf8Length(texts[i]) > kImportFieldSize) {
      if (failedField) *failedField = i;
      return Status::Error(-1, "Text länger als " + std::to_string(kImportFieldSize) + " Zeichen");
    }
  }
  std::size_t bytes = 0;
  // Three bytes per cell cover the type byte and two length bytes: 1024 characters of UTF-8 take
  // at most 4096 bytes, and two 7-bit groups reach 16383.
  for (std::size_t i = 0; i < fields_.size(); ++i) bytes += (i < texts.size() ? texts[i].size() : 0) + 3;
  ImportRow row;
  row.Reserve(bytes);
  for (std::size_t i = 0; i < fields_.size(); ++i) row.Append(DbValue::OfText(i < texts.size() ? texts[i] : ""));
  rows_.push_back(std::move(row));
  return Status::Ok();
}

std::vector<std::size_t> ImportBuffer::VisibleRows() const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (Passes(i)) out.push_back(i);
  return out;
}

}  // namespace kv
