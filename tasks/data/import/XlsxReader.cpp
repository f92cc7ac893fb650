#include "tasks/data/import/XlsxReader.h"

#include <minizip/unzip.h>

#include <map>
#include <pugixml.hpp>

namespace kv {

namespace {

// One member of the zip container; false when it is missing.
bool ReadMember(unzFile zip, const std::string& name, std::string& out) {
  out.clear();
  if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  char buf[65536];
  int n;
  while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  unzCloseCurrentFile(zip);
  return n == 0;
}

// "AB12" -> column index 27 (0-based).
int ColumnOf(const char* ref) {
  int col = 0;
  for (; *ref >= 'A' && *ref <= 'Z'; ++ref) col = col * 26 + (*ref - 'A' + 1);
  return col - 1;
}

// The text of a string item: its <t> children, rich-text runs joined.
std::string ItemText(const pugi::xml_node& si) {
  std::string text;
  for (pugi::xml_node n : si.children()) {
    const std::string name = n.name();
    if (name == "t") text += n.text().get();
    if (name == "r") text += n.child("t").text().get();
  }
  return text;
}

class ZipCloser {
 public:
  explicit ZipCloser(unzFile z) : z_(z) {}
  ~ZipCloser() {
    if (z_) unzClose(z_);
  }
  ZipCloser(const ZipCloser&) = delete;
  ZipCloser& operator=(const ZipCloser&) = delete;

 private:
  unzFile z_;
};

}  // namespace

Status ReadXlsx(const std::string& path, XlsxBook& book) {
  book = {};
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return Status::Error(-1, "keine XLSX-Datei: " + path);
  ZipCloser closer(zip);
  std::string xml;
  pugi::xml_document doc;

  std::vector<std::string> shared;
  if (ReadMember(zip, "xl/sharedStrings.xml", xml) && doc.load_buffer(xml.data(), xml.size()))
    for (pugi::xml_node si : doc.child("sst").children("si")) shared.push_back(ItemText(si));

  if (ReadMember(zip, "docProps/core.xml", xml) && doc.load_buffer(xml.data(), xml.size())) {
    pugi::xml_node core = doc.first_child();
    book.Title = core.child("dc:title").text().get();
    book.Author = core.child("dc:creator").text().get();
  }
  if (ReadMember(zip, "docProps/app.xml", xml) && doc.load_buffer(xml.data(), xml.size()))
    book.Application = doc.first_child().child("Application").text().get();

  // The sheets in workbook order, found through the workbook's relations.
  std::map<std::string, std::string> targets;
  if (ReadMember(zip, "xl/_rels/workbook.xml.rels", xml) && doc.load_buffer(xml.data(), xml.size()))
    for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
      std::string t = r.attribute("Target").as_string();
      if (!t.empty() && t[0] == '/') t = t.substr(1);
      else t = "xl/" + t;
      targets[r.attribute("Id").as_string()] = t;
    }
  if (!ReadMember(zip, "xl/workbook.xml", xml) || !doc.load_buffer(xml.data(), xml.size()))
    return Status::Error(-1, "Arbeitsmappe nicht lesbar: " + path);
  std::vector<std::pair<std::string, std::string>> sheets;
  for (pugi::xml_node s : doc.child("workbook").child("sheets").children("sheet"))
    sheets.emplace_back(s.attribute("name").as_string(), targets[s.attribute("r:id").as_string()]);

  for (const auto& [name, member] : sheets) {
    XlsxSheet sheet;
    sheet.Name = name;
    if (!ReadMember(zip, member, xml) || !doc.load_buffer(xml.data(), xml.size()))
      return Status::Error(-1, "Tabelle " + name + " nicht lesbar");
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
      std::size_t index = row.attribute("r").as_uint(static_cast<unsigned>(sheet.Rows.size() + 1));
      if (index < sheet.Rows.size() + 1) index = sheet.Rows.size() + 1;
      sheet.Rows.resize(index);
      std::vector<std::string>& cells = sheet.Rows.back();
      for (pugi::xml_node c : row.children("c")) {
        const char* ref = c.attribute("r").as_string();
        int col = *ref ? ColumnOf(ref) : static_cast<int>(cells.size());
        if (col < 0) col = static_cast<int>(cells.size());
        const std::string type = c.attribute("t").as_string();
        std::string text;
        if (type == "s") {
          const std::size_t i = c.child("v").text().as_uint();
          if (i < shared.size()) text = shared[i];
        } else if (type == "inlineStr") {
          text = ItemText(c.child("is"));
        } else if (type == "b") {
          text = c.child("v").text().as_int() ? "TRUE" : "FALSE";
        } else {
          text = c.child("v").text().get();
        }
        if (cells.size() <= static_cast<std::size_t>(col)) cells.resize(static_cast<std::size_t>(col) + 1);
        cells[static_cast<std::size_t>(col)] = text;
      }
    }
    book.Sheets.push_back(std::move(sheet));
  }
  return Status::Ok();
}

std::string CsvLine(const std::vector<std::string>& values, char separator) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += separator;
    const std::string& v = values[i];
    if (v.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos) {
      line += v;
      continue;
    }
    line += '"';
    for (char c : v) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace kv
