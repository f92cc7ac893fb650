// The import of files into the import buffer: separators, quotes, headings as field
// names, widths, the XLSX conversion (workbook written by openpyxl), the BLOB import
// into embedded Firebird, emptying, the parameter list and "Script lesen".
#include "DataOpsTestEnv.h"
#include "platform/Text.h"
#include "tasks/data/import/XlsxReader.h"

namespace kv::test {
namespace {

// The number in separatorBox completes the option name optSqlImpTyp. rows holds what the buffer
// must contain, and wider is the text expected behind "Warnung: ".
struct CsvCase {
  const char* name;
  int separatorBox;  // 0 none, 1 tab, 2 comma, 3 semicolon, 4 blank
  const char* content;
  std::vector<std::vector<std::string>> rows;
  // The warning about lines wider than the first one; none when empty.
  std::string wider = {};
};

class CsvImport : public DataOpsFb, public ::testing::WithParamInterface<CsvCase> {};

TEST_P(CsvImport, SplitsTheLinesIntoTheBuffer) {
  const CsvCase& c = GetParam();
  // 0 leaves the boxes unchecked, and the import then falls back to the pipe and says so in the
  // memo.
  if (c.separatorBox) app_.Session.Opt("optSqlImpTyp" + std::to_string(c.separatorBox)).SetChecked(true);
  ImportText("in.csv", c.content);
  // An ASSERT, because the loop below reads cells by row number and needs the rows to be there.
  ASSERT_EQ(Cds().AllRows().size(), c.rows.size()) << MemoDump(Sql());
  // Compares as many cells per row as the case lists.
  for (std::size_t r = 0; r < c.rows.size(); ++r)
    for (std::size_t k = 0; k < c.rows[r].size(); ++k) EXPECT_EQ(Cell(r, k), c.rows[r][k]) << r << "/" << k;
  // After the import the grid shows the import buffer and not a query's result.
  EXPECT_EQ(tasks_->Grid().Bound, ResultGrid::Source::Import);
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : " + std::to_string(c.rows.size()) + " Zeilen importiert")) << MemoDump(Sql());
  if (!c.separatorBox) {
    EXPECT_TRUE(MemoHas(Sql(), "Kein Trennzeichen angegeben, Pipe | wird verwendet"));
  }
  // Both directions are checked: the warning has to appear with its exact text, and a file whose
  // lines fit must not cause one.
  if (c.wider.empty()) {
    EXPECT_FALSE(MemoHas(Sql(), "als die erste Zeile")) << MemoDump(Sql());
  } else {
    EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : Warnung: " + c.wider)) << MemoDump(Sql());
  }
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvImport,
    ::testing::Values(
        CsvCase{"PipeWhenNoBoxIsChecked", 0, "a|b|c\r\n", {{"a", "b", "c"}}},
        CsvCase{"QuotedSeparatorStaysOneField", 3, "1;\"x;y\";\"sag \"\"hi\"\"\"\r\n2;z;w\r\n",
                {{"1", "x;y", "sag \"hi\""}, {"2", "z", "w"}}},
        // The first line gives the width; what lies beyond it is named in a warning.
        CsvCase{"LongerLinesKeepTheFirstWidth", 2, "a,b\nc,d,e\nf\n", {{"a", "b"}, {"c", "d"}, {"f", ""}},
                "1 Zeile hat mehr Spalten als die erste Zeile (2 Spalten), bis zu 3 Spalten, zuerst Zeile 2; Spalte 3 "
                "dieser Zeilen wurde nicht übernommen"},
        CsvCase{"ACommentLineFirst", 1, "# L\xC3\xA4nder\nAD\tAndorra\nx\nAE\tEmirate\tAsien\n",
                {{"# Länder"}, {"AD"}, {"x"}, {"AE"}},
                "2 Zeilen haben mehr Spalten als die erste Zeile (1 Spalte), bis zu 3 Spalten, zuerst Zeile 2; Spalten 2 "
                "bis 3 dieser Zeilen wurden nicht übernommen"},
        CsvCase{"QuotedSeparatorsAreNoColumns", 2, "a,b\n\"x,y\",\"z,\"\n", {{"a", "b"}, {"x,y", "z,"}}},
        CsvCase{"BlankSeparatesOnlyWhenChosen", 4, "a b  c\n", {{"a", "b", "", "c"}}},
        CsvCase{"TabSeparated", 1, "K\xC3\xBChl\tx\n", {{"Kühl", "x"}}},
        CsvCase{"AnsiTextBecomesUtf8", 2, "M\xFC" "ller,1\n", {{"Müller", "1"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// A field name is XF, the column number in three digits, an underscore and the heading in
// capitals. The hyphen becomes an underscore, the blank is dropped and the dot stays. The number
// keeps the two equal headings apart: XF002_ARTIKELNR and XF003_ARTIKELNR.
TEST_F(DataOpsFb, HeadingsBecomeFieldNames) {
  JobSession& s = app_.Session;
  s.Opt("optSqlImpTyp3").SetChecked(true);
  s.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
  ImportText("h.csv", "Kunden-Nr.;Artikel Nr;Artikel Nr\n1;2;3\n");
  ASSERT_EQ(Cds().Fields().size(), 3u);
  EXPECT_EQ(Cds().Fields()[0].Column.Name, "XF001_KUNDEN_NR.");
  EXPECT_EQ(Cds().Fields()[1].Column.Name, "XF002_ARTIKELNR");
  EXPECT_EQ(Cds().Fields()[2].Column.Name, "XF003_ARTIKELNR");
  ASSERT_EQ(Cds().AllRows().size(), 1u);  // the headings are not a row
  EXPECT_EQ(Cell(0, 2), "3");
}

// The tripled quotes in the file are a quoted field whose text has quotes itself: "Zitat" with its
// marks. That makes no field name, so the column gets the bare XF002, the memo says so, and the
// row below still arrives in full.
TEST_F(DataOpsFb, AHeadingThatMakesNoFieldNameFallsBackToThePlainName) {
  JobSession& s = app_.Session;
  s.Opt("optSqlImpTyp2").SetChecked(true);
  s.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
  ImportText("d.csv", "A,\"\"\"Zitat\"\"\"\n1,2\n");
  EXPECT_EQ(Cds().Fields()[0].Column.Name, "XF001_A");
  EXPECT_EQ(Cds().Fields()[1].Column.Name, "XF002");
  EXPECT_TRUE(MemoHas(Sql(), "Versuche es mit XF002")) << MemoDump(Sql());
  EXPECT_EQ(Cell(0, 1), "2");
}

TEST_F(DataOpsFb, GrayedHeadingBoxCountsAsUncheckedAndTheParameterListBreaksAtTen) {
  JobSession& s = app_.Session;
  s.Opt("optSqlImpTyp2").SetChecked(true);
  // The state is forced, as the grayed state is not one that SetChecked can give. Grayed must
  // count as unchecked: the only line stays a row and the fields have names without a heading.
  s.Opt("optSqlImpFirstLineFieldNames").SetStateForced(CheckState::Grayed);
  ImportText("g.csv", "1,2,3,4,5,6,7,8,9,10,11,12\n");
  ASSERT_EQ(Cds().AllRows().size(), 1u);
  EXPECT_EQ(Cds().Fields()[0].Column.Name, "XF001");
  // The tenth name starts a new line: nine stand in the first line, which ends with a comma, and
  // XF010 to XF012 follow in the second, so the list reads on across the break.
  EXPECT_EQ(ops_->Import().ParameterList(),
            "    :XF001,:XF002,:XF003,:XF004,:XF005,:XF006,:XF007,:XF008,:XF009,\r\n    :XF010,:XF011,:XF012");
  s.Opt("optSqlImport").SetChecked(true);
  // Empties the statement, so that the lines counted below come from the button alone.
  Statement("");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Parameters);
  EXPECT_EQ(app_.Session.SqlStatement.Count(), 3) << MemoDump(app_.Session.SqlStatement);
  EXPECT_TRUE(MemoHas(Sql(), "Value Variablen werden eingefügt"));
}

// The 1025 characters of the second line do not fit their field. That row is left out as a whole,
// so "e" moves up to index 1 behind "a". The message names field and line, and the error is
// counted although the import goes on.
TEST_F(DataOpsFb, AValueLongerThanItsFieldDropsItsRowOnly) {
  app_.Session.Opt("optSqlImpTyp2").SetChecked(true);
  ImportText("long.csv", "a,b\nc," + std::string(1025, 'x') + "\ne,f\n");
  ASSERT_EQ(Cds().AllRows().size(), 2u);
  EXPECT_EQ(Cell(1, 0), "e");
  EXPECT_TRUE(MemoHas(Sql(), "/long.csv Fehler : Datenfeld (XF002) in Zeile 2 - Info: ")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);
}

TEST_F(DataOpsFb, AHaltKeepsTheRowsReadSoFar) {
  app_.Session.Opt("optSqlImpTyp2").SetChecked(true);
  // The pump is called while the rows are read, which lets the test act in the middle of the
  // import: as soon as two rows are there it sets the halt, so 3 and 4 are never taken.
  SetMessagePump([&] {
    if (Cds().AllRows().size() == 2) app_.A_Halt.Tag = 1;
  });
  app_.Session.RunActive = true;
  ImportText("h.csv", "1\n2\n3\n4\n");
  EXPECT_EQ(Cds().AllRows().size(), 2u);
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : von Benutzer angehalten")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);  // a halt is no error
  // The closing message counts the rows that were kept, not the lines of the file.
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : 2 Zeilen importiert"));
}

TEST_F(DataOpsFb, ThousandColumnsAreRefused) {
  std::string line;
  // Writes 0 to 999 separated by commas, which makes 1000 columns, one more than the 999 allowed.
  // The comma is left out before the first number.
  for (int i = 0; i < 1000; ++i) line += (i ? "," : "") + std::to_string(i);
  app_.Session.Opt("optSqlImpTyp2").SetChecked(true);
  ImportText("wide.csv", line + "\n");
  EXPECT_TRUE(MemoHas(Sql(), "Es sind max 999 Spalten/Felder erlaubt, in der Tabelle befinden sich aber 1000"));
  // The file is refused as a whole; it is not cut down to the first 999 columns.
  EXPECT_TRUE(Cds().AllRows().empty());
  EXPECT_EQ(app_.ErrorSql, 1);
}

TEST_F(DataOpsFb, AMissingFileSetsTheBreakAndAnEmptyFileNameToo) {
  app_.Session.Opt("sqlimpFile").SetText("fehlt.csv");
  // The named file was never written, so the import has to report it with its full path.
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  EXPECT_TRUE(MemoHas(Sql(), "Datei " + dir_ + "/fehlt.csv nicht gefunden")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);  // counted, so that the run does not end as a success
  // A run keeps the break (outside a run the task's end clears it again).
  app_.Session.Opt("sqlimpFile").SetText("  ");
  // A name of blanks counts as no name. It is checked before the button's own work, so even
  // clearing, which reads no file, ends with the break, and the message about the emptied buffer
  // does not come.
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Clear);
  EXPECT_TRUE(app_.kvnBreak);
  EXPECT_TRUE(MemoHas(Sql(), "Keine Importdatei angegeben. Auftrag wird mit \"kvnBreak\" beendet"));
  EXPECT_FALSE(MemoHas(Sql(), "Import ist leer"));
}

TEST_F(DataOpsFb, AnXlsxWorkbookIsConvertedBesideItselfAndImported) {
  const std::string book = dir_ + "/Mappe.xlsx";
  // The workbook has a heading row and five rows, picked for the way through the CSV file: a text
  // with the separator in it, a decimal and a whole number, a date with a time, a date alone, and
  // cells with line breaks.
  const std::string py = "import openpyxl\nwb=openpyxl.Workbook()\nws=wb.active\nws.title='Preise'\n"
                         "wb.properties.title='Liste'\nws.append(['Artikel','Preis'])\nws.append(['Tür;groß',12.5])\n"
                         "ws.append(['Fenster',3])\nimport datetime\nws.append(['Tag',datetime.datetime(2024,3,5,6,30)])\n"
                         "ws.append(['Datum',datetime.date(2024,2,29)])\nws.append(['Zeile 1\\nZeile 2', 'zwei\\r\\nZeilen'])\n"
                         "wb.save('" + book + "')\n";
  WriteText(dir_ + "/mk.py", py);
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir_ + "/mk.py'").c_str()), 0);
  JobSession& s = app_.Session;
  s.Opt("optSqlImpTyp3").SetChecked(true);
  s.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
  s.Opt("sqlimpFile").SetText("Mappe.xlsx");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  // The converted file lies in the workbook's folder under the same base name.
  EXPECT_TRUE(FileExists(dir_ + "/Mappe.csv"));
  EXPECT_TRUE(MemoHas(Sql(), " Titel : \"Liste\"")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), " Tabelle : \"Preise\""));
  // Six rows were appended to the sheet, and the first became the field names.
  ASSERT_EQ(Cds().AllRows().size(), 5u) << MemoDump(Sql());
  EXPECT_EQ(Cds().Fields()[1].Column.Name, "XF002_PREIS");
  // The semicolon is also the separator chosen above, so the value arrives whole only if the
  // conversion quotes it.
  EXPECT_EQ(Cell(0, 0), "Tür;groß");
  EXPECT_EQ(Cell(0, 1), "12,5");  // numbers in the program's form, dates as dates
  EXPECT_EQ(Cell(1, 1), "3");
  EXPECT_EQ(Cell(2, 1), "05.03.2024 06:30:00");
  // A date without a time of day is shown without one; the row before shows the long form.
  EXPECT_EQ(Cell(3, 1), "29.02.2024");
  // A cell's line break stays in its cell: the row is one row.
  EXPECT_EQ(Cell(4, 0), "Zeile 1\nZeile 2");
  EXPECT_EQ(Cell(4, 1), "zwei\r\nZeilen");
  EXPECT_FALSE(MemoHas(Sql(), "Warnung")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : 5 Zeilen importiert")) << MemoDump(Sql());
}

// The content is no zip archive, so the reading fails before there are rows: one error, an empty
// buffer and no CSV file left behind.
TEST_F(DataOpsFb, AFileThatIsNoWorkbookEndsTheImportWithAnError) {
  WriteText(dir_ + "/kaputt.xlsx", "kein zip");
  app_.Session.Opt("sqlimpFile").SetText("kaputt.xlsx");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  EXPECT_TRUE(MemoHas(Sql(), "Datei \"" + dir_ + "/kaputt.xlsx\" nicht eingelesen")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_FALSE(FileExists(dir_ + "/kaputt.csv"));
  EXPECT_TRUE(Cds().AllRows().empty());
}

// One stray quote ends at its line: the other lines stay rows of their own, and a
// warning names the line.
TEST_F(DataOpsFb, AnUnclosedQuoteEndsAtItsLineWithAWarning) {
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("q.csv", "1;a\n2;\"b\n3;c\n4;d\n5;e\n");
  ASSERT_EQ(Cds().AllRows().size(), 5u) << MemoDump(Sql());
  EXPECT_EQ(Cell(1, 1), "b");
  EXPECT_EQ(Cell(2, 0), "3");
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : Warnung: Zeile 2: Anführungszeichen nicht geschlossen")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : 5 Zeilen importiert"));
  EXPECT_EQ(app_.ErrorSql, 0);
}

