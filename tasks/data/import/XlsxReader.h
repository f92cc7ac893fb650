#pragma once
// Reads an XLSX workbook (the zip container with its XML parts) far enough for the
// import: document title, author and application, and per sheet its name and cell
// texts. Shared strings, inline strings, numbers and booleans are read; a number
// keeps the text the file stores.
#include <string>
#include <vector>

#include "platform/Status.h"

namespace kv {

struct XlsxSheet {
  std::string Name;
  std::vector<std::vector<std::string>> Rows;  // row by row, missing cells empty
};

struct XlsxBook {
  std::string Title, Author, Application;
  std::vector<XlsxSheet> Sheets;
};

[[nodiscard]] Status ReadXlsx(const std::string& path, XlsxBook& book);

// One row as a CSV line: a value holding the separator, a double quote or a line
// break is put in double quotes with its inner quotes doubled.
std::string CsvLine(const std::vector<std::string>& values, char separator);

}  // namespace kv
