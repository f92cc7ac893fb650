// The XLSX file of the export: the Office Open XML parts written into a zip container.
#include <minizip/zip.h>

#include <cstdio>
#include <unistd.h>

#include "foundation/DateUtils.h"
#include "tasks/data/export/ExportWriters.h"

namespace kv {

namespace {

std::string Esc(const std::string& s) { return XmlEscape(s); }

std::string ColumnName(std::size_t c) {
  std::string name;
  for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

bool AddMember(zipFile zip, const char* name, const std::string& data) {
  zip_fileinfo info{};
  if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) !=
      ZIP_OK)
    return false;
  const bool ok = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

std::string HexRgb() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", kHeaderRgb[0], kHeaderRgb[1], kHeaderRgb[2]);
  return buf;
}

std::string SheetXml(const GridData& grid, const SheetInfo& info) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  auto cell = [&](std::size_t row, std::size_t col, const std::string& text, int style, bool asNumber) {
    const std::string ref = ColumnName(col) + std::to_string(row + 1);
    double v = 0;
    if (asNumber && LocaleNumber(text, v)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v);
      x += "<c r=\"" + ref + "\" s=\"2\"><v>" + buf + "</v></c>";
      return;
    }
    x += "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
         Esc(text) + "</t></is></c>";
  };
  std::vector<std::size_t> cols;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    if (grid.Columns()[c].Visible) cols.push_back(c);
  if (!grid.Bound() || cols.empty() || grid.RowCount() == 0) {
    x += "<row r=\"1\">";
    cell(0, 0, "Info", 1, false);
    x += "</row><row r=\"2\">";
    cell(1, 0, "Keine Daten vorhanden", 0, false);
    x += "</row>";
  } else {
    x += "<row r=\"1\">";
    for (std::size_t k = 0; k < cols.size(); ++k) cell(0, k, SheetCaption(grid.Columns()[cols[k]]), 1, false);
    x += "</row>";
    for (std::size_t r = 0; r < grid.RowCount(); ++r) {
      x += "<row r=\"" + std::to_string(r + 2) + "\">";
      for (std::size_t k = 0; k < cols.size(); ++k) cell(r + 1, k, grid.Text(r, cols[k]), 0, true);
      x += "</row>";
    }
  }
  x += "</sheetData><headerFooter><oddHeader>&amp;L" + Esc(info.Title) + "&amp;C" + Esc(info.Application) + "&amp;R" +
       Esc(info.Company) + "</oddHeader><oddFooter>&amp;CSeite &amp;P von &amp;N</oddFooter></headerFooter></worksheet>";
  return x;
}

}  // namespace

Status WriteXlsx(const GridData& grid, const std::string& path, const SheetInfo& info) {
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
  const std::string styles =
      head +
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
      "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
      HexRgb() +
      "\"/></patternFill></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fillId=\"2\" applyFill=\"1\"/>"
      "<xf numFmtId=\"2\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  bool ok = AddMember(zip, "[Content_Types].xml", types) && AddMember(zip, "_rels/.rels", rels) &&
            AddMember(zip, "docProps/core.xml", core) && AddMember(zip, "docProps/app.xml", app) &&
            AddMember(zip, "xl/workbook.xml", book) && AddMember(zip, "xl/_rels/workbook.xml.rels", bookRels) &&
            AddMember(zip, "xl/styles.xml", styles) && AddMember(zip, "xl/worksheets/sheet1.xml", SheetXml(grid, info));
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return Status::Error(-1, "Datei kann nicht geschrieben werden: " + path);
  }
  return Status::Ok();
}

}  // namespace kv