// The old binary Excel format is refused by name and by its signature: nothing is read.
TEST_F(DataOpsFb, AnOldExcelFileIsRefusedAndNothingImported) {
  // The first name is refused by its extension; the second looks like a CSV file and can be
  // recognized only by its first bytes.
  for (const char* name : {"alt.xls", "alt.csv"}) {
    // Memo and error count start fresh in each pass, so the second name cannot pass on the message
    // of the first.
    app_.Log.dxMemoSql.Clear();
    app_.ErrorSql = 0;
    // The signature is followed by NUL bytes and a line with a separator, so there is something
    // that could be taken for a row if the file were read as text.
    WriteText(dir_ + "/" + name, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0') + "x;y\n");
    app_.Session.Opt("sqlimpFile").SetText(name);
    ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
    EXPECT_TRUE(Cds().AllRows().empty()) << name;
    EXPECT_TRUE(MemoHas(Sql(), "eingelesen werden nur CSV-, TXT- und XLSX-Dateien")) << MemoDump(Sql());
    EXPECT_EQ(app_.ErrorSql, 1);
  }
}

// UTF-16 code units of a UTF-8 text, as bytes in the given order.
std::string Utf16Bytes(const std::string& utf8, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  // The loop has no step of its own: i moves on by the length the decoder returns, one to four
  // bytes for valid UTF-8.
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = Utf8DecodeAt(utf8, i, cp);
    i += len;
    // Characters beyond FFFF need a surrogate pair. For the emoji 1F600, taking away 10000 leaves
    // F600; its upper bits 3D give D83D and its lower ten bits 200 give DE00.
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// mark is true unless a case says otherwise, so the first three cases leave it out.
struct Utf16Case {
  const char* name;
  bool bigEndian;
  bool utf8Option;
  bool mark = true;  // written behind a byte-order mark
};

class Utf16Import : public DataOpsFb, public ::testing::WithParamInterface<Utf16Case> {};

// A spreadsheet's "Unicode text" is UTF-16 behind a byte-order mark: its lines are rows.
TEST_P(Utf16Import, ReadsTheLinesAsText) {
  const Utf16Case& c = GetParam();
  JobSession& s = app_.Session;
  s.Opt("optSqlImpTyp1").SetChecked(true);
  s.Opt("OptSqlImpFormatUtf8").SetChecked(c.utf8Option);
  // The mark is the character FEFF in the file's own byte order: FE FF for big endian, FF FE for
  // little endian.
  const std::string mark = !c.mark ? "" : c.bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // The text has letters from one byte to two in UTF-8 and an emoji that takes a surrogate pair,
  // so a reader that drops the upper byte or splits the pair is found out.
  ImportText("unicode.txt", mark + Utf16Bytes("Name\tOrt\r\nMüller Ω ł 😀\tKöln\r\n", c.bigEndian));
  ASSERT_EQ(Cds().AllRows().size(), 2u) << MemoDump(Sql());
  // Without a mark the log says how the file is read.
  EXPECT_EQ(MemoHas(Sql(), "SQL-Import : \"" + dir_ + "/unicode.txt\" ist UTF-16 " + (c.bigEndian ? "BE" : "LE") +
                               " ohne Byte-Order-Mark und wird so eingelesen"),
            !c.mark)
      << MemoDump(Sql());
  ASSERT_EQ(Cds().Fields().size(), 2u);
  EXPECT_EQ(Cell(0, 0), "Name");
  EXPECT_EQ(Cell(1, 0), "Müller Ω ł 😀");
  EXPECT_EQ(Cell(1, 1), "Köln");
  EXPECT_FALSE(MemoHas(Sql(), "Warnung")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);
}

// Two of the cases check the UTF8 option although the file is UTF-16. They expect the same rows,
// so the option must not override what the bytes show.
INSTANTIATE_TEST_SUITE_P(Orders, Utf16Import,
                         ::testing::Values(Utf16Case{"LittleEndian", false, false}, Utf16Case{"BigEndian", true, false},
                                           Utf16Case{"LittleEndianWithTheUtf8Option", false, true},
                                           Utf16Case{"LittleEndianWithoutMark", false, false, false},
                                           Utf16Case{"BigEndianWithoutMarkWithTheUtf8Option", true, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// With "UTF8" checked, one byte that is no UTF-8 is replaced in its own line, which a
// warning names; the umlauts of the other lines stay.
TEST_F(DataOpsFb, AnInvalidByteIsReplacedInItsLineOnly) {
  JobSession& s = app_.Session;
  s.Opt("optSqlImpTyp3").SetChecked(true);
  s.Opt("OptSqlImpFormatUtf8").SetChecked(true);
  ImportText("kaputt.csv", "Müller;1\nM\xFCller;2\nKöln;3\n");
  ASSERT_EQ(Cds().AllRows().size(), 3u) << MemoDump(Sql());
  EXPECT_EQ(Cell(0, 0), "Müller");
  EXPECT_EQ(Cell(1, 0), "M\xEF\xBF\xBDller");
  EXPECT_EQ(Cell(2, 0), "Köln");
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : Warnung: Zeile 2: Bytes, die kein gültiges UTF-8 sind, durch \"\xEF\xBF\xBD\" ersetzt"))
      << MemoDump(Sql());
  // The first line is valid and must not be named; a warning for the whole file would not tell the
  // user where to look.
  EXPECT_FALSE(MemoHas(Sql(), "Zeile 1:")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);
}

// Workbooks written part by part (python's zipfile), with what no spreadsheet program
// writes but a file may hold.
class Workbook : public DataOpsFb {
 public:
  // Wraps rows into a minimal sheet. It is public and static because the lists of test cases call
  // it outside the class.
  static std::string Sheet(const std::string& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
  }
  // Wraps the shared strings in the same way. A cell of type "s" points to an entry by its
  // position, counted from 0.
  static std::string Strings(const std::string& items) {
    return "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items + "</sst>";
  }

 protected:
  // Writes dir_/Mappe.xlsx with the sheet, the shared strings and styles with style 1 a
  // date; workbookPr is the workbook's properties element, if any.
  void Write(const std::string& sheetXml, const std::string& sharedXml = {}, const std::string& workbookPr = {}) {
    const std::string parts = dir_ + "/parts";
    // Removes the parts of an earlier call, so that an old sharedStrings.xml cannot get into a
    // workbook that should have none.
    std::filesystem::remove_all(parts);
    // Writes one part under its path inside the zip and makes the folders for it first.
    const auto part = [&](const std::string& name, const std::string& text) {
      std::filesystem::create_directories(std::filesystem::path(parts + "/" + name).parent_path());
      WriteText(parts + "/" + name, text);
    };
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    part("xl/workbook.xml", "<workbook " + ns +
                                " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                                workbookPr + "<sheets><sheet name=\"Blatt\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // Links the id rId1, which the workbook's sheet entry uses, to the sheet's file; the sheet is
    // found through this link.
    part("xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // A cell's s attribute counts the xf entries from 0: s="1" takes the second one with number
    // format 14, a built-in date format, and a cell without s stays a plain number.
    part("xl/styles.xml", "<styleSheet " + ns + "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>");
    part("xl/worksheets/sheet1.xml", sheetXml);
    // Without shared strings the part is left out altogether, which a workbook may do.
    if (!sharedXml.empty()) part("xl/sharedStrings.xml", sharedXml);
    // Packs the folder with paths relative to it, so the entries are named xl/workbook.xml and so
    // on, as a reader looks them up.
    WriteText(dir_ + "/zip.py",
              "import os, sys, zipfile\nsrc, out = sys.argv[1], sys.argv[2]\n"
              "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "    for root, _, files in os.walk(src):\n"
              "        for f in files:\n"
              "            p = os.path.join(root, f)\n"
              "            z.write(p, os.path.relpath(p, src))\n");
    const std::string cmd = "/usr/bin/python3 '" + dir_ + "/zip.py' '" + parts + "' '" + dir_ + "/Mappe.xlsx'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Takes the file that Write made, with the semicolon box checked and no heading option, so the
  // sheet's first row arrives as a row.
  void Import() {
    app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
    app_.Session.Opt("sqlimpFile").SetText("Mappe.xlsx");
    ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  }
  // Reads every field of every row, so a comparison with the expected rows also covers the number
  // of columns.
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> out;
    for (std::size_t r = 0; r < Cds().AllRows().size(); ++r) {
      std::vector<std::string> row;
      for (std::size_t k = 0; k < Cds().Fields().size(); ++k) row.push_back(Cell(r, k));
      out.push_back(row);
    }
    return out;
  }
};

// workbookPr is the last member with an empty default, so only the cases about the 1904 date
// system need to give it.
struct SheetCase {
  const char* name;
  std::string sheet, shared;
  std::vector<std::vector<std::string>> rows;
  std::string workbookPr = {};
};

class WorkbookRows : public Workbook, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(WorkbookRows, ArriveAsTheSheetHoldsThem) {
  const SheetCase& c = GetParam();
  Write(c.sheet, c.shared, c.workbookPr);
  Import();
  // Rows and columns are compared in one go: a missing gap row or an extra column fails as well as
  // a wrong value.
  EXPECT_EQ(Rows(), c.rows) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  EXPECT_TRUE(FileExists(dir_ + "/Mappe.csv"));
}

// Binds the prefix x to the spreadsheet namespace, for the case whose elements all carry the
// prefix instead of the default namespace.
const std::string kNs = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A date is a count of days with the time as its fraction: 45356.25 is 05.03.2024 and a quarter of
// a day, 06:00:00. 0.50000142361111112 is half a day and 0.123 seconds. The 1904 system lies 1462
// days later, so 45292 is 01.01.2024 in one and 02.01.2028 in the other, while the unstyled E1
// stays 45292. In the escapes, _x005F_ is the underscore itself, so _x005F_x0041_ gives the text
// _x0041_, which must not be decoded a second time into "A".
INSTANTIATE_TEST_SUITE_P(
    Sheets, WorkbookRows,
    ::testing::Values(
        // A number arrives in its shortest digits: 87.1 stored with 17 digits is 87,1.
        SheetCase{"NumbersInTheirShortestForm",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\"><v>87.099999999999994</v></c><c r=\"B1\"><v>87.09999999999999</v></c>"
                                  "<c r=\"C1\"><v>0.30000000000000004</v></c><c r=\"D1\"><v>-3</v></c>"
                                  "<c r=\"E1\"><v>1.7976931348623157E+308</v></c><c r=\"F1\"><v>1E-300</v></c></row>"),
                  "",
                  {{"87,1", "87,1", "0,30000000000000004", "-3", "1,7976931348623157E308", "1E-300"}}},
        // A date by its style; an ISO date (type "d") stays as the file has it.
        SheetCase{"DatesByTheirStyle",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45356.25</v></c>"
                                  "<c r=\"B1\" s=\"1\" t=\"d\"><v>2024-03-05T06:30:00</v></c></row>"),
                  "", {{"05.03.2024 06:00:00", "2024-03-05T06:30:00"}}},
        // Shared and inline strings, rich-text runs joined, phonetic runs left out,
        // booleans, a cell without a value.
        SheetCase{"StringsAndBooleans",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><r><t>Tü</t></r>"
                                  "<r><t xml:space=\"preserve\"> r</t></r><rPh><t>x</t></rPh></is></c>"
                                  "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\"/><c r=\"E1\" t=\"s\"><v>0</v></c></row>"),
                  Workbook::Strings("<si><t>eins</t></si><si><r><t>zw</t></r><r><t>ei</t></r><rPh><t>y</t></rPh></si>"),
                  {{"zwei", "Tü r", "TRUE", "", "eins"}}},
        // The spreadsheet escapes _xHHHH_ of shared, inline and formula texts are their
        // characters; an escape split between two runs is none.
        SheetCase{"SpreadsheetEscapesAreDecoded",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is>"
                                  "<t>ctl_x0001_x</t></is></c><c r=\"C1\" t=\"str\"><v>_x000D_</v></c>"
                                  "<c r=\"D1\" t=\"s\"><v>1</v></c></row>"),
                  Workbook::Strings("<si><t xml:space=\"preserve\">Zeile1_x000D_\nZeile2 _x005F_x0041_</t></si>"
                                    "<si><r><t>_x00</t></r><r><t>41_</t></r></si>"),
                  {{"Zeile1\r\nZeile2 _x0041_", "ctl\x01x", "\r", "_x0041_"}}},
        // A date cell keeps the milliseconds a spreadsheet holds.
        SheetCase{"MillisecondsOfADateCell",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45356.250005787037</v></c>"
                                  "<c r=\"B1\" s=\"1\"><v>0.50000142361111112</v></c></row>"),
                  "", {{"05.03.2024 06:00:00.5", "12:00:00.123"}}},
        // The 1904 date system (Mac spreadsheets) counts the days from 01.01.1904; a time
        // of day alone is the same in both.
        SheetCase{"DatesOfThe1904System",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45292</v></c><c r=\"B1\" s=\"1\"><v>1</v></c>"
                                  "<c r=\"C1\" s=\"1\"><v>45356.25</v></c><c r=\"D1\" s=\"1\"><v>0.5</v></c>"
                                  "<c r=\"E1\"><v>45292</v></c></row>"),
                  "", {{"02.01.2028", "02.01.1904", "06.03.2028 06:00:00", "12:00:00", "45292"}},
                  "<workbookPr date1904=\"1\"/>"},
        SheetCase{"Dates1904AsTrue", Workbook::Sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45292</v></c></row>"), "",
                  {{"02.01.2028"}}, "<workbookPr date1904=\"true\"/>"},
        SheetCase{"Dates1904Off", Workbook::Sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45292</v></c></row>"), "",
                  {{"01.01.2024"}}, "<workbookPr date1904=\"0\" defaultThemeVersion=\"124226\"/>"},
        // Skipped rows come as empty rows, skipped cells as empty cells.
        SheetCase{"GapsAreEmpty",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                                  "<row r=\"3\"><c r=\"B3\"><v>5</v></c></row>"),
                  "", {{"1", "", "3"}, {"", "", ""}, {"", "5", ""}}},
        // Elements under a namespace prefix are the same elements.
        SheetCase{"PrefixedNames",
                  "<x:worksheet " + kNs + "><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                  "<x:c r=\"B1\"><x:v>2.5</x:v></x:c></x:row></x:sheetData></x:worksheet>",
                  "<x:sst " + kNs + "><x:si><x:t>a</x:t></x:si></x:sst>", {{"a", "2,5"}}}),
    [](const auto& p) { return std::string(p.param.name); });

