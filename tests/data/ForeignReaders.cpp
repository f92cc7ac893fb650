/*
 * Runs a short Python script over an export file and turns what it prints back into typed cells.
 * ReadWith joins the shared prelude with the script for the format, writes it into the folder,
 * starts it through the shell and parses the output, with FromHex restoring the values.
 * Hexadecimal keeps each printed cell at four words, so blanks and line breaks in a value cannot
 * disturb the stream extraction. FirstUnits stands apart and only cuts a text.
 */
#include "ForeignReaders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "DataOpsTestEnv.h"
#include "platform/Text.h"

namespace kv::test {

namespace {

// Prints every cell as "row col kind h<hex>": the kind letter (t text, b bytes, n
// number, d date or time, 0 none) and the value's UTF-8 or its bytes in hexadecimal,
// never an empty word.
const char* const kPrelude = R"(import sys, binascii, re, pathlib
def out(r, c, v):
    if v is None: k, s = '0', b'<None>'
    elif isinstance(v, bytes): k, s = 'b', v
    elif isinstance(v, bool): k, s = 't', str(v).encode()
    elif isinstance(v, float): k, s = 'n', repr(v).encode()
    elif isinstance(v, int): k, s = 'n', str(v).encode()
    elif hasattr(v, 'isoformat'): k, s = 'd', v.isoformat().encode()
    else: k, s = 't', v.encode('utf-8')
    print(r, c, k, 'h' + binascii.hexlify(s).decode())
path = sys.argv[1]
delimiter = sys.argv[2]
raw = pathlib.Path(path).read_bytes()
def text_of(raw):
    # Strictly in the declared encoding: UTF-8 after a byte-order mark, else Windows-1252.
    return raw[3:].decode('utf-8') if raw.startswith(b'\xef\xbb\xbf') else raw.decode('cp1252')
)";

// With newline='' the line ends reach the csv module untranslated, so a CR LF inside a quoted
// field comes back as the file holds it.
const char* const kCsvReader = R"(import csv, io
for r, row in enumerate(csv.reader(io.StringIO(text_of(raw), newline=''), delimiter=delimiter)):
    for c, v in enumerate(row): out(r, c, v)
)";

// ElementTree gives None as the text of an empty element; the or '' makes it an empty text, so it
// is not reported as no value.
const char* const kXmlReader = R"(import xml.etree.ElementTree as E, base64
for r, z in enumerate(E.parse(path).getroot().iter('Zeile'), start=1):
    for c, f in enumerate(z.iter('Feld')):
        v = f.text or ''
        if f.get('kodierung') == 'base64': v = base64.b64decode(v)
        out(r, c, v)
)";

// The row number starts at -1 so that the first tr makes it 0. Text may arrive in several pieces
// and is appended; while cell is None, text between the cells is dropped.
const char* const kHtmlReader = R"(from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(s):
        super().__init__(convert_charrefs=True); s.r = -1; s.c = 0; s.cell = None
    def handle_starttag(s, tag, attrs):
        if tag == 'tr': s.r += 1; s.c = 0
        if tag in ('td', 'th'): s.cell = ''
    def handle_endtag(s, tag):
        if tag in ('td', 'th'): out(s.r, s.c, s.cell); s.c += 1; s.cell = None
    def handle_data(s, d):
        if s.cell is not None: s.cell += d
p = P(); p.feed(raw.decode('utf-8')); p.close()
)";

// openpyxl gives the spreadsheet escapes _xHHHH_ as they stand; a reader of the format
// turns them back into their characters.
const char* const kXlsxReader = R"(import openpyxl
ws = openpyxl.load_workbook(path).active
for r, row in enumerate(ws.iter_rows(values_only=True)):
    for c, v in enumerate(row):
        if isinstance(v, str): v = re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v)
        out(r, c, v)
)";

// xlrd gives numbers and dates alike as floats, so a 12 comes back as kind n with "12.0"; an empty
// cell is an empty text, not None.
const char* const kXlsReader = R"(import xlrd
s = xlrd.open_workbook(path).sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        out(r, c, s.cell(r, c).value)
)";

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  (void)ReadFileBytes(path, bytes);  // a missing output reads empty and fails the comparison
  return bytes;
}

}  // namespace

std::string FirstUnits(const std::string& text, std::size_t units) {
  std::size_t at = 0, used = 0;
  while (at < text.size()) {
    std::uint32_t cp = 0;
    const std::size_t n = Utf8DecodeAt(text, at, cp);
    const std::size_t need = cp >= 0x10000 ? 2 : 1;
    // A pair that no longer fits is left out whole: of "a" and U+1F600, two units keep only "a",
    // three keep both. A length of 0 must end the loop too, because at would no longer move.
    if (n == 0 || used + need > units) break;
    used += need, at += n;
  }
  return text.substr(0, at);
}

ReadCells ReadWith(Reader reader, const std::string& file, const std::string& folder, char delimiter) {
  const char* script = reader == Reader::Csv    ? kCsvReader
                       : reader == Reader::Xml  ? kXmlReader
                       : reader == Reader::Html ? kHtmlReader
                       : reader == Reader::Xlsx ? kXlsxReader
                                                : kXlsReader;
  WriteText(folder + "/reader.py", std::string(kPrelude) + script);
  // The single quotes keep a ';' delimiter from ending the shell command, so neither path may
  // contain a single quote. -W error turns a Python warning into an exception and thus into a
  // non-zero exit.
  const std::string cmd = "/usr/bin/python3 -W error '" + folder + "/reader.py' '" + file + "' '" +
                          std::string(1, delimiter) + "' > '" + folder +
                          "/reader.out' 2> '" + folder + "/reader.err'";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << file << "\n" << ReadAll(folder + "/reader.err").substr(0, 2000);
  ReadCells cells;
  std::istringstream in(ReadAll(folder + "/reader.out"));
  int r = 0, c = 0;
  std::string kind, hex;
  while (in >> r >> c >> kind >> hex) {
    ReadCell cell;
    // An empty value arrives as "h" alone and becomes an empty text here.
    cell.value = FromHex(hex.substr(1));
    cell.kind = kind == "t"   ? ReadCell::Kind::Text
                : kind == "b" ? ReadCell::Kind::Bytes
                : kind == "n" ? ReadCell::Kind::Number
                : kind == "d" ? ReadCell::Kind::DateTime
                              : ReadCell::Kind::None;
    cells[{r, c}] = cell;
  }
  return cells;
}

}  // namespace kv::test
