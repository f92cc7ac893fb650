#include "tasks/data/export/ExportValues.h"

#include <algorithm>

#include "foundation/FloatText.h"
#include "foundation/sql/SqlLiterals.h"
#include "platform/DateTime.h"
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

std::string ExportText(const DbValue& v, const std::string& column, ExportNotes& notes, FloatWidth width) {
  if (IsBinaryValue(v)) {
    notes.Add(column, kHexForm);
    return SqlHexLiteral(v.Bytes);
  }
  if (v.Type == DbType::Float) return ExportFloatText(v.Float, width, Locale().DecimalSeparator);
  return DbValueTextExact(v);
}

namespace {

// The bytes a piece of a long Firebird text holds at most: a literal holds 65,535 bytes
// and, in UTF8, at most 16,383 characters.
constexpr std::size_t kTextPiece = 16000;

bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

// The NULs and CRs of a Firebird text that are written as pieces of their own at most:
// the server takes time growing with the square of the pieces of one expression, and
// some thousands overflow its stack.
constexpr std::size_t kMaxRawPieces = 16;

// Firebird: the text as literals joined by ||, with a NUL or a CR between them as
// ascii_char(n): isql reads a NUL as the end of its line and a CR before an LF as part
// of the line break. A literal that holds characters beyond ASCII is introduced as
// _UTF8, so that its bytes mean the same whatever character set the client connects
// with. Quotes are doubled and nothing else is changed. A text with more NULs and CRs
// than kMaxRawPieces is one hexadecimal literal of its UTF-8 bytes, _UTF8 x'…'.
std::string FirebirdText(std::string_view text) {
  constexpr std::string_view kRaw("\0\r", 2);
  std::size_t raw = 0;
  for (const char c : text) raw += kRaw.find(c) != std::string_view::npos ? 1 : 0;
  if (raw > kMaxRawPieces) return "_UTF8 " + SqlHexLiteral(text);
  std::string out;
  std::size_t at = 0;
  do {
    if (!out.empty()) out += "||";
    if (at < text.size() && kRaw.find(text[at]) != std::string_view::npos) {
      out += "ascii_char(" + std::to_string(static_cast<unsigned char>(text[at++])) + ")";
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(kRaw, at), text.size());
    const std::string_view run = text.substr(at, end - at);
    out += (HasNonAscii(run) ? "_UTF8 '" : "'") + SqlStringBody(run, kSqlDialectFirebird) + "'";
    at = end;
  } while (at < text.size());
  return out;
}

// MySQL/MariaDB: one literal, a NUL, CR, LF and Ctrl-Z as the escapes \0, \r, \n and \Z
// (the client reads a CR LF inside a literal as LF, and Ctrl-Z ends a file on Windows),
// introduced as _utf8mb4 when it holds characters beyond ASCII, so that a client
// connected with utf8mb3 or latin1 reads it the same.
std::string MySqlText(std::string_view text) {
  std::string out = HasNonAscii(text) ? "_utf8mb4'" : "'";
  for (const char c : SqlStringBody(text, kSqlDialectMySql)) {
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\x1A': out += "\\Z"; break;
      default: out += c;
    }
  }
  return out + "'";
}

// The text as a literal of the dialect's script, read back as the same bytes by the
// dialect's own client. The import's conveniences ("null" for NULL, ´ and ` for ') are
// no part of it: an export writes the values as they are.
std::string TextLiteral(std::string_view text, int dialect) {
  if (dialect == kSqlDialectMySql) return MySqlText(text);
  if (dialect == kSqlDialectFirebird) return FirebirdText(text);
  return "'" + SqlStringBody(text, dialect) + "'";
}

// A long text for Firebird: cast('' as blob sub_type text)||'…'||'…', cut between
// characters, so that every piece is UTF-8 of its own.
std::string FirebirdTextPieces(std::string_view text) {
  std::string out = "cast('' as blob sub_type text)";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.size(), at + kTextPiece);
    while (end < text.size() && end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    out += "||" + FirebirdText(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

std::string ExportSqlLiteral(const DbValue& v, int dialect, FloatWidth width) {
  const bool mySql = dialect == kSqlDialectMySql;
  switch (v.Type) {
    case DbType::Null: return "null";
    case DbType::Integer:
    case DbType::Decimal: return DbNumberText(v, '.');
    case DbType::Float:
      if (v.Float - v.Float == 0.0) return FloatSqlLiteral(v.Float, width, dialect);
      // NAN and INF are no SQL numbers: as text the database refuses the line.
      return TextLiteral(FloatToStrExact(v.Float, '.'), dialect);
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
      return TextLiteral(v.Bytes, dialect);
  }
  return "null";
}

}  // namespace kv
