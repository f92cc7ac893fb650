#pragma once
// The files of the result export, each from what the grid shows: text with separator
// and quote marks, an HTML table, an XML document, the spreadsheets XLSX (Office Open
// XML) and XLS (Excel 97-2003, BIFF8 in a compound document), and the INSERT script.
// Every file is written to a temporary name beside it and then renamed; all but XLS
// (whose compound document is built whole) are written as the rows come.
#include <string>

#include "platform/Status.h"
#include "tasks/data/GridData.h"
#include "tasks/data/export/ExportValues.h"

namespace kv {

// What the spreadsheet files carry besides the cells.
struct SheetInfo {
  std::string SheetName;  // the first 30 characters of the report name
  std::string Title;      // the first 25, or the default title when blank
  std::string Company = "Brodalwick GmbH";
  std::string Application = "karVeno";
};
SheetInfo SheetInfoFor(const std::string& reportName);

// Reads a cell text as a number in the program's locale (decimal comma, no thousands
// separators): "1234,5" and "-7" read; "1.234,5" and "ABC" do not.
bool LocaleNumber(const std::string& text, double& value);

// The number cell a spreadsheet holds for v exactly, in digits with a point: whole
// numbers and decimals of at most 15 significant digits (what a spreadsheet keeps),
// finite floats in the shortest digits of their width; empty for any other value (the
// value is then a text cell).
std::string SheetNumber(const DbValue& v, FloatWidth width);

// Each writer notes in notes the values it wrote in a form of its own.
[[nodiscard]] Status WriteTextExport(const GridData& grid, const std::string& path, const std::string& separator,
                                     const std::string& quote, ExportNotes& notes);
[[nodiscard]] Status WriteHtmlExport(const GridData& grid, const std::string& path, const std::string& title,
                                     ExportNotes& notes);
[[nodiscard]] Status WriteXmlExport(const GridData& grid, const std::string& path, ExportNotes& notes);
[[nodiscard]] Status WriteXlsx(const GridData& grid, const std::string& path, const SheetInfo& info,
                               ExportNotes& notes);
[[nodiscard]] Status WriteXls(const GridData& grid, const std::string& path, const SheetInfo& info,
                              ExportNotes& notes);
// The form of the values the XML export cannot hold as text.
inline constexpr const char* kBase64Form = "in base64 (kodierung=\"base64\")";

// Text for XML: & < > " escaped, control characters other than tab and line breaks
// left out (XML does not allow them).
std::string XmlEscape(const std::string& text);
// Text for HTML: the same, but control characters stay (an HTML parser gives them back).
std::string HtmlEscape(const std::string& text);

// The header caption of a spreadsheet column: double quotes removed.
std::string SheetCaption(const GridColumn& column);
// The header colour of the spreadsheets (red 166, green 202, blue 240).
inline constexpr unsigned char kHeaderRgb[3] = {166, 202, 240};

// The INSERT script of sqlGenInsert: one line per row into the table. UTF-8 without a
// byte-order mark for Firebird and MySQL (isql takes a mark for a token; the literals'
// introducers name UTF-8), the program's text file form (Windows-1252, else UTF-8 with
// a mark) for MS SQL Server.
[[nodiscard]] Status WriteSqlExport(const GridData& grid, const std::string& path, const std::string& table,
                                    int dialect);
// One INSERT line of sqlGenInsert for a row: every field, names quoted and values as
// literals (ExportSqlLiteral) of the dialect.
std::string InsertHead(const std::string& table, const GridData& grid, int dialect);
std::string InsertLine(const std::string& head, const GridData& grid, std::size_t row, int dialect);

}  // namespace kv
