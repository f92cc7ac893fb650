#pragma once
// Reads an XLSX workbook (the zip container with its XML parts) far enough for the
// import: document title, author and application, and per sheet its name and cell
// texts. The small parts are read whole once; a sheet is pulled from the zip row by row,
// so that reading it takes the memory of the shared strings and one row, whatever the
// number of rows. Shared strings, inline strings, numbers (dates by their style, counted
// in the workbook's date system: from 1900, or from 1904 as Mac spreadsheets mark it) and
// booleans are read.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace kv {

class XlsxWorkbook {
 public:
  XlsxWorkbook();
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // Opens the workbook and reads its properties, sheet list, styles and shared strings.
  [[nodiscard]] Status Open(const std::string& path);
  const std::string& Title() const;
  const std::string& Author() const;
  const std::string& Application() const;
  std::size_t SheetCount() const;
  const std::string& SheetName(std::size_t sheet) const;

  // Gives the rows of a sheet in order, each with its cells up to the last one present
  // (missing cells empty); a row number the sheet skips comes as an empty row. The sink
  // may take the cells; it answers false to stop the reading there. A fault of the file
  // ends the reading with a message that names the sheet and, where known, the cell.
  using RowSink = std::function<bool(std::vector<std::string>& cells)>;
  [[nodiscard]] Status ReadRows(std::size_t sheet, const RowSink& sink);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// A cell text of the workbook with the spreadsheet escapes decoded: "_xHHHH_" (four
// hexadecimal digits) is the UTF-16 code unit HHHH, so a CR, a control character or a
// character XML cannot hold arrives as itself, and "_x005F_" is an underscore, so that
// "_x005F_x0041_" is the text "_x0041_". A surrogate pair of escapes is its character;
// an escape of an unpaired surrogate stays as it stands.
std::string DecodeSpreadsheetEscapes(std::string_view text);

// One row as a CSV line: a value holding the separator, a double quote or a line
// break is put in double quotes with its inner quotes doubled.
std::string CsvLine(const std::vector<std::string>& values, char separator);

}  // namespace kv