struct EscapeCase {
  const char* name;
  std::string text, decoded;
};

class SpreadsheetEscapes : public ::testing::TestWithParam<EscapeCase> {};

// Calls the decoder directly, without a workbook, so the limits of the escape can be checked text
// by text.
TEST_P(SpreadsheetEscapes, AreTheirCharacters) {
  EXPECT_EQ(DecodeSpreadsheetEscapes(GetParam().text), GetParam().decoded);
}

// An escape is _x, four hexadecimal digits and an underscore. Two digits, letters beyond F, a plus
// sign or a missing underscore leave the text as it is. D83D and DE00 together make one character,
// but D83D alone has no character and stays as written. The expected text of Nul is built with its
// length, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpreadsheetEscapes,
    ::testing::Values(EscapeCase{"ControlCharacter", "ctl_x0001_x", "ctl\x01x"},
                      EscapeCase{"CarriageReturnBeforeALineFeed", "Zeile1_x000D_\nZeile2", "Zeile1\r\nZeile2"},
                      EscapeCase{"Nul", "a_x0000_b", std::string("a\0b", 3)},
                      EscapeCase{"EscapedUnderscore", "_x005F_x0041_", "_x0041_"},
                      EscapeCase{"LowerCaseDigits", "_x00e4_", "\xC3\xA4"},
                      EscapeCase{"Adjacent", "_x0041__x0042_", "AB"},
                      EscapeCase{"SurrogatePair", "_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
                      EscapeCase{"UnpairedSurrogateStays", "_xD83D_x", "_xD83D_x"},
                      EscapeCase{"NonCharacter", "_xFFFE_", "\xEF\xBF\xBE"},
                      EscapeCase{"NoEscapes", "_x12_ _xZZZZ_ x0041_ _x0041 _x+041_ __", "_x12_ _xZZZZ_ x0041_ _x0041 _x+041_ __"}),
    [](const auto& p) { return std::string(p.param.name); });

