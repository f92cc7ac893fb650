#include "tasks/data/export/ExportWriters.h"

#include <cctype>
#include <cstdlib>

#include "foundation/SqlLiterals.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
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

std::string XmlEscape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters other than tab and line breaks are not allowed in XML.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += static_cast<char>(c);
    }
  }
  return out;
}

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

Status WriteTextExport(const GridData& grid, const std::string& path, const std::string& separator,
                       const std::string& quote) {
  const std::vector<std::size_t> cols = VisibleColumns(grid);
  std::string out;
  auto line = [&](auto value) {
    for (std::size_t k = 0; k < cols.size(); ++k) {
      if (k > 0) out += separator;
      out += quote + value(cols[k]) + quote;
    }
    out += "\r\n";
  };
  line([&](std::size_t c) { return grid.Columns()[c].Caption; });
  for (std::size_t r = 0; r < grid.RowCount(); ++r) line([&](std::size_t c) { return grid.Text(r, c); });
  return WriteFileAtomic(path, EncodeTextFile(out));
}

Status WriteHtmlExport(const GridData& grid, const std::string& path, const std::string& title) {
  const std::vector<std::size_t> cols = VisibleColumns(grid);
  std::string out = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + XmlEscape(title) +
                    "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<tr>";
  for (std::size_t c : cols) out += "<th>" + XmlEscape(grid.Columns()[c].Caption) + "</th>";
  out += "</tr>\r\n";
  for (std::size_t r = 0; r < grid.RowCount(); ++r) {
    out += "<tr>";
    for (std::size_t c : cols) out += "<td>" + XmlEscape(grid.Text(r, c)) + "</td>";
    out += "</tr>\r\n";
  }
  out += "</table>\r\n</body>\r\n</html>\r\n";
  return WriteFileAtomic(path, out);
}

Status WriteXmlExport(const GridData& grid, const std::string& path) {
  const std::vector<std::size_t> cols = VisibleColumns(grid);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Daten>\r\n";
  for (std::size_t r = 0; r < grid.RowCount(); ++r) {
    out += "  <Zeile>\r\n";
    for (std::size_t c : cols)
      out += "    <Feld name=\"" + XmlEscape(grid.Columns()[c].Caption) + "\">" + XmlEscape(grid.Text(r, c)) +
             "</Feld>\r\n";
    out += "  </Zeile>\r\n";
  }
  out += "</Daten>\r\n";
  return WriteFileAtomic(path, out);
}

std::string InsertHead(const std::string& table, const GridData& grid) {
  std::string head = "INSERT INTO " + table + "(";
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    head += (c ? "," : "") + std::string("\"") + grid.Columns()[c].Field.Name + "\"";
  return head + ")VALUES(";
}

std::string InsertLine(const std::string& head, const GridData& grid, std::size_t row) {
  std::string line = head;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c) line += (c ? "," : "") + SqlQuoted(grid.Text(row, c));
  return line + ");";
}

// The header caption without double quotes (the spreadsheet writers).
std::string SheetCaption(const GridColumn& column) { return Without(column.Caption, '"'); }

}  // namespace kv
