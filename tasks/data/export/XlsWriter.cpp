// The XLS file of the export: a BIFF8 workbook stream of our own in the compound
// document container of libgsf. One sheet, a header row in the header colour, text
// cells and number cells with two decimals.
#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "platform/Text.h"
#include "tasks/data/export/ExportWriters.h"

namespace kv {

namespace {

constexpr std::size_t kMaxRows = 65536;
constexpr std::size_t kMaxColumns = 256;
constexpr std::uint16_t kXfCell = 15, kXfHeader = 16, kXfNumber = 17;
// How the SQL log names a text the cell record could not hold whole.
constexpr const char* kCutForm = "auf 4.000 Zeichen gekürzt";

class Bytes {
 public:
  void U8(unsigned v) { s_ += static_cast<char>(v & 0xFF); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Raw(const std::string& b) { s_ += b; }
  void Patch32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) s_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// UTF-16LE code units of a UTF-8 text.
std::string Utf16(const std::string& text, std::size_t& units) {
  std::string out;
  units = 0;
  auto unit = [&](std::uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
    ++units;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    std::size_t n = Utf8DecodeAt(text, i, cp);
    if (n == 0) {
      cp = static_cast<unsigned char>(text[i]);
      n = 1;
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// A string with a 16-bit count (cells, header, footer), at most limit code units (never
// half a surrogate pair); true when it had to be cut.
bool LongString(Bytes& b, const std::string& text, std::size_t limit = 8000) {
  std::size_t units = 0;
  std::string u = Utf16(text, units);
  const bool cut = units > limit;
  if (cut) {
    units = limit;
    const unsigned last = static_cast<unsigned char>(u[limit * 2 - 1]);
    if (last >= 0xD8 && last <= 0xDB) --units;  // a high surrogate without its partner
    u.resize(units * 2);
  }
  b.U16(static_cast<unsigned>(units));
  b.U8(1);
  b.Raw(u);
  return cut;
}

void ShortString(Bytes& b, const std::string& text) {
  std::size_t units = 0;
  std::string u = Utf16(text, units);
  if (units > 255) {
    u.resize(510);
    units = 255;
  }
  b.U8(static_cast<unsigned>(units));
  b.U8(1);
  b.Raw(u);
}

class Stream {
 public:
  void Record(unsigned type, const Bytes& body) {
    out_.U16(type);
    out_.U16(static_cast<unsigned>(body.size()));
    out_.Raw(body.str());
  }
  std::size_t size() const { return out_.size(); }
  const std::string& str() const { return out_.str(); }
  void Patch32(std::size_t at, std::uint32_t v) { out_.Patch32(at, v); }

 private:
  Bytes out_;
};

void Bof(Stream& s, unsigned type) {
  Bytes b;
  b.U16(0x0600);
  b.U16(type);
  b.U16(0x0DBB);
  b.U16(0x07CC);
  b.U32(0);
  b.U32(0x00000006);
  s.Record(0x0809, b);
}

void Xf(Stream& s, unsigned font, unsigned format, bool style, bool filled) {
  Bytes b;
  b.U16(font);
  b.U16(format);
  b.U16(style ? 0xFFF5 : 0x0001);
  b.U8(0x20);
  b.U8(0);
  b.U8(0);
  b.U8(style ? 0 : 0xFC);
  b.U32(0);
  b.U32(filled ? (1u << 26) : 0);
  b.U16(filled ? (8 | (0x41 << 7)) : (0x40 | (0x41 << 7)));
  s.Record(0x00E0, b);
}

void Globals(Stream& s, const SheetInfo& info, std::size_t& boundSheetOffset) {
  Bof(s, 0x0005);
  Bytes cp;
  cp.U16(1200);
  s.Record(0x0042, cp);
  Bytes win;
  for (unsigned v : {0u, 0u, 0x3000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 0x0258u}) win.U16(v);
  s.Record(0x003D, win);
  for (int i = 0; i < 4; ++i) {
    Bytes f;
    f.U16(200);
    f.U16(0);
    f.U16(0x7FFF);
    f.U16(400);
    f.U16(0);
    f.U8(0);
    f.U8(0);
    f.U8(0);
    f.U8(0);
    ShortString(f, "Arial");
    s.Record(0x0031, f);
  }
  for (int i = 0; i < 15; ++i) Xf(s, 0, 0, true, false);
  Xf(s, 0, 0, false, false);  // 15: cells
  Xf(s, 0, 0, false, true);   // 16: the header
  Xf(s, 0, 2, false, false);  // 17: numbers, format "0.00"
  Bytes style;
  style.U16(0x8000);
  style.U8(0);
  style.U8(0xFF);
  s.Record(0x0293, style);
  // Palette slot 8 holds the header colour.
  Bytes pal;
  pal.U16(56);
  for (int i = 0; i < 56; ++i) {
    if (i == 0) {
      pal.U8(kHeaderRgb[0]);
      pal.U8(kHeaderRgb[1]);
      pal.U8(kHeaderRgb[2]);
    } else {
      pal.U8(0xFF);
      pal.U8(0xFF);
      pal.U8(0xFF);
    }
    pal.U8(0);
  }
  s.Record(0x0092, pal);
  Bytes sheet;
  sheet.U32(0);  // the sheet's position, filled in below
  sheet.U8(0);
  sheet.U8(0);
  ShortString(sheet, info.SheetName);
  boundSheetOffset = s.size() + 4;
  s.Record(0x0085, sheet);
  s.Record(0x000A, Bytes());
}

// The characters one cell record holds (a record is at most 8,224 bytes).
constexpr std::size_t kCellUnits = 4000;

// A text cell; true when the text had to be cut to kCellUnits.
bool Label(Stream& s, std::size_t row, std::size_t col, std::uint16_t xf, const std::string& text) {
  Bytes b;
  b.U16(static_cast<unsigned>(row));
  b.U16(static_cast<unsigned>(col));
  b.U16(xf);
  const bool cut = LongString(b, text, kCellUnits);
  s.Record(0x0204, b);
  return cut;
}

void Number(Stream& s, std::size_t row, std::size_t col, double v) {
  Bytes b;
  b.U16(static_cast<unsigned>(row));
  b.U16(static_cast<unsigned>(col));
  b.U16(kXfNumber);
  b.F64(v);
  s.Record(0x0203, b);
}

std::once_flag gsfInit;

// A text property; the meta data takes over the name and the value.
void PutText(GsfDocMetaData* meta, const char* name, const std::string& text) {
  GValue* value = g_new0(GValue, 1);
  g_value_init(value, G_TYPE_STRING);
  g_value_set_string(value, text.c_str());
  gsf_doc_meta_data_insert(meta, g_strdup(name), value);
}

// The document's title, application and company in the two property streams.
bool WriteProperties(GsfOutfile* ole, const SheetInfo& info) {
  GsfDocMetaData* meta = gsf_doc_meta_data_new();
  PutText(meta, GSF_META_NAME_TITLE, info.Title);
  PutText(meta, GSF_META_NAME_GENERATOR, info.Application);
  PutText(meta, GSF_META_NAME_COMPANY, info.Company);
  bool ok = true;
  for (const bool document : {false, true}) {
    GsfOutput* out =
        gsf_outfile_new_child(ole, document ? "\005DocumentSummaryInformation" : "\005SummaryInformation", FALSE);
    ok = gsf_doc_meta_data_write_to_msole(meta, out, document ? TRUE : FALSE) && ok;
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
  }
  g_object_unref(meta);
  return ok;
}

}  // namespace

Status WriteXls(const GridData& grid, const std::string& path, const SheetInfo& info, ExportNotes& notes) {
  std::vector<std::size_t> cols;
  for (std::size_t c = 0; c < grid.Columns().size(); ++c)
    if (grid.Columns()[c].Visible) cols.push_back(c);
  if (cols.size() > kMaxColumns) return Status::Error(-1, "XLS erlaubt höchstens 256 Spalten");
  if (grid.RowCount() + 1 > kMaxRows) return Status::Error(-1, "XLS erlaubt höchstens 65.536 Zeilen");

  Stream s;
  std::size_t boundSheet = 0;
  Globals(s, info, boundSheet);
  const std::size_t sheetStart = s.size();
  s.Patch32(boundSheet, static_cast<std::uint32_t>(sheetStart));
  Bof(s, 0x0010);
  const bool empty = !grid.Bound() || cols.empty() || grid.RowCount() == 0;
  Bytes dim;
  dim.U32(0);
  dim.U32(static_cast<std::uint32_t>(empty ? 2 : grid.RowCount() + 1));
  dim.U16(0);
  dim.U16(static_cast<unsigned>(empty ? 1 : cols.size()));
  dim.U16(0);
  s.Record(0x0200, dim);
  Bytes header, footer;
  // The title is cut to 25 characters already; the page texts fit.
  (void)LongString(header, "&L" + info.Title + "&C" + info.Application + "&R" + info.Company, 255);
  (void)LongString(footer, "&CSeite &P von &N", 255);
  s.Record(0x0014, header);
  s.Record(0x0015, footer);
  Bytes win2;
  win2.U16(0x06B6);
  win2.U16(0);
  win2.U16(0);
  win2.U32(0x40);
  win2.U16(0);
  win2.U16(0);
  win2.U32(0);
  s.Record(0x023E, win2);
  if (empty) {
    (void)Label(s, 0, 0, kXfHeader, "Info");  // short fixed texts
    (void)Label(s, 1, 0, kXfCell, "Keine Daten vorhanden");
  } else {
    for (std::size_t k = 0; k < cols.size(); ++k)
      if (Label(s, 0, k, kXfHeader, SheetCaption(grid.Columns()[cols[k]])))
        notes.Add(grid.Columns()[cols[k]].Caption, kCutForm);
    for (std::size_t r = 0; r < grid.RowCount(); ++r)
      for (std::size_t k = 0; k < cols.size(); ++k) {
        // Numbers a cell holds exactly and texts that read as numbers of the locale
        // are number cells, everything else (a number a cell would round too) a label.
        const GridColumn& column = grid.Columns()[cols[k]];
        const DbValue& value = grid.Value(r, cols[k]);
        const FloatWidth width = FloatWidthOf(column.Field);
        const std::string digits = SheetNumber(value, width);
        const std::string text = digits.empty() ? ExportText(value, column.Caption, notes, width) : std::string();
        double v = 0;
        if (!digits.empty()) Number(s, r + 1, k, std::strtod(digits.c_str(), nullptr));
        else if (value.Type == DbType::Text && LocaleNumber(text, v)) Number(s, r + 1, k, v);
        else if (Label(s, r + 1, k, kXfCell, text)) notes.Add(column.Caption, kCutForm);
      }
  }
  s.Record(0x000A, Bytes());

  std::call_once(gsfInit, [] { gsf_init(); });
  const std::string temp = path + ".part" + std::to_string(::getpid());
  GError* err = nullptr;
  GsfOutput* file = gsf_output_stdio_new(temp.c_str(), &err);
  if (!file) {
    std::string why = err ? err->message : "";
    if (err) g_error_free(err);
    return Status::Error(-1, "Datei kann nicht angelegt werden: " + path + " " + why);
  }
  GsfOutfile* ole = gsf_outfile_msole_new(file);
  GsfOutput* book = gsf_outfile_new_child(ole, "Workbook", FALSE);
  bool ok = gsf_output_write(book, s.size(), reinterpret_cast<const guint8*>(s.str().data()));
  ok = gsf_output_close(book) && ok;
  g_object_unref(book);
  ok = WriteProperties(ole, info) && ok;
  ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
  g_object_unref(ole);
  g_object_unref(file);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return Status::Error(-1, "Datei kann nicht geschrieben werden: " + path);
  }
  return Status::Ok();
}

}  // namespace kv