// message is the part of the memo text that names the fault, in some cases with the sheet, cell or
// row where it lies.
struct FaultCase {
  const char* name;
  std::string sheet, shared;
  const char* message;
};

class WorkbookFaults : public Workbook, public ::testing::WithParamInterface<FaultCase> {};

// A fault anywhere in the sheet imports nothing and writes no CSV file; the message
// names it.
TEST_P(WorkbookFaults, ImportNothing) {
  const FaultCase& c = GetParam();
  Write(c.sheet, c.shared);
  Import();
  // Rows that stood before the fault must not arrive either, so a file is never imported by half.
  EXPECT_TRUE(Cds().AllRows().empty()) << MemoDump(Sql());
  EXPECT_FALSE(FileExists(dir_ + "/Mappe.csv"));
  // The general message names the file; the next check looks for the exact cause.
  EXPECT_TRUE(MemoHas(Sql(), "Datei \"" + dir_ + "/Mappe.xlsx\" nicht eingelesen")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), c.message)) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);
}

// BrokenXmlAfterGoodRows has two good rows before the unclosed cell. MissingSharedString asks for
// text 1 where only text 0 exists. The limits are missed by one: row 1048577 follows the last row
// 1048576, and XFE is column 24*676 + 6*26 + 5 = 16385, behind the last one, 16384.
// BrokenSharedStrings has a sheet that uses no shared text at all, and is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Sheets, WorkbookFaults,
    ::testing::Values(
        FaultCase{"BrokenXmlAfterGoodRows",
                  Workbook::Sheet("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row><row r=\"3\"><c><v>3</v></row>"),
                  "", "Tabelle \"Blatt\": xl/worksheets/sheet1.xml ist kein gültiges XML (Zeile 1: "},
        FaultCase{"MissingSharedString",
                  Workbook::Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c></row>"),
                  Workbook::Strings("<si><t>a</t></si>"),
                  "Tabelle \"Blatt\": Zelle B2: der Text Nr. 1 fehlt in den Texten der Arbeitsmappe (1 Texte)"},
        FaultCase{"RowBeyondTheSheet", Workbook::Sheet("<row r=\"1\"/><row r=\"1048577\"><c><v>1</v></c></row>"), "",
                  "Zeile 1048577 liegt hinter der letzten Zeile einer Tabelle (1048576)"},
        FaultCase{"ColumnBeyondTheSheet", Workbook::Sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), "",
                  "Zelle XFE1 liegt hinter der letzten Spalte einer Tabelle (16384)"},
        FaultCase{"DocumentType",
                  "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">]>" + Workbook::Sheet("<row r=\"1\"><c t=\"str\"><v>&a;</v></c></row>"),
                  "", "Dokumenttyp-Deklaration (DTD) ist nicht erlaubt"},
        FaultCase{"BrokenSharedStrings", Workbook::Sheet("<row r=\"1\"><c><v>1</v></c></row>"), "<sst><si><t>a</si></sst>",
                  "xl/sharedStrings.xml ist kein gültiges XML"}),
    [](const auto& p) { return std::string(p.param.name); });

