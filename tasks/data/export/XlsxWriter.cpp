// The XLSX file of the export: the Office Open XML parts written into a zip container.
#include <minizip/zip.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "foundation/DateUtils.h"
#include "tasks/data/export/ExportWriters.h"

namespace kv {

namespace {

// For the document texts around the cells: header, footer, properties and sheet name. Cells go
// through CellEsc instead, which writes a control character as an escape where XmlEscape drops it.
std::string Esc(const std::string& s) { return XmlEscape(s); }

// A cell's text in the sheet's XML: a character that XML 1.0 cannot hold (control
// characters, U+FFFE, U+FFFF) as the spreadsheet escape _xHHHH_, an underscore that
// would start such an escape as _x005F_, and a carriage return as a reference, since
// an XML reader turns a bare one into a line feed.
std::string CellEsc(const std::string& s) {
  // Upper-case hex padded to four digits: 0x0B becomes _x000B_.
  auto hex4 = [](unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_x%04X_", v);
    return std::string(buf);
  };
  auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Must stand before the control character test: '\r' is below 0x20 too and would otherwise
    // come out as _x000D_.
    if (c == '\r') {
      out += "&#13;";
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      out += hex4(c);
    } else if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
      // U+FFFE is EF BF BE in UTF-8 and U+FFFF is EF BF BF. The mask 0xFE above accepts both last
      // bytes, and their low bit picks the code here. Skipping two bytes, plus the loop's own
      // step, passes the whole sequence.
      out += hex4(0xFFFE | (static_cast<unsigned char>(s[i + 2]) & 1u));
      i += 2;
    } else if (c == '_' && i + 6 < s.size() && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3]) &&
               isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_') {
      // Replaces just the underscore; the next rounds copy the rest as it is. The text _x0041_
      // becomes _x005F_x0041_, which a spreadsheet reads back as _x0041_ and not as the letter A.
      out += "_x005F_";
    } else if (c == '&' || c == '<' || c == '>' || c == '"') {
      out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
    } else {
      // The bytes of other multi-byte UTF-8 characters are 0x80 or above, match no case before
      // this one and pass unchanged.
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// The letters for a zero-based column. There is no zero digit, so each step takes one off before
// dividing: 0 gives A, 25 gives Z, 26 gives AA (27 leaves A and carries 1, again A), and 701 gives
// ZZ.
std::string ColumnName(std::size_t c) {
  std::string name;
  for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

// The entry time: the moment of the export in local time (a zero date would read as
// the invalid 1980-01-00).
tm_zip EntryTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  tm_zip t{};
  t.tm_sec = static_cast<uInt>(local.tm_sec);
  t.tm_min = static_cast<uInt>(local.tm_min);
  t.tm_hour = static_cast<uInt>(local.tm_hour);
  t.tm_mday = static_cast<uInt>(local.tm_mday);
  // Both structures count months from 0, so the month needs no shift. The year does: std::tm
  // counts from 1900, while here the full year is given, held at 1980 or later because a zip date
  // cannot express an earlier one.
  t.tm_mon = static_cast<uInt>(local.tm_mon);
  t.tm_year = static_cast<uInt>(std::max(1980, local.tm_year + 1900));
  return t;
}

// Leaves the entry open for zipWriteInFileInZip; the caller has to close it with zipCloseFileInZip
// before the next entry, as AddMember and AddSheet do.
bool OpenMember(zipFile zip, const char* name) {
  zip_fileinfo info{};
  info.tmz_date = EntryTime();
  return zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) ==
         ZIP_OK;
}

// For the small parts that are built whole in memory. The length goes to minizip as an unsigned
// int; the sheet, which can grow large, is written in pieces by AddSheet.
bool AddMember(zipFile zip, const char* name, const std::string& data) {
  if (!OpenMember(zip, name)) return false;
  const bool ok = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
  // The close stands first in the condition so that the entry is closed even when the write
  // failed.
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// Alpha first, then red, green and blue: 166, 202, 240 gives FFA6CAF0.
std::string HexRgb() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", kHeaderRgb[0], kHeaderRgb[1], kHeaderRgb[2]);
  return buf;
}

