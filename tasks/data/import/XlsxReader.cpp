#include "tasks/data/import/XlsxReader.h"

#include <minizip/unzip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The styles whose number format shows a date or time (built-in 14 to 22, 45 to 47,
// or a custom format with day, month or year letters outside quotes).
std::vector<bool> DateStyles(const pugi::xml_document& styles) {
  std::map<unsigned, bool> custom;
  pugi::xml_node sheet = styles.child("styleSheet");
  for (pugi::xml_node f : sheet.child("numFmts").children("numFmt")) {
    const std::string code = f.attribute("formatCode").as_string();
    bool date = false, quoted = false;
    for (char c : code) {
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == 'd' || c == 'D' || c == 'y' || c == 'Y' || c == 'h' || c == 'H')) date = true;
    }
    custom[f.attribute("numFmtId").as_uint()] = date;
  }
  std::vector<bool> out;
  for (pugi::xml_node xf : sheet.child("cellXfs").children("xf")) {
    const unsigned id = xf.attribute("numFmtId").as_uint();
    const auto it = custom.find(id);
    out.push_back(it != custom.end() ? it->second : (id >= 14 && id <= 22) || (id >= 45 && id <= 47));
  }
  return out;
}

// A serial day number of the workbook (days since 30.12.1899) in the program's
// formats: dd.mm.yyyy, with hh:nn:ss when it has a time of day.
std::string SerialDateText(double serial) {
  long long days = static_cast<long long>(std::floor(serial));
  long long secs = std::llround((serial - static_cast<double>(days)) * 86400.0);
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  // Civil date from days since 1970-01-01 (the serial 25569).
  long long z = days - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[160];
  if (days == 0 && serial < 1) {
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
  } else if (secs == 0) {
    std::snprintf(buf, sizeof buf, "%02lld.%02lld.%04lld", d, m, y);
  } else {
    std::snprintf(buf, sizeof buf, "%02lld.%02lld.%04lld %02lld:%02lld:%02lld", d, m, y, secs / 3600, secs / 60 % 60,
                  secs % 60);
  }
  return buf;
}

// A stored number in the program's form: the decimal comma.
std::string NumberText(const std::string& stored) {
  std::string t = stored;
  if (t.find_first_of("eE") != std::string::npos) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", std::strtod(t.c_str(), nullptr));
    t = buf;
  }
  for (char& c : t)
    if (c == '.') c = ',';
  return t;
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

  std::vector<bool> dateStyles;
  if (ReadMember(zip, "xl/styles.xml", xml) && doc.load_buffer(xml.data(), xml.size())) dateStyles = DateStyles(doc);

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
        } else if (type == "str" || type == "e") {
          text = c.child("v").text().get();
        } else if (c.child("v")) {
          // A number: a date by its style, else with the decimal comma.
          const unsigned style = c.attribute("s").as_uint();
          const std::string stored = c.child("v").text().get();
          text = style < dateStyles.size() && dateStyles[style] ? SerialDateText(std::strtod(stored.c_str(), nullptr))
                                                                : NumberText(stored);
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
