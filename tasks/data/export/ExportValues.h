#pragma once
// How the export files write one value. The text formats show a value as the grid
// does (dd.mm.yyyy, decimal comma) but exactly: times with their fraction, doubles with
// the digits they need to read back. Bytes, which no text can carry as they are, are
// written as the hexadecimal literal x'…' of the SQL script, and each file that did so
// says it once in the SQL log.
#include <string>
#include <utility>
#include <vector>

#include "tasks/data/export/FloatLiterals.h"
#include "tasks/data/sql/DbValue.h"

namespace kv {

// Bytes that a text file cannot carry as they are: a BLOB or octet string, or a text
// that is no UTF-8.
bool IsBinaryValue(const DbValue& v);

// The values one file wrote in a form of its own, for its lines in the SQL log: one
// line per form, not one per value.
class ExportNotes {
 public:
  // A value of the column was written in the form ("als Hexadezimaltext x'…'").
  void Add(const std::string& column, const std::string& form);
  // "3 Werte der Spalte BILD als Hexadezimaltext x'…' geschrieben", one per form.
  std::vector<std::string> Lines() const;

 private:
  struct Form {
    std::string Name;
    std::vector<std::string> Columns;
    std::size_t Values = 0;
  };
  std::vector<Form> forms_;
};
inline constexpr const char* kHexForm = "als Hexadezimaltext x'…'";

// The value's text in the text formats (TXT/CSV, HTML, XML, the spreadsheets' text
// cells); bytes as x'…', noted for the column; a float in the digits of its width.
std::string ExportText(const DbValue& v, const std::string& column, ExportNotes& notes,
                       FloatWidth width = FloatWidth::Double);

// The value as a literal of the INSERT script for the dialect of the connection it came
// from, one that the same column type reads back unchanged when the dialect's own client
// (isql, mysql/mariadb) runs the script: numbers as SQL numbers (a point, no grouping;
// floats as FloatSqlLiteral writes them for their width), dates and times as ISO texts
// with the fraction, bytes in hexadecimal, null for NULL. A text is written as it is
// (the text "null" is a text): quotes doubled; for Firebird a NUL or CR as ascii_char(n)
// between literals (a text with many of them as one hexadecimal literal _UTF8 x'…'),
// for MySQL the escapes \0 \r \n \Z and a doubled backslash; a literal
// with characters beyond ASCII carries the UTF-8 introducer (_UTF8, _utf8mb4), so that
// the script, written in UTF-8, reads the same whatever character set the client uses.
// For Firebird, whose literals hold at most 65,535 bytes, longer texts and bytes are a
// BLOB joined from pieces; MySQL reads one literal of any length.
std::string ExportSqlLiteral(const DbValue& v, int dialect, FloatWidth width = FloatWidth::Double);

}  // namespace kv
