// The import of files into the import buffer: separators, quotes, headings as field
// names, widths, the XLSX conversion (workbook written by openpyxl), the BLOB import
// into embedded Firebird, emptying, the parameter list and "Script lesen".
#include "DataOpsTestEnv.h"

namespace kv::test {
namespace {

struct CsvCase {
  const char* name;
  int separatorBox;  // 0 none, 1 tab, 2 comma, 3 semicolon, 4 blank
  const char* content;
  std::vector<std::vector<std::string>> rows;
};

class CsvImport : public DataOpsFb, public ::testing::WithParamInterface<CsvCase> {};

TEST_P(CsvImport, SplitsTheLinesIntoTheBuffer) {
  const CsvCase& c = GetParam();
  if (c.separatorBox) app_.Session.Opt("optSqlImpTyp" + std::to_string(c.separatorBox)).SetChecked(true);
  ImportText("in.csv", c.content);
  ASSERT_EQ(Cds().AllRows().size(), c.rows.size()) << MemoDump(Sql());
  for (std::size_t r = 0; r < c.rows.size(); ++r)
    for (std::size_t k = 0; k < c.rows[r].size(); ++k) EXPECT_EQ(Cell(r, k), c.rows[r][k]) << r << "/" << k;
  EXPECT_EQ(tasks_->Grid().Bound, ResultGrid::Source::Import);
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : " + std::to_string(c.rows.size()) + " Zeilen importiert")) << MemoDump(Sql());
  if (!c.separatorBox) {
    EXPECT_TRUE(MemoHas(Sql(), "Kein Trennzeichen angegeben, Pipe | wird verwendet"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvImport,
    ::testing::Values(
        CsvCase{"PipeWhenNoBoxIsChecked", 0, "a|b|c\r\n", {{"a", "b", "c"}}},
        CsvCase{"QuotedSeparatorStaysOneField", 3, "1;\"x;y\";\"sag \"\"hi\"\"\"\r\n2;z;w\r\n",
                {{"1", "x;y", "sag \"hi\""}, {"2", "z", "w"}}},
        CsvCase{"LongerLinesKeepTheFirstWidth", 2, "a,b\nc,d,e\nf\n", {{"a", "b"}, {"c", "d"}, {"f", ""}}},
        CsvCase{"BlankSeparatesOnlyWhenChosen", 4, "a b  c\n", {{"a", "b", "", "c"}}},
        CsvCase{"TabSeparated", 1, "K\xC3\xBChl\tx\n", {{"Kühl", "x"}}},
        CsvCase{"AnsiTextBecomesUtf8", 2, "M\xFC" "ller,1\n", {{"Müller", "1"}}}),
    [](const auto& p) { return std::string(p.param.name); });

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
  s.Opt("optSqlImpFirstLineFieldNames").SetStateForced(CheckState::Grayed);
  ImportText("g.csv", "1,2,3,4,5,6,7,8,9,10,11,12\n");
  ASSERT_EQ(Cds().AllRows().size(), 1u);
  EXPECT_EQ(Cds().Fields()[0].Column.Name, "XF001");
  EXPECT_EQ(ops_->Import().ParameterList(),
            "    :XF001,:XF002,:XF003,:XF004,:XF005,:XF006,:XF007,:XF008,:XF009,\r\n    :XF010,:XF011,:XF012");
  s.Opt("optSqlImport").SetChecked(true);
  Statement("");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Parameters);
  EXPECT_EQ(app_.Session.SqlStatement.Count(), 3) << MemoDump(app_.Session.SqlStatement);
  EXPECT_TRUE(MemoHas(Sql(), "Value Variablen werden eingefügt"));
}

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
  SetMessagePump([&] {
    if (Cds().AllRows().size() == 2) app_.A_Halt.Tag = 1;
  });
  app_.Session.RunActive = true;
  ImportText("h.csv", "1\n2\n3\n4\n");
  EXPECT_EQ(Cds().AllRows().size(), 2u);
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : von Benutzer angehalten")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);  // a halt is no error
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : 2 Zeilen importiert"));
}

TEST_F(DataOpsFb, ThousandColumnsAreRefused) {
  std::string line;
  for (int i = 0; i < 1000; ++i) line += (i ? "," : "") + std::to_string(i);
  app_.Session.Opt("optSqlImpTyp2").SetChecked(true);
  ImportText("wide.csv", line + "\n");
  EXPECT_TRUE(MemoHas(Sql(), "Es sind max 999 Spalten/Felder erlaubt, in der Tabelle befinden sich aber 1000"));
  EXPECT_TRUE(Cds().AllRows().empty());
  EXPECT_EQ(app_.ErrorSql, 1);
}

TEST_F(DataOpsFb, AMissingFileSetsTheBreakAndAnEmptyFileNameToo) {
  app_.Session.Opt("sqlimpFile").SetText("fehlt.csv");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  EXPECT_TRUE(MemoHas(Sql(), "Datei " + dir_ + "/fehlt.csv nicht gefunden")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);  // counted, so that the run does not end as a success
  // A run keeps the break (outside a run the task's end clears it again).
  app_.Session.Opt("sqlimpFile").SetText("  ");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Clear);
  EXPECT_TRUE(app_.kvnBreak);
  EXPECT_TRUE(MemoHas(Sql(), "Keine Importdatei angegeben. Auftrag wird mit \"kvnBreak\" beendet"));
  EXPECT_FALSE(MemoHas(Sql(), "Import ist leer"));
}

TEST_F(DataOpsFb, AnXlsxWorkbookIsConvertedBesideItselfAndImported) {
  const std::string book = dir_ + "/Mappe.xlsx";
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
  EXPECT_TRUE(FileExists(dir_ + "/Mappe.csv"));
  EXPECT_TRUE(MemoHas(Sql(), " Titel : \"Liste\"")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), " Tabelle : \"Preise\""));
  ASSERT_EQ(Cds().AllRows().size(), 5u) << MemoDump(Sql());
  EXPECT_EQ(Cds().Fields()[1].Column.Name, "XF002_PREIS");
  EXPECT_EQ(Cell(0, 0), "Tür;groß");
  EXPECT_EQ(Cell(0, 1), "12,5");  // numbers in the program's form, dates as dates
  EXPECT_EQ(Cell(1, 1), "3");
  EXPECT_EQ(Cell(2, 1), "05.03.2024 06:30:00");
  EXPECT_EQ(Cell(3, 1), "29.02.2024");
  // A cell's line break stays in its cell: the row is one row.
  EXPECT_EQ(Cell(4, 0), "Zeile 1\nZeile 2");
  EXPECT_EQ(Cell(4, 1), "zwei\r\nZeilen");
  EXPECT_FALSE(MemoHas(Sql(), "Warnung")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Import : 5 Zeilen importiert")) << MemoDump(Sql());
}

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
  for (const char* name : {"alt.xls", "alt.csv"}) {
    app_.Log.dxMemoSql.Clear();
    app_.ErrorSql = 0;
    WriteText(dir_ + "/" + name, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0') + "x;y\n");
    app_.Session.Opt("sqlimpFile").SetText(name);
    ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
    EXPECT_TRUE(Cds().AllRows().empty()) << name;
    EXPECT_TRUE(MemoHas(Sql(), "eingelesen werden nur CSV-, TXT- und XLSX-Dateien")) << MemoDump(Sql());
    EXPECT_EQ(app_.ErrorSql, 1);
  }
}

