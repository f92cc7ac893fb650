/*
 * Converts column types and values into names and SQL literals, gathers result rows in a buffer
 * and writes a file into a BLOB column. AppendRows pulls rows from a DbResult into a RowBuffer,
 * which must be defined first; the buffer checks each row against its columns and moves rows
 * beyond its window into a spool. SqlFieldLiteral writes a value for one dialect, and
 * QuoteIdentifier does the same for names, also in the UPDATE that LoadBlob builds.
 */
#include "tasks/data/sql/DataSetHelpers.h"

#include <algorithm>

#include "foundation/FileHelpers.h"
#include "foundation/FloatText.h"
#include "foundation/sql/SqlLiterals.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

int SqlFieldKind(const DbColumn& column) {
  switch (column.Type) {
    case DbType::Float:
    case DbType::Decimal: return 0;
    case DbType::Integer: return 1;
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: return 2;
    default: return 3;
  }
}

bool IsFloatFieldType(DbType type) { return type == DbType::Float || type == DbType::Decimal; }

std::string FieldTypeName(const DbColumn& column) {
  switch (column.Type) {
    // The thresholds are exclusive: a Size of 10 gives Largeint, 9 gives Integer and 4 gives
    // SmallInt.
    case DbType::Integer: return column.Size > 9 ? "Largeint" : column.Size > 4 ? "Integer" : "SmallInt";
    case DbType::Decimal: return "BCD";
    case DbType::Float: return "Float";
    case DbType::Boolean: return "Boolean";
    case DbType::Text: return column.TextBlob ? "Memo" : "VarChar";
    case DbType::Date: return "Date";
    case DbType::Time: return "Time";
    case DbType::DateTime: return "Date/Time";
    case DbType::Blob: return "Long";
    case DbType::Null: break;
  }
  return "unbekannt";
}

std::string FieldKindText(const DbColumn& column) { return FieldTypeName(column); }

std::string sqlDataTypeValue2(std::string_view sourceText, const DbColumn& target, bool thousandsPoint) {
  switch (target.Type) {
    case DbType::Text: return SqlQuoted(sourceText);  // memos too
    case DbType::Integer: return SqlQuoted(SqlIntValue(sourceText));
    case DbType::Float:
    case DbType::Decimal: return SqlQuoted(SqlFloatValue(sourceText, thousandsPoint));
    case DbType::Date: return SqlQuoted(SqlDateValue(sourceText));
    case DbType::Time: return SqlQuoted(SqlTimeValue(sourceText));
    case DbType::DateTime: return SqlQuoted(SqlDateTimeValue(sourceText));
    default: break;
  }
  // Every type left over except Boolean is traced as ftBlob, a Null column too.
  DebugTrace(target.Name + " " + (target.Type == DbType::Boolean ? "ftBoolean" : "ftBlob"));
  return "null";
}

namespace {

// Every byte of a multi-byte UTF-8 character has its top bit set, so testing single bytes is
// enough. The cast matters where char is signed.
bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

// Dates and times as ISO texts. MS SQL Server reads "yyyy-mm-dd" in a datetime column by
// the session's language (day and month swapped in German), but "yyyymmdd" and
// "yyyy-mm-ddThh:mm:ss" in every language and every date type.
std::string DateTimeLiteral(const DbValue& v, int dialect) {
  std::string iso = DbDateTimeIso(v);
  // 2024-03-05 becomes 20240305.
  if (dialect == kSqlDialectMsSql && v.Type == DbType::Date) iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
  // Index 10 is the blank behind the ten characters of yyyy-mm-dd. This relies on DbDateTimeIso
  // writing a four-digit year and a single separator.
  if (dialect == kSqlDialectMsSql && v.Type == DbType::DateTime) iso[10] = 'T';
  return "'" + iso + "'";
}

std::string BytesLiteral(std::string_view bytes, int dialect) {
  if (dialect == kSqlDialectMsSql) {
    std::string hex = SqlHexLiteral(bytes);  // x'..' becomes 0x..
    // Drops the leading x' and the closing quote, three characters together: x'4142' becomes
    // 0x4142, and empty bytes become 0x.
    return "0x" + hex.substr(2, hex.size() - 3);
  }
  return dialect == kSqlDialectMySql ? SqlHexLiteral(bytes) : SqlBinaryLiteral(bytes);
}

}  // namespace

