#include "tasks/data/export/ExportWriters.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>

#include "foundation/sql/SqlLiterals.h"
#include "tasks/data/sql/DataSetHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/StreamedFile.h"
#include "platform/Text.h"

namespace kv {

namespace {

std::string Without(const std::string& s, char c) {
  std::string out;
  for (char x : s)
    if (x != c) out += x;
  return out;
}

}  // namespace

namespace {

enum class ControlChars { Drop, Keep };

std::string MarkupEscape(const std::string& s, ControlChars controls) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters other than tab and line breaks are not allowed in XML.
        if (controls == ControlChars::Drop && c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string XmlEscape(const std::string& s) { return MarkupEscape(s, ControlChars::Drop); }
std::string HtmlEscape(const std::string& s) { return MarkupEscape(s, ControlChars::Keep); }

namespace {

std::vector<std::size_t> VisibleColumns(const GridData& grid) {
  std::vector<std::size_t> out;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    if (grid.Columns()[c].Visible) out.push_back(c);
  return out;
}

}  // namespace

SheetInfo SheetInfoFor(const std::string& reportName) {
  SheetInfo info;
  info.SheetName = TruncateText(reportName, 30);
  info.Title = TruncateText(reportName, 25);
  if (Trim(info.Title).empty()) info.Title = "karVeno - Brodalwick GmbH";
  if (Trim(info.SheetName).empty()) info.SheetName = "Tabelle1";
  return info;
}

bool LocaleNumber(const std::string& text, double& value) {
  const std::string t = Trim(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  std::size_t digits = 0, comma = 0;
  std::string plain = t.substr(0, i);
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      ++digits;
      plain += t[i];
    } else if (t[i] == ',' && comma == 0) {
      ++comma;
      plain += '.';
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  value = std::strtod(plain.c_str(), nullptr);
  return true;
}

namespace {

// Whole numbers with more digits than a spreadsheet keeps (15) stay exact only as text.
bool SpreadsheetKeepsDigits(const std::string& digits) {
  std::size_t significant = 0;
  bool leading = true;
  for (char c : digits) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++significant;
  }
  return significant <= 15;
}

}  // namespace

std::string SheetNumber(const DbValue& v, FloatWidth width) {
  switch (v.Type) {
    case DbType::Integer:
    case DbType::Decimal: {
      std::string digits = DbNumberText(v, '.');
      return SpreadsheetKeepsDigits(digits) ? digits : std::string();
    }
    case DbType::Float: return v.Float - v.Float == 0.0 ? ExportFloatText(v.Float, width, '.') : std::string();
    default: return {};
  }
}

std::string TextField(const std::string& value, const std::string& separator, const std::string& quote) {
  // Without a chosen quote mark a field is quoted only when it must be, the way a
  // spreadsheet reads it back; the quote mark inside is doubled.
  const std::string mark = quote.empty() ? std::string("\"") : quote;
  const bool must = (!separator.empty() && value.find(separator) != std::string::npos) ||
                    value.find(mark) != std::string::npos || value.find_first_of("\r\n") != std::string::npos;
  if (quote.empty() && !must) return value;
  std::string out = mark;
  for (std::size_t i = 0; i < value.size();) {
    if (value.compare(i, mark.size(), mark) == 0) {
      out += mark + mark;
      i += mark.size();
    } else {
      out += value[i++];
    }
  }
  return out + mark;
}

namespace {

// Whether a file of the grid's texts can be Windows-1252: the given names (captions, a
// statement head) and every text of the columns fit. Everything else an export writes
// of a value (numbers, dates, x'…' for bytes) is ASCII. Read through all rows before
// the first byte is written, up to the first text that does not fit.
TextFileForm GridTextForm(const GridData& grid, const std::vector<std::size_t>& cols, std::string_view names) {
  if (!FitsWin1252(names)) return TextFileForm::Utf8WithMark;
  for (std::size_t r = 0; r < grid.RowCount(); ++r)
    for (std::size_t c : cols) {
      const DbValue& v = grid.Value(r, c);
      if (v.Type == DbType::Text && !IsBinaryValue(v) && !FitsWin1252(v.Bytes)) return TextFileForm::Utf8WithMark;
    }
  return TextFileForm::Windows1252;
}

// An export file written as its rows come: the head, one piece per row, the tail, so
// that a large result never stands whole in memory. The pieces are UTF-8, or bytes of
// the form when one is given. A row of the grid's spool that could not be read fails
// the file, which then replaces nothing.
Status StreamExport(const GridData& grid, const std::string& path, std::optional<TextFileForm> form,
                    const std::string& head, const std::function<std::string(std::size_t row)>& row,
                    const std::string& tail) {
  const auto bytes = [&](const std::string& utf8) { return form ? EncodeTextPiece(utf8, *form) : utf8; };
  StreamedFile file;
  Status st = file.Open(path);
  if (st.ok()) st = file.Append((form ? TextFileHead(*form) : std::string()) + bytes(head));
  for (std::size_t r = 0; st.ok() && r < grid.RowCount(); ++r) st = file.Append(bytes(row(r)));
  if (st.ok()) st = file.Append(bytes(tail));
  if (st.ok() && !grid.ReadError().empty()) st = Status::Error(-1, grid.ReadError());
  return st.ok() ? file.Commit() : st;
}

FloatWidth WidthOf(const GridData& grid, std::size_t column) { return FloatWidthOf(grid.Columns()[column].Field); }

}  // namespace

Status WriteTextExport(const GridData& grid, const std::string& path, const std::string& separator,
                       const std::string& quote, ExportNotes& notes) {
  const std::vector<std::size_t> cols = VisibleColumns(grid);
  const auto line = [&](auto value) {
    std::string out;
    for (std::size_t k = 0; k < cols.size(); ++k) {
      if (k > 0) out += separator;
      out += TextField(value(cols[k]), separator, quote);
    }
    return out + "\r\n";
  };
  const std::string captions = line([&](std::size_t c) { return grid.Columns()[c].Caption; });
  return StreamExport(grid, path, GridTextForm(grid, cols, captions), captions, [&](std::size_t r) {
    return line([&](std::size_t c) { return ExportText(grid.Value(r, c), grid.Columns()[c].Caption, notes, WidthOf(grid, c)); });
  }, "");
}

Status WriteHtmlExport(const GridData& grid, const std::string& path, const std::string& title,
                       ExportNotes& notes) {
  const std::vector<std::size_t> cols = VisibleColumns(grid);
  std::string head = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + HtmlEscape(title) +
                     "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<tr>";
  for (std::size_t c : cols) head += "<th>" + HtmlEscape(grid.Columns()[c].Caption) + "</th>";
  head += "</tr>\r\n";
  return StreamExport(grid, path, std::nullopt, head, [&](std::size_t r) {
    std::string out = "<tr>";
    for (std::size_t c : cols)
      out += "<td>" + HtmlEscape(ExportText(grid.Value(r, c), grid.Columns()[c].Caption, notes, WidthOf(grid, c))) + "</td>";
    return out + "</tr>\r\n";
  }, "</table>\r\n</body>\r\n</html>\r\n");
}

bool XmlCanHold(const std::string& text) {
  if (!IsValidUtf8(text)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters either.
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
      return false;
  }
  return true;
}

std::string Base64(const std::string& bytes) {
  static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

Status WriteXmlExport(const GridData& grid, const std::string& path, ExportNotes& notes) {
  const std::vector<std::size_t> cols = VisibleColumns(grid);
  return StreamExport(grid, path, std::nullopt, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Daten>\r\n", [&](std::size_t r) {
    std::string out = "  <Zeile>\r\n";
    for (std::size_t c : cols) {
      // A value that XML cannot hold as text (bytes, control characters) is written
      // whole in base64 and marked so; the file stays well-formed and nothing is lost.
      // A carriage return is kept as a reference.
      const DbValue& v = grid.Value(r, c);
      const bool binary = IsBinaryValue(v);
      const std::string value = binary ? v.Bytes : ExportText(v, grid.Columns()[c].Caption, notes, WidthOf(grid, c));
      out += "    <Feld name=\"" + XmlEscape(grid.Columns()[c].Caption) + "\"";
      if (!binary && XmlCanHold(value)) {
        std::string text = XmlEscape(value);
        for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos; at += 5) text.replace(at, 1, "&#13;");
        out += ">" + text;
      } else {
        notes.Add(grid.Columns()[c].Caption, kBase64Form);
        out += " kodierung=\"base64\">" + Base64(value);
      }
      out += "</Feld>\r\n";
    }
    return out + "  </Zeile>\r\n";
  }, "</Daten>\r\n");
}

Status WriteSqlExport(const GridData& grid, const std::string& path, const std::string& table, int dialect) {
  const std::string head = InsertHead(table, grid, dialect);
  std::vector<std::size_t> all(grid.Columns().size());
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
  // MS SQL Server's script is a text file of the ANSI rule; the others UTF-8 as it is.
  std::optional<TextFileForm> form;
  if (dialect == kSqlDialectMsSql) form = GridTextForm(grid, all, head);
  return StreamExport(grid, path, form, "", [&](std::size_t r) { return InsertLine(head, grid, r, dialect) + "\r\n"; }, "");
}

std::string InsertHead(const std::string& table, const GridData& grid, int dialect) {
  // The report name is a table name: a plain one stays as written (so that its case
  // folds as before), any other is quoted as an identifier and cannot change the
  // statement. Field names are always quoted, their own quotes doubled.
  const std::string name = Trim(table);
  bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
  for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
  std::string head = "INSERT INTO " + (plain ? name : QuoteIdentifier(name, dialect)) + "(";
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    head += (c ? "," : "") + QuoteIdentifier(grid.Columns()[c].Field.Name, dialect);
  return head + ")VALUES(";
}

std::string InsertLine(const std::string& head, const GridData& grid, std::size_t row, int dialect) {
  std::string line = head;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    line += (c ? "," : "") + ExportSqlLiteral(grid.Value(row, c), dialect, WidthOf(grid, c));
  return line + ");";
}

// The header caption without double quotes (the spreadsheet writers).
std::string SheetCaption(const GridColumn& column) { return Without(column.Caption, '"'); }

}  // namespace kv
