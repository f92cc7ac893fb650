#pragma once
// The readers other programs read the export files with, each a short Python script on
// the standard module of its kind: csv, xml.etree, html.parser, openpyxl and xlrd,
// decoding strictly in the file's declared encoding. Every cell comes back with what the
// reader made of it: a text, bytes (XML base64), a number, a date or time, or nothing.
#include <map>
#include <string>
#include <utility>

namespace kv::test {

enum class Reader { Csv, Xml, Html, Xlsx, Xls };

struct ReadCell {
  enum class Kind { Text, Bytes, Number, DateTime, None };
  Kind kind = Kind::None;
  // Text and bytes as they are; a number as Python's repr of its float or int; a date or
  // time by isoformat; "<None>" for no value.
  std::string value;
};

// The cells by (row, column), both from 0; XML rows count from 1 (its first element).
using ReadCells = std::map<std::pair<int, int>, ReadCell>;

// The first characters of a text that fit in units UTF-16 code units, a pair not split:
// what a cell of the old spreadsheet format (XLS) holds of a longer text.
std::string FirstUnits(const std::string& text, std::size_t units);

// Runs the reader on the file, its script and output in folder. The reader's failure,
// and any warning it gives (a part it had to make up), fails the calling test.
ReadCells ReadWith(Reader reader, const std::string& file, const std::string& folder, char delimiter = ';');

}  // namespace kv::test
