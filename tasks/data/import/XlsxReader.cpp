#include "tasks/data/import/XlsxReader.h"

#include <libxml/xmlreader.h>
#include <minizip/unzip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <string_view>

#include "foundation/FloatText.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The bounds of a worksheet: a row or a column beyond them is a fault of the file.
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;
// The parts read whole (relations, properties, styles) are small; a larger one is no
// part of a sound workbook.
constexpr std::size_t kMaxWholePart = std::size_t{64} << 20;

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlError*;
#endif

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// One member of the zip container, read whole; false when it is missing, unreadable
// or too large for one of the small parts.
bool ReadMember(unzFile zip, const std::string& name, std::string& out) {
  out.clear();
  if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  char buf[65536];
  int n;
  while (out.size() <= kMaxWholePart && (n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
    out.append(buf, static_cast<std::size_t>(n));
  const bool whole = out.size() <= kMaxWholePart && n == 0;
  // The check sum is known only once the member was read to its end.
  return unzCloseCurrentFile(zip) == UNZ_OK && whole;
}

// A member of the zip container pulled through libxml2's reader a piece at a time:
// its XML never stands whole in memory.
class MemberXml {
 public:
  MemberXml(unzFile zip, std::string name) : zip_(zip), name_(std::move(name)) {}
  ~MemberXml() {
    if (reader_) xmlFreeTextReader(reader_);
    // A member left before its end has no check sum to compare.
    if (open_) (void)unzCloseCurrentFile(zip_);
  }
  MemberXml(const MemberXml&) = delete;
  MemberXml& operator=(const MemberXml&) = delete;

  bool Present() { return unzLocateFile(zip_, name_.c_str(), 0) == UNZ_OK; }
  // Opens the member found by Present.
  [[nodiscard]] Status Open() {
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return Status::Error(-1, name_ + " kann nicht entpackt werden");
    open_ = true;
    // No network and no entities from outside; a document type is refused in Next.
    reader_ = xmlReaderForIO(&MemberXml::Read, nullptr, this, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA);
    if (!reader_) return Status::Error(-1, name_ + " kann nicht gelesen werden");
    xmlTextReaderSetStructuredErrorHandler(reader_, &MemberXml::OnError, this);
    return Status::Ok();
  }
  // Steps to the next node; false at the end of the member or at a fault (Fault tells).
  bool Next() {
    if (!fault_.empty()) return false;
    const int r = xmlTextReaderRead(reader_);
    if (r == 1) {
      // A workbook part never declares a document type; one could expand entities.
      if (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_DOCUMENT_TYPE)
        fault_ = name_ + ": Dokumenttyp-Deklaration (DTD) ist nicht erlaubt";
      return fault_.empty();
    }
    if (r < 0 && fault_.empty()) fault_ = name_ + " ist kein gültiges XML";
    if (r == 0) {
      open_ = false;
      if (unzCloseCurrentFile(zip_) != UNZ_OK && fault_.empty())
        fault_ = name_ + " ist beschädigt (Prüfsumme stimmt nicht)";
    }
    return false;
  }
  const std::string& Fault() const { return fault_; }
  int Type() const { return xmlTextReaderNodeType(reader_); }
  std::string_view Name() const { return View(xmlTextReaderConstLocalName(reader_)); }
  bool Empty() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  std::string_view Value() const { return View(xmlTextReaderConstValue(reader_)); }
  // Calls f(name, value) for every attribute of the current element.
  template <class F>
  void Attributes(F&& f) {
    if (xmlTextReaderMoveToFirstAttribute(reader_) != 1) return;
    do f(Name(), Value());
    while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
    (void)xmlTextReaderMoveToElement(reader_);  // back on the element, which has attributes
  }

 private:
  static int Read(void* self, char* buf, int len) {
    auto* m = static_cast<MemberXml*>(self);
    const int n = unzReadCurrentFile(m->zip_, buf, static_cast<unsigned>(len));
    if (n < 0 && m->fault_.empty()) m->fault_ = m->name_ + " kann nicht entpackt werden";
    return n < 0 ? -1 : n;
  }
  static void OnError(void* self, XmlErrorArg e) {
    auto* m = static_cast<MemberXml*>(self);
    if (!e || e->level < XML_ERR_ERROR || !m->fault_.empty()) return;
    std::string message = e->message ? e->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    m->fault_ = m->name_ + " ist kein gültiges XML (Zeile " + std::to_string(e->line) + ": " + message + ")";
  }

  unzFile zip_;
  std::string name_;
  xmlTextReaderPtr reader_ = nullptr;
  bool open_ = false;
  std::string fault_;
};

// Walks the member's nodes through the handler: Start and End of every element (an
// empty one gives both) and its text. A handler answers false to stop; Walk answers
// whether the member was read to its end.
template <class Handler>
bool Walk(MemberXml& xml, Handler& handler) {
  while (xml.Next()) {
    switch (xml.Type()) {
      case XML_READER_TYPE_ELEMENT: {
        const std::string_view name = xml.Name();
        const bool empty = xml.Empty();
        if (!handler.Start(name, xml) || (empty && !handler.End(name))) return false;
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        if (!handler.End(xml.Name())) return false;
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: handler.Text(xml.Value()); break;
      default: break;
    }
  }
  return xml.Fault().empty();
}

// The text of a string item (a shared string's <si>, a cell's <is>): its <t> texts,
// each with its escapes decoded, rich-text runs joined, phonetic runs (<rPh>) left out.
struct ItemText {
  std::string text;
  std::string run;
  int phonetic = 0;
  bool inText = false;
  void Start(std::string_view name) {
    if (name == "rPh") ++phonetic;
    if (name == "t") {
      inText = true;
      run.clear();
    }
  }
  void End(std::string_view name) {
    if (name == "rPh" && phonetic > 0) --phonetic;
    if (name == "t" && inText) {
      inText = false;
      if (phonetic == 0) text += run.find("_x") == std::string::npos ? run : DecodeSpreadsheetEscapes(run);
    }
  }
  void Text(std::string_view value) {
    if (inText && phonetic == 0) run += value;
  }
};

// The shared strings in one piece of text: a million short strings take their
// characters and an offset each.
class SharedStrings {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  void Clear() {
    text_.clear();
    ends_.clear();
  }
  // The handler that reads them from xl/sharedStrings.xml.
  bool Start(std::string_view name, MemberXml&) {
    if (name == "si") {
      item_ = ItemText();
      inItem_ = true;
    } else if (inItem_) {
      item_.Start(name);
    }
    return true;
  }
  bool End(std::string_view name) {
    if (name == "si" && inItem_) {
      text_ += item_.text;
      ends_.push_back(text_.size());
      inItem_ = false;
    } else if (inItem_) {
      item_.End(name);
    }
    return true;
  }
  void Text(std::string_view value) {
    if (inItem_) item_.Text(value);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
  ItemText item_;
  bool inItem_ = false;
};

// Where a workbook's serial day numbers count from.
enum class DateSystem { From1900, From1904 };

// The styles whose number format shows a date or time (built-in 14 to 22, 45 to 47,
// or a custom format with day, year or hour letters outside quotes).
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

// A serial day number of the workbook in the program's formats: dd.mm.yyyy, with
// hh:nn:ss when it has a time of day, and the milliseconds a spreadsheet keeps when
// there are any, without trailing zeros as the program writes a timestamp's fraction
// (".5" for half a second). A serial below 1 is a time of day alone. The workbook's
// date system says where the days count from: 30.12.1899, or 01.01.1904 in a workbook
// marked date1904 (as spreadsheets on the Mac write them), 1462 days later.
std::string SerialDateText(double serial, DateSystem system) {
  long long days = static_cast<long long>(std::floor(serial));
  long long ms = std::llround((serial - static_cast<double>(days)) * 86400000.0);
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
  const long long secs = ms / 1000;
  std::string fraction;
  if (ms % 1000 != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03lld", ms % 1000);
    fraction = digits;
    while (fraction.back() == '0') fraction.pop_back();
  }
  // Civil date from days since 1970-01-01 (the serial 25569 of the 1900 system).
  const long long from1900 = days + (system == DateSystem::From1904 ? 1462 : 0);
  long long z = from1900 - 25569 + 719468;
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
  } else if (ms == 0) {
    std::snprintf(buf, sizeof buf, "%02lld.%02lld.%04lld", d, m, y);
  } else {
    std::snprintf(buf, sizeof buf, "%02lld.%02lld.%04lld %02lld:%02lld:%02lld", d, m, y, secs / 3600, secs / 60 % 60,
                  secs % 60);
  }
  return buf + fraction;
}

// The whole text as a number; false when it is none.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// A cell reference's column ("AB12" -> 27, 0-based); -1 when it starts with no letter,
// kMaxColumns when it lies beyond the sheet.
long ColumnOf(std::string_view ref) {
  long col = 0;
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
    col = col * 26 + (ref[i] - 'A' + 1);
    if (col > static_cast<long>(kMaxColumns)) return static_cast<long>(kMaxColumns);
  }
  return col - 1;
}

}  // namespace

struct XlsxWorkbook::Parts {
  struct Sheet {
    std::string Name, Member;
  };
  unzFile Zip = nullptr;
  std::string Title, Author, Application;
  std::vector<Sheet> Sheets;
  std::vector<bool> DateStyles;
  DateSystem Dates = DateSystem::From1900;
  SharedStrings Shared;

  Parts() = default;
  ~Parts() {
    if (Zip) unzClose(Zip);
  }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
};

namespace {

// The rows of one sheet, given to the sink as they end.
class SheetRows {
 public:
  SheetRows(const std::vector<bool>& dateStyles, DateSystem dates, const SharedStrings& shared,
            const XlsxWorkbook::RowSink& sink)
      : dateStyles_(dateStyles), dates_(dates), shared_(shared), sink_(sink) {}
  const std::string& Fault() const { return fault_; }

  bool Start(std::string_view name, MemberXml& xml) {
    if (name == "row") return StartRow(xml);
    if (name == "c" && inRow_) {
      ref_.clear();
      type_.clear();
      style_ = 0;
      xml.Attributes([&](std::string_view key, std::string_view value) {
        if (key == "r") ref_ = value;
        if (key == "t") type_ = value;
        if (key == "s" && !ParseWhole(value, style_)) style_ = 0;
      });
      value_.clear();
      inline_ = ItemText();
      inCell_ = true;
    } else if (name == "v") {
      inValue_ = inCell_;
    } else if (name == "is") {
      inInline_ = inCell_;
    } else if (inInline_) {
      inline_.Start(name);
    }
    return true;
  }

  bool End(std::string_view name) {
    if (name == "row" && inRow_) {
      inRow_ = false;
      lastRow_ = row_;
      const bool go = sink_(cells_);
      cells_.clear();
      return go;
    }
    if (name == "c" && inCell_) {
      inCell_ = false;
      return EndCell();
    }
    if (name == "v") inValue_ = false;
    else if (name == "is") inInline_ = false;
    else if (inInline_) inline_.End(name);
    return true;
  }

  void Text(std::string_view value) {
    if (inValue_) value_ += value;
    else if (inInline_) inline_.Text(value);
  }

 private:
  bool StartRow(MemberXml& xml) {
    std::size_t number = 0;
    xml.Attributes([&](std::string_view key, std::string_view value) {
      if (key == "r" && !ParseWhole(value, number)) number = 0;
    });
    // A row without a number, or with one not beyond the last, is the next row.
    if (number <= lastRow_) number = lastRow_ + 1;
    if (number > kMaxRows) {
      fault_ = "Zeile " + std::to_string(number) + " liegt hinter der letzten Zeile einer Tabelle (" +
               std::to_string(kMaxRows) + ")";
      return false;
    }
    // The rows the sheet skips are empty rows.
    for (std::size_t skipped = lastRow_ + 1; skipped < number; ++skipped) {
      lastRow_ = skipped;
      if (!sink_(cells_)) return false;
      cells_.clear();
    }
    row_ = number;
    inRow_ = true;
    return true;
  }

  bool EndCell() {
    const std::string where = "Zelle " + (ref_.empty() ? "in Zeile " + std::to_string(row_) : ref_);
    long col = ref_.empty() ? -1 : ColumnOf(ref_);
    if (col < 0) col = static_cast<long>(cells_.size());
    if (col >= static_cast<long>(kMaxColumns)) {
      fault_ = where + " liegt hinter der letzten Spalte einer Tabelle (" + std::to_string(kMaxColumns) + ")";
      return false;
    }
    std::string text;
    if (type_ == "s") {
      std::size_t i = 0;
      if (!ParseWhole(value_, i) || i >= shared_.size()) {
        fault_ = where + ": der Text Nr. " + value_ + " fehlt in den Texten der Arbeitsmappe (" +
                 std::to_string(shared_.size()) + " Texte)";
        return false;
      }
      text = shared_[i];
    } else if (type_ == "inlineStr") {
      text = std::move(inline_.text);
    } else if (type_ == "b") {
      int flag = 0;
      text = ParseWhole(value_, flag) && flag != 0 ? "TRUE" : "FALSE";
    } else if (type_ == "str") {
      text = DecodeSpreadsheetEscapes(value_);  // a formula's text result, escaped as any text
    } else if (type_ == "e") {
      text = value_;
    } else {
      // A number: a date by its style, else its shortest digits with the decimal comma
      // (a writer may store 87.1 as 87.099999999999994). A text that is no number (an
      // ISO date of type "d") stays as the file has it.
      double number = 0;
      if (!ParseWhole(value_, number))
        text = value_;
      else if (style_ < dateStyles_.size() && dateStyles_[style_])
        text = SerialDateText(number, dates_);
      else
        text = FloatToStrExact(number, Locale().DecimalSeparator);
    }
    const auto at = static_cast<std::size_t>(col);
    if (cells_.size() <= at) cells_.resize(at + 1);
    cells_[at] = std::move(text);
    return true;
  }

  const std::vector<bool>& dateStyles_;
  const DateSystem dates_;
  const SharedStrings& shared_;
  const XlsxWorkbook::RowSink& sink_;
  std::vector<std::string> cells_;
  std::size_t lastRow_ = 0, row_ = 0;
  bool inRow_ = false, inCell_ = false, inValue_ = false, inInline_ = false;
  std::string ref_, type_, value_;
  std::size_t style_ = 0;
  ItemText inline_;
  std::string fault_;
};

}  // namespace

XlsxWorkbook::XlsxWorkbook() : parts_(std::make_unique<Parts>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;

const std::string& XlsxWorkbook::Title() const { return parts_->Title; }
const std::string& XlsxWorkbook::Author() const { return parts_->Author; }
const std::string& XlsxWorkbook::Application() const { return parts_->Application; }
std::size_t XlsxWorkbook::SheetCount() const { return parts_->Sheets.size(); }
const std::string& XlsxWorkbook::SheetName(std::size_t sheet) const { return parts_->Sheets.at(sheet).Name; }

Status XlsxWorkbook::Open(const std::string& path) {
  parts_ = std::make_unique<Parts>();
  Parts& p = *parts_;
  xmlInitParser();
  p.Zip = unzOpen64(path.c_str());
  if (!p.Zip) return Status::Error(-1, "keine XLSX-Datei: " + path);
  std::string xml;
  pugi::xml_document doc;

  if (ReadMember(p.Zip, "xl/styles.xml", xml) && doc.load_buffer(xml.data(), xml.size()))
    p.DateStyles = DateStyles(doc);
  if (ReadMember(p.Zip, "docProps/core.xml", xml) && doc.load_buffer(xml.data(), xml.size())) {
    pugi::xml_node core = doc.first_child();
    p.Title = core.child("dc:title").text().get();
    p.Author = core.child("dc:creator").text().get();
  }
  if (ReadMember(p.Zip, "docProps/app.xml", xml) && doc.load_buffer(xml.data(), xml.size()))
    p.Application = doc.first_child().child("Application").text().get();

  // The sheets in workbook order, found through the workbook's relations.
  std::map<std::string, std::string> targets;
  if (ReadMember(p.Zip, "xl/_rels/workbook.xml.rels", xml) && doc.load_buffer(xml.data(), xml.size()))
    for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
      std::string t = r.attribute("Target").as_string();
      if (!t.empty() && t[0] == '/') t = t.substr(1);
      else t = "xl/" + t;
      targets[r.attribute("Id").as_string()] = t;
    }
  if (!ReadMember(p.Zip, "xl/workbook.xml", xml) || !doc.load_buffer(xml.data(), xml.size()))
    return Status::Error(-1, "Arbeitsmappe nicht lesbar: " + path);
  if (doc.child("workbook").child("workbookPr").attribute("date1904").as_bool()) p.Dates = DateSystem::From1904;
  for (pugi::xml_node s : doc.child("workbook").child("sheets").children("sheet"))
    p.Sheets.push_back({s.attribute("name").as_string(), targets[s.attribute("r:id").as_string()]});

  // The shared strings may be as large as the sheet: pulled, not parsed whole.
  MemberXml strings(p.Zip, "xl/sharedStrings.xml");
  if (strings.Present()) {
    if (Status st = strings.Open(); !st.ok()) return st;
    if (!Walk(strings, p.Shared)) return Status::Error(-1, strings.Fault());
  }
  return Status::Ok();
}

Status XlsxWorkbook::ReadRows(std::size_t sheet, const RowSink& sink) {
  const Parts& p = *parts_;
  if (sheet >= p.Sheets.size()) return Status::Error(-1, "Die Arbeitsmappe hat keine Tabelle " + std::to_string(sheet + 1));
  const std::string where = "Tabelle \"" + p.Sheets[sheet].Name + "\": ";
  MemberXml xml(p.Zip, p.Sheets[sheet].Member);
  if (!xml.Present()) return Status::Error(-1, where + p.Sheets[sheet].Member + " fehlt in der Arbeitsmappe");
  if (Status st = xml.Open(); !st.ok()) return Status::Error(-1, where + st.text);
  SheetRows rows(p.DateStyles, p.Dates, p.Shared, sink);
  if (Walk(xml, rows)) return Status::Ok();
  if (!rows.Fault().empty()) return Status::Error(-1, where + rows.Fault());
  if (!xml.Fault().empty()) return Status::Error(-1, where + xml.Fault());
  return Status::Ok();  // the sink stopped the reading
}

std::string DecodeSpreadsheetEscapes(std::string_view text) {
  // The code unit of an escape "_xHHHH_" at i, or -1 when there is none.
  auto unitAt = [&](std::size_t i) -> long {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
    unsigned v = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, v, 16);
    return ec == std::errc() && ptr == text.data() + i + 6 ? static_cast<long>(v) : -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const long unit = text[i] == '_' ? unitAt(i) : -1;
    if (unit < 0) {
      out.push_back(text[i++]);
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = unitAt(i + 7);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                            (static_cast<std::uint32_t>(low) - 0xDC00));
        i += 14;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.append(text.substr(i, 7));  // no character of its own
    } else {
      AppendUtf8(out, static_cast<std::uint32_t>(unit));
    }
    i += 7;
  }
  return out;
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