// A number in its shortest form that reads back as the same double (87.1, not
// 87.099999999999994).
std::string ShortestNumber(double v) {
  char buf[64];
  // Without a precision argument to_chars picks the shortest digits that read back the same, with
  // a point in every locale. It writes no terminating zero, so the end pointer sets the length.
  const auto end = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end.ptr);
}

// Days since 30 December 1899 plus the fraction of the day: the spreadsheet's serial.
std::string DateSerial(const DbValue& v) {
  // A pure time stays a fraction below one, so 18:00 gives 0.75. The sign of a span is not looked
  // at here; the caller writes negative spans and those of 24 hours or more as text.
  double serial = 0;
  if (v.Type != DbType::Time) {
    // Days from the civil date (proleptic Gregorian), counted from 1899-12-30.
    auto days = [](long long y, long long m, long long d) {
      // January and February count to the year before, so the year starts in March and a leap day
      // falls at its end, where it shifts no other month.
      y -= m <= 2;
      // An era is 400 years, or 146097 days. Taking off 399 for negative years makes the division
      // round down instead of towards zero.
      const long long era = (y >= 0 ? y : y - 399) / 400;
      const long long yoe = y - era * 400;
      // Days since 1 March: 0 for that day itself, 306 for 1 January. The 153 is the length of
      // five months from March on, and the integer division spreads the 30 and 31 day months
      // correctly.
      const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
      const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
      return era * 146097 + doe;
    };
    // Subtracting the same count for the base day gives the serial: 1 March 1900 is 693960 -
    // 693899 = 61.
    serial = static_cast<double>(days(v.When.Year, v.When.Month, v.When.Day) - days(1899, 12, 30));
  }
  // A plain date skips the time fields, so its serial is a whole number.
  if (v.Type != DbType::Date)
    serial += (v.When.Hour * 3600.0 + v.When.Minute * 60.0 + v.When.Second + v.When.Nanosecond / 1e9) / 86400.0;
  return ShortestNumber(serial);
}

// The cell styles of styles.xml.
constexpr int kStyleNumber = 2, kStyleDate = 3, kStyleDateTime = 4, kStyleTime = 5, kStyleDateTimeMs = 6,
              kStyleTimeMs = 7;