// A halt while the rows are taken keeps the rows read so far and leaves no CSV file
// that lacks the rest.
TEST_F(Workbook, AHaltKeepsTheRowsButWritesNoHalfCsvFile) {
  std::string rows;
  // The cells have no r attribute, so their column follows from their place in the row.
  for (int r = 1; r <= 5; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  Write(Sheet(rows));
  // Sets the halt once two of the five rows are in the buffer.
  SetMessagePump([&] {
    if (Cds().AllRows().size() == 2) app_.A_Halt.Tag = 1;
  });
  app_.Session.RunActive = true;
  Import();
  EXPECT_EQ(Cds().AllRows().size(), 2u) << MemoDump(Sql());
  // The memo gives the row count of the whole sheet, while the import below reports the two rows
  // taken. So the sheet has been gone through before the rows are handed over.
  EXPECT_TRUE(MemoHas(Sql(), " Zeilen  : 5")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : von Benutzer angehalten")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : 2 Zeilen importiert")) << MemoDump(Sql());
  // A CSV file with two rows would look like the complete conversion to whoever opens it later.
  EXPECT_FALSE(FileExists(dir_ + "/Mappe.csv"));
  EXPECT_EQ(app_.ErrorSql, 0);
}

TEST_F(DataOpsFb, AFileGoesIntoABlobColumnWithItsExtension) {
  // The length is given because the bytes contain a NUL, where the literal would otherwise end.
  const std::string bytes("\x89PNG\0\x01\x02", 7);
  WriteText(dir_ + "/bild.png", bytes);
  app_.Session.Opt("sqlimpFile").SetText("bild.png");
  // The block says where the file goes: the table, the column for the file's extension and the
  // column for its bytes.
  Statement("<kvnblock>\n <tab>DATEN</tab>\n <ext>EXT</ext>\n <img>IMAGE</img>\n</kvnblock>");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Blob);
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  // octet_length counts the stored bytes: 7 shows that the NUL in the middle did not cut the
  // value. The extension arrives without its dot.
  auto rows = Select("select ext, octet_length(image) from daten");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "png");
  EXPECT_EQ(rows[0][1], "7");
}