TEST_F(DataOpsFb, AFileGoesIntoABlobColumnWithItsExtension) {
  const std::string bytes("\x89PNG\0\x01\x02", 7);
  WriteText(dir_ + "/bild.png", bytes);
  app_.Session.Opt("sqlimpFile").SetText("bild.png");
  Statement("<kvnblock>\n <tab>DATEN</tab>\n <ext>EXT</ext>\n <img>IMAGE</img>\n</kvnblock>");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Blob);
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  auto rows = Select("select ext, octet_length(image) from daten");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "png");
  EXPECT_EQ(rows[0][1], "7");
}

TEST_F(DataOpsFb, ABlobBlockWithoutImgIsRefusedBeforeTheDatabase) {
  app_.Session.Opt("sqlimpFile").SetText("x.png");
  Statement("<kvnblock><tab>DATEN</tab></kvnblock>");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Blob);
  EXPECT_TRUE(MemoHas(Sql(), "Fehlende oder leere Angabe <img></img>"));
  EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1));
}

TEST_F(DataOpsFb, ScriptReadingReplacesTheStatement) {
  WriteText(dir_ + "/s.sql", "select 1\r\nfrom rdb$database\r\n");
  JobSession& s = app_.Session;
  s.Opt("sqlScriptFolder").SetText(dir_);
  s.Opt("sqlScriptFile").SetText("s.sql");
  Statement("alt");
  ops_->Import().SqlImpScriptPropertiesButtonClick();
  ASSERT_EQ(s.SqlStatement.Count(), 2);
  EXPECT_EQ(s.SqlStatement[1], "from rdb$database");
  s.Opt("sqlScriptFile").SetText("nein.sql");
  ops_->Import().SqlImpScriptPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Script lesen : Fehler: Datei " + dir_ + "/nein.sql nicht gefunden")) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