// The sheet written into its zip entry piece by piece as the rows come: a large
// result never stands whole in memory, neither as rows nor as XML.
bool AddSheet(zipFile zip, const GridData& grid, const SheetInfo& info, ExportNotes& notes) {
  constexpr std::size_t kPiece = 256 * 1024;
  if (!OpenMember(zip, "xl/worksheets/sheet1.xml")) return false;
  bool ok = true;
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  // The extra 64 KiB leave room for the row that crosses the piece size, since the buffer is
  // emptied only after a complete row.
  x.reserve(kPiece + 64 * 1024);
  // After a failed write ok stays false and nothing more is written, but the buffer is still
  // cleared, so the remaining rows cannot pile up in memory.
  auto flush = [&] {
    if (ok && !x.empty()) ok = zipWriteInFileInZip(zip, x.data(), static_cast<unsigned>(x.size())) == ZIP_OK;
    x.clear();
  };
  // The value goes in unescaped, so callers pass just digits as SheetNumber, ShortestNumber or
  // DateSerial produce them, with a point whatever the locale.
  auto number = [&](const std::string& ref, int style, const std::string& value) {
    x += "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + value + "</v></c>";
  };
  // The text stands in the cell itself, so the file needs no shared string part. The preserve
  // attribute keeps leading and trailing blanks.
  auto text = [&](const std::string& ref, int style, const std::string& t) {
    x += "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
         CellEsc(t) + "</t></is></c>";
  };
  // Row and column count from 0, the reference counts rows from 1: row 1, column 0 is A2.
  auto cell = [&](std::size_t row, std::size_t col, const std::string& t, int style) {
    text(ColumnName(col) + std::to_string(row + 1), style, t);
  };
  // A value cell: dates and times as date cells, exact numbers as they are, texts
  // that read as numbers of the locale as numbers, everything else as text; a NULL is
  // no cell at all. What a spreadsheet cannot hold exactly is a text cell: dates before
  // 1 March 1900 (its calendar counts a 29 February 1900), times finer than the
  // millisecond, whole numbers of more than 15 digits.
  auto value = [&](std::size_t row, std::size_t col, const DbValue& v, const std::string& column, FloatWidth width) {
    // The gap does no harm, because every cell written carries its own reference.
    if (v.IsNull()) return;
    const std::string ref = ColumnName(col) + std::to_string(row + 1);
    // 1 March 1900, serial 61, is the first day on which the count from 30 December 1899 agrees
    // with the spreadsheet's calendar.
    const bool early = (v.Type == DbType::Date || v.Type == DbType::DateTime) &&
                       (v.When.Year < 1900 || (v.When.Year == 1900 && v.When.Month < 3));
    // A span of hours (MySQL's TIME) is no time of day either.
    const bool fine = v.When.Nanosecond % 1000000 != 0 || v.When.Negative || v.When.Hour > 23;
    // Picks the format with three decimals. It matters only where fine is false, so the
    // nanoseconds are then whole milliseconds: 250000000 shows as .250.
    const bool ms = v.When.Nanosecond != 0;
    // A case that returns has written its cell; one that breaks goes on to the text form below.
    switch (v.Type) {
      case DbType::Date:
        if (!early) return number(ref, kStyleDate, DateSerial(v));
        break;
      case DbType::DateTime:
        if (!early && !fine) return number(ref, ms ? kStyleDateTimeMs : kStyleDateTime, DateSerial(v));
        break;
      case DbType::Time:
        if (!fine) return number(ref, ms ? kStyleTimeMs : kStyleTime, DateSerial(v));
        break;
      case DbType::Integer:
      case DbType::Decimal:
      case DbType::Float: {
        const std::string digits = SheetNumber(v, width);
        if (!digits.empty()) return number(ref, kStyleNumber, digits);
        break;
      }
      default: break;
    }
    const std::string t = ExportText(v, column, notes, width);
    double d = 0;
    // Limited to text columns: a decimal that SheetNumber turned down for its length would
    // otherwise be read as a double here and lose digits. The text "1234,5" is written as 1234.5.
    if (v.Type == DbType::Text && LocaleNumber(t, d)) return number(ref, kStyleNumber, ShortestNumber(d));
    text(ref, 0, t);
  };
  // Grid indexes of the visible columns. Position k in this list is the sheet column, so hidden
  // columns leave no gap: with 0 and 2 visible, grid column 2 lands in B.
  std::vector<std::size_t> cols;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    if (grid.Columns()[c].Visible) cols.push_back(c);
  if (!grid.Bound() || cols.empty() || grid.RowCount() == 0) {
    x += "<row r=\"1\">";
    cell(0, 0, "Info", 1);
    x += "</row><row r=\"2\">";
    cell(1, 0, "Keine Daten vorhanden", 0);
    x += "</row>";
  } else {
    x += "<row r=\"1\">";
    for (std::size_t k = 0; k < cols.size(); ++k) cell(0, k, SheetCaption(grid.Columns()[cols[k]]), 1);
    x += "</row>";
    for (std::size_t r = 0; r < grid.RowCount(); ++r) {
      x += "<row r=\"" + std::to_string(r + 2) + "\">";
      for (std::size_t k = 0; k < cols.size(); ++k) {
        const GridColumn& column = grid.Columns()[cols[k]];
        // Sheet row 0 is the header, so grid row r goes to r + 1, which the reference shows as r +
        // 2. That has to match the r attribute of the row element above.
        value(r + 1, k, grid.Value(r, cols[k]), column.Caption, FloatWidthOf(column.Field));
      }
      x += "</row>";
      if (x.size() >= kPiece) flush();
    }
  }
  // In header and footer &L, &C and &R start the left, centre and right part, &P is the page and
  // &N the page count; the ampersands are escaped for the XML around them.
  x += "</sheetData><headerFooter><oddHeader>&amp;L" + Esc(info.Title) + "&amp;C" + Esc(info.Application) + "&amp;R" +
       Esc(info.Company) + "</oddHeader><oddFooter>&amp;CSeite &amp;P von &amp;N</oddFooter></headerFooter></worksheet>";
  // Writes what is left since the last full piece; it has to come before the entry is closed.
  flush();
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

}  // namespace