std::string SqlFieldLiteral(const DbValue& value, bool literal, int dialect) {
  switch (value.Type) {
    case DbType::Null: return "null";
    case DbType::Integer:
    case DbType::Decimal: return DbNumberText(value, '.');
    case DbType::Float: {
      // The difference tested below is 0 for every finite number but NaN for both NAN and INF, so
      // one comparison catches both.
      const std::string digits = FloatToStrExact(value.Float, '.');
      // NAN and INF are no SQL numbers: as text the target refuses them.
      return value.Float - value.Float == 0.0 ? digits : SqlQuoteForDialect(digits, dialect);
    }
    case DbType::Boolean:
      if (dialect == kSqlDialectMsSql) return value.Int ? "1" : "0";
      return value.Int ? "TRUE" : "FALSE";
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: return DateTimeLiteral(value, dialect);
    case DbType::Blob:
      // With literal clear the bytes enter the statement unquoted and unescaped, so the source
      // must deliver complete SQL.
      if (!literal) return value.Bytes;
      return BytesLiteral(value.Bytes, dialect);
    case DbType::Text:
      if (!literal) return value.Bytes;
      // This check comes before the N'...' case, because bytes that are not UTF-8 also have their
      // top bit set and would otherwise be written as characters.
      if (!IsValidUtf8(value.Bytes)) return BytesLiteral(value.Bytes, dialect);
      // An N'...' text keeps every character in an nvarchar column.
      if (dialect == kSqlDialectMsSql && HasNonAscii(value.Bytes))
        return "N'" + SqlStringBody(value.Bytes, dialect) + "'";
      return SqlQuoteForDialect(value.Bytes, dialect);
  }
  return "null";
}

std::string QuoteIdentifier(std::string_view name, int dialect) {
  char open = '"', close = '"';
  if (dialect == kSqlDialectMsSql) open = '[', close = ']';
  if (dialect == kSqlDialectMySql) open = close = '`';
  std::string out(1, open);
  for (char c : name) {
    out.push_back(c);
    // Only the closing character needs doubling: in MS SQL a]b becomes [a]]b], while an opening
    // bracket inside the name stays single.
    if (c == close) out.push_back(c);
  }
  out.push_back(close);
  return out;
}

void RowBuffer::Define(const std::vector<DbColumn>& columns) {
  // Clearing comes first, so columns must not be this buffer's own Columns(): that list would be
  // empty before it is copied.
  Clear();
  columns_ = columns;
  // Rows shorter than the column list are filled up in Append, so no column may insist on a value.
  for (DbColumn& c : columns_) c.Nullable = true;
  defined_ = true;
}

// Also drops the definition: Append refuses rows until Define is called again. The window size
// stays.
void RowBuffer::Clear() {
  defined_ = false;
  columns_.clear();
  rows_.clear();
  count_ = 0;
  spool_.reset();
}

Result<const std::vector<DbValue>*> RowBuffer::RowAt(std::int64_t row) const {
  // The pointer leads into rows_, so a later Append or Clear can invalidate it.
  if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) return &rows_[static_cast<std::size_t>(row)];
  if (!spool_ || row < 0) return Status::Error(-1, "keine solche Zeile im Ergebnis");
  // The spool counts from its own first row: with 100 rows in memory, row 100 is spool row 0.
  return spool_->Row(row - static_cast<std::int64_t>(rows_.size()));
}

namespace {

// Only checks and converts nothing: a whole number in a float column stays an Integer value. A
// decimal is refused by a whole-number column, and a timestamp by a date column.
bool Fits(const DbValue& v, const DbColumn& c) {
  if (v.IsNull() || v.Type == c.Type) return true;
  // Whole numbers go into float kinds, and any value into a text column.
  if (c.Type == DbType::Text) return true;
  if (IsFloatFieldType(c.Type)) return v.Type == DbType::Integer || IsFloatFieldType(v.Type);
  if (c.Type == DbType::DateTime) return v.Type == DbType::Date;
  return false;
}

}  // namespace

