#include "tasks/data/export/ExportValues.h"

#include <algorithm>

#include "foundation/FloatText.h"
#include "foundation/SqlLiterals.h"
#include "platform/Text.h"

namespace kv {

bool IsBinaryValue(const DbValue& v) {
  return v.Type == DbType::Blob || (v.Type == DbType::Text && !IsValidUtf8(v.Bytes));
}

void ExportNotes::Add(const std::string& column, const std::string& form) {
  auto f = std::find_if(forms_.begin(), forms_.end(), [&](const Form& x) { return x.Name == form; });
  if (f == forms_.end()) f = forms_.insert(forms_.end(), Form{form, {}, 0});
  ++f->Values;
  if (std::find(f->Columns.begin(), f->Columns.end(), column) == f->Columns.end()) f->Columns.push_back(column);
}

std::vector<std::string> ExportNotes::Lines() const {
  std::vector<std::string> lines;
  for (const Form& f : forms_) {
    std::string columns;
    for (const std::string& c : f.Columns) columns += (columns.empty() ? "" : ", ") + c;
    lines.push_back(std::to_string(f.Values) + (f.Values == 1 ? " Wert" : " Werte") +
                    (f.Columns.size() == 1 ? " der Spalte " : " der Spalten ") + columns + " " + f.Name + " geschrieben");
  }
  return lines;
}

std::string ExportText(const DbValue& v, const std::string& column, ExportNotes& notes) {
  if (IsBinaryValue(v)) {
    notes.Add(column, kHexForm);
    return SqlHexLiteral(v.Bytes);
  }
  return DbValueTextExact(v);
}

namespace {

// The bytes a piece of a long Firebird text holds at most: a literal holds 65,535 bytes
// and, in UTF8, at most 16,383 characters.
constexpr std::size_t kTextPiece = 16000;

std::string QuotedText(std::string_view text, int dialect) {
  return dialect == kSqlDialectMySql ? SqlQuoteForDialect(text, dialect) : SqlQuoted(text);
}

// A long text for Firebird: cast('' as blob sub_type text)||'…'||'…', cut between
// characters, so that every piece is UTF-8 of its own.
std::string FirebirdTextPieces(std::string_view text) {
  std::string out = "cast('' as blob sub_type text)";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.size(), at + kTextPiece);
    while (end < text.size() && end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // A piece is only a part of the value: the word null in it is text (no dialect
    // turns plain quote doubling into anything else).
    out += "||" + SqlQuoteForDialect(text.substr(at, end - at), 0);
    at = end;
  }
  return out;
}

}  // namespace

std::string ExportSqlLiteral(const DbValue& v, int dialect) {
  const bool mySql = dialect == kSqlDialectMySql;
  switch (v.Type) {
    case DbType::Null: return "null";
    case DbType::Integer: return std::to_string(v.Int);
    case DbType::Decimal: return DecimalText(v.Int, v.Scale, '.');
    case DbType::Float: {
      const std::string digits = FloatToStrExact(v.Float, '.');
      // NAN and INF are no SQL numbers: as text the database refuses the line.
      return v.Float - v.Float == 0.0 ? digits : QuotedText(digits, dialect);
    }
    case DbType::Boolean:
      if (dialect == kSqlDialectMsSql) return v.Int ? "1" : "0";  // a bit column
      return v.Int ? "TRUE" : "FALSE";
    case DbType::Date:
    case DbType::Time:
    case DbType::DateTime: return "'" + DbDateTimeIso(v) + "'";
    case DbType::Blob: return mySql ? SqlHexLiteral(v.Bytes) : SqlBinaryLiteral(v.Bytes);
    case DbType::Text:
      if (!IsValidUtf8(v.Bytes)) return mySql ? SqlHexLiteral(v.Bytes) : SqlBinaryLiteral(v.Bytes);
      if (!mySql && v.Bytes.size() > kTextPiece) return FirebirdTextPieces(v.Bytes);
      return QuotedText(v.Bytes, dialect);
  }
  return "null";
}

}  // namespace kv