// Builds the fixed parts as strings, adds them to the zip, streams the sheet last and renames the
// finished file to its place. The parts refer to each other by path and id, so a renamed or added
// part needs its content type and relationship changed with it.
Status WriteXlsx(const GridData& grid, const std::string& path, const SheetInfo& info, ExportNotes& notes) {
  // The temporary file lies in the target's directory, so the rename stays within one file system;
  // the process id keeps exports of two processes to the same path apart.
  const std::string temp = path + ".part" + std::to_string(::getpid());
  zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return Status::Error(-1, "Datei kann nicht angelegt werden: " + path);
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  const std::string types =
      head +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
  const std::string rels =
      head +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
      "Target=\"docProps/core.xml\"/>"
      "<Relationship Id=\"rId3\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
      "Target=\"docProps/app.xml\"/></Relationships>";
  const std::string core =
      head +
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>" +
      Esc(info.Title) + "</dc:title><dc:creator>" + Esc(info.Application) + "</dc:creator></cp:coreProperties>";
  const std::string app =
      head +
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"><Application>" +
      Esc(info.Application) + "</Application><Company>" + Esc(info.Company) + "</Company></Properties>";
  // The r:id names the relationship rId1 in bookRels below, which leads to the sheet part.
  const std::string book =
      head +
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"" +
      Esc(info.SheetName) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string bookRels =
      head +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/></Relationships>";
  // A cell's s attribute is the position in cellXfs, so the order there must match the kStyle
  // constants: 0 plain, 1 header, 2 number, 3 to 7 dates and times. Custom formats start at 164,
  // as lower ids are reserved for built-in ones; id 2 is the built-in 0.00. The first two fills
  // are reserved as well, which is why the header colour is fill 2. The count attributes have to
  // follow any addition.
  const std::string styles =
      head +
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"5\"><numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"dd\\.mm\\.yyyy\\ hh:mm:ss\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"hh:mm:ss\"/>"
      "<numFmt numFmtId=\"167\" formatCode=\"dd\\.mm\\.yyyy\\ hh:mm:ss.000\"/>"
      "<numFmt numFmtId=\"168\" formatCode=\"hh:mm:ss.000\"/></numFmts>"
      "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
      "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
      HexRgb() +
      "\"/></patternFill></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
      "<cellXfs count=\"8\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fillId=\"2\" applyFill=\"1\"/>"
      "<xf numFmtId=\"2\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/><xf numFmtId=\"166\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"167\" applyNumberFormat=\"1\"/><xf numFmtId=\"168\" applyNumberFormat=\"1\"/>"
      "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>";
  // The chain stops at the first part that fails, so the rows are not gone through for a file that
  // is already lost.
  bool ok = AddMember(zip, "[Content_Types].xml", types) && AddMember(zip, "_rels/.rels", rels) &&
            AddMember(zip, "docProps/core.xml", core) && AddMember(zip, "docProps/app.xml", app) &&
            AddMember(zip, "xl/workbook.xml", book) && AddMember(zip, "xl/_rels/workbook.xml.rels", bookRels) &&
            AddMember(zip, "xl/styles.xml", styles) && AddSheet(zip, grid, info, notes);
  // Runs after a failure too, because it releases the zip handle. On success it writes the central
  // directory, without which the file is no readable zip, so it must come before the rename.
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  // A file already at the path is replaced only once the new one is complete; on failure it stays
  // as it was and the temporary file is removed.
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return Status::Error(-1, "Datei kann nicht geschrieben werden: " + path);
  }
  return Status::Ok();
}

}  // namespace kv