TEST_F(DataOpsFb, ABlobBlockWithoutImgIsRefusedBeforeTheDatabase) {
  app_.Session.Opt("sqlimpFile").SetText("x.png");
  // The block names a table but no column for the bytes, so there is nowhere to put the file.
  Statement("<kvnblock><tab>DATEN</tab></kvnblock>");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Blob);
  EXPECT_TRUE(MemoHas(Sql(), "Fehlende oder leere Angabe <img></img>"));
  // The block is checked before a connection is made, so the faulty one leaves the database
  // unopened.
  EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1));
}

TEST_F(DataOpsFb, ScriptReadingReplacesTheStatement) {
  WriteText(dir_ + "/s.sql", "select 1\r\nfrom rdb$database\r\n");
  JobSession& s = app_.Session;
  s.Opt("sqlScriptFolder").SetText(dir_);
  s.Opt("sqlScriptFile").SetText("s.sql");
  // An old text in the statement, to show that reading a script replaces it and does not add to
  // it.
  Statement("alt");
  ops_->Import().SqlImpScriptPropertiesButtonClick();
  // The line end behind the last line makes no third, empty line.
  ASSERT_EQ(s.SqlStatement.Count(), 2);
  EXPECT_EQ(s.SqlStatement[1], "from rdb$database");
  // A name that does not exist in the script folder: the message has to give the full path that
  // was tried.
  s.Opt("sqlScriptFile").SetText("nein.sql");
  ops_->Import().SqlImpScriptPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Script lesen : Fehler: Datei " + dir_ + "/nein.sql nicht gefunden")) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