Status RowBuffer::Append(std::vector<DbValue> row) {
  if (!defined_) return Status::Error(-1, "Der Puffer hat keine Felder");
  if (row.size() > columns_.size()) return Status::Error(-1, "Mehr Werte als Felder im Puffer");
  // The whole row is checked before anything is stored, so a refused row leaves the buffer
  // unchanged.
  for (std::size_t i = 0; i < row.size(); ++i)
    if (!Fits(row[i], columns_[i]))
      return Status::Error(-1, "Wert passt nicht in das Feld " + columns_[i].Name + " (" +
                                   FieldTypeName(columns_[i]) + ")");
  row.resize(columns_.size());
  // Rows in memory are removed only by Clear, so once the window is full all later rows go to the
  // spool and the order holds.
  if (window_ == 0 || rows_.size() < window_) {
    rows_.push_back(std::move(row));
  } else {
    if (!spool_) spool_ = std::make_unique<RowSpool>();
    if (Status st = spool_->Append(row); !st.ok()) return st;
  }
  // Reached only after the row is stored, so a failed spool write is not counted.
  ++count_;
  return Status::Ok();
}

// Copies by position: the source column first lands in the target's first column. The counter
// posted holds two meanings, successes while it is 0 or more and failures once it is negative. If
// rows 3 and 5 of 5 fail, it runs 1, 2, -1, -1, -2. Texts are appended to errors without clearing
// it, while rowsRead starts at 0.
std::int64_t AppendRows(DbResult& source, RowBuffer& target, int first, int last, std::string& errors,
                        std::int64_t& rowsRead) {
  const int count = static_cast<int>(source.Columns().size());
  if (first <= 0 || first > count) first = 1;
  if (last == 0 || last > count) last = count;
  std::int64_t posted = 0;
  rowsRead = 0;
  auto failed = [&](const std::string& text) {
    posted = posted >= 0 ? -1 : posted - 1;
    errors += text + "\r\n";
  };
  for (;;) {
    auto more = source.Next();
    if (!more) {
      // A failed read ends the copy and counts as one failure, whereas a refused row further down
      // is skipped and the copy goes on.
      failed(more.status().text);
      break;
    }
    if (!*more) break;
    ++rowsRead;
    std::vector<DbValue> row;
    for (int c = first; c <= last; ++c) row.push_back(source.Value(static_cast<std::size_t>(c - 1)));
    Status st = target.Append(std::move(row));
    if (!st.ok()) {
      failed(st.text);
    } else if (posted >= 0) {
      ++posted;
    }
  }
  return posted;
}

namespace {

Status LoadBlob(DbConnection& db, const BlobTarget& row, const std::string& blobColumn, const std::string& fileName,
                const std::string* extColumn) {
  if (!FileExistsW(fileName)) return Status::Error(-1, fileName + " nicht gefunden");
  std::string bytes;
  Status read = ReadFileBytes(fileName, bytes);
  if (!read.ok()) return read;
  // Markers can stand for values but not for names, so table and columns are quoted into the text.
  std::string sql = "update " + QuoteIdentifier(row.Table, row.Dialect) + " set " +
                    QuoteIdentifier(blobColumn, row.Dialect) + " = ?";
  // Parameters are bound by position, so they must be added in the order of the markers: bytes,
  // extension if wanted, key.
  DbParams params{DbValue::OfBlob(bytes)};
  if (extColumn) {
    sql += ", " + QuoteIdentifier(*extColumn, row.Dialect) + " = ?";
    params.push_back(DbValue::OfText(FileExt3(fileName)));
  }
  sql += " where " + QuoteIdentifier(row.KeyColumn, row.Dialect) + " = ?";
  params.push_back(row.Key);
  auto changed = db.Execute(sql, params);
  if (!changed) return changed.status();
  // Zero changed rows means that no row has this key. A count of -1, unknown, passes as success.
  // The change is not committed here.
  if (*changed == 0) return Status::Error(-1, row.Table + " hat keinen aktuellen Datensatz");
  return Status::Ok();
}

}  // namespace

Status LoadBlobFromFile(DbConnection& db, const BlobTarget& row, const std::string& blobColumn,
                        const std::string& fileName) {
  return LoadBlob(db, row, blobColumn, fileName, nullptr);
}

Status LoadBlobFromFileExt(DbConnection& db, const BlobTarget& row, const std::string& blobColumn,
                           const std::string& fileName, const std::string& extColumn) {
  return LoadBlob(db, row, blobColumn, fileName, &extColumn);
}

}  // namespace kv
