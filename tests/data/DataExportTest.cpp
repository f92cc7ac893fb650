// The export of what the grid shows into XLS, XLSX, TXT/CSV, HTML, XML and SQL files,
// read back with python3-xlrd and python3-openpyxl, with the attachment fields and the
// empty result.
#include <filesystem>

#include "DataOpsTestEnv.h"

namespace kv::test {
namespace {

std::string ReadAll(const std::string& path) {
  std::string bytes;
  (void)ReadFileBytes(path, bytes);
  return bytes;
}

class ExportFb : public DataOpsFb {
 protected:
  void SetUp() override {
    DataOpsFb::SetUp();
    JobSession& s = app_.Session;
    s.Opt("sqlExpFolder").SetText(dir_ + "/out");
    s.Opt("sqlExpFile").SetText("report.xls");
    s.Opt("sqlExpReportName").SetText("ARTIKEL");
    for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(true);
  }
  void ImportSample() {
    app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
    app_.Session.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
    ImportText("a.csv", "Nr;Name;Preis\n7;Oslo;1234,5\n8;O'Neil \"x\";1.234,5\n9;ABC;-3\n");
    ASSERT_EQ(Cds().AllRows().size(), 3u) << MemoDump(Sql());
  }
  // Runs a python snippet that prints its findings; the output.
  std::string Python(const std::string& code) {
    WriteText(dir_ + "/check.py", code);
    const std::string cmd = "/usr/bin/python3 '" + dir_ + "/check.py' > '" + dir_ + "/check.out' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadAll(dir_ + "/check.out");
    return ReadAll(dir_ + "/check.out");
  }
  std::string Base() { return dir_ + "/out/report"; }
};

TEST_F(ExportFb, AllSixFormatsAreWrittenUnderTheBaseNameWithoutTheTypedExtension) {
  ImportSample();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  for (const char* ext : {".XLS", ".XLSX", ".TXT", ".HTML", ".XML", ".SQL"})
    EXPECT_TRUE(FileExists(Base() + ext)) << ext << "\n" << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export : 3 Zeilen exportiert"));
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export : beendet"));
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());

  const std::string xls = Python(
      "import xlrd\nb=xlrd.open_workbook('" + Base() + ".XLS')\ns=b.sheet_by_index(0)\nprint(s.name)\n"
      "for r in range(s.nrows):\n  print([(c.ctype, c.value) for c in s.row(r)])\n");
  EXPECT_NE(xls.find("ARTIKEL\n"), std::string::npos) << xls;
  // The document properties, read from the compound document's property streams.
  const std::string props = Python("import olefile\no=olefile.OleFileIO('" + Base() +
                                   ".XLS')\nm=o.get_metadata()\nprint(m.title, m.creating_application, m.company)\n");
  EXPECT_NE(props.find("b'ARTIKEL' b'karVeno' b'Brodalwick GmbH'"), std::string::npos) << props;
  EXPECT_NE(xls.find("[(1, 'XF001_NR'), (1, 'XF002_NAME'), (1, 'XF003_PREIS')]"), std::string::npos) << xls;
  EXPECT_NE(xls.find("[(2, 7.0), (1, 'Oslo'), (2, 1234.5)]"), std::string::npos) << xls;
  EXPECT_NE(xls.find("(1, '1.234,5')"), std::string::npos) << xls;

  const std::string xlsx = Python(
      "import openpyxl\nb=openpyxl.load_workbook('" + Base() + ".XLSX')\ns=b.active\nprint(s.title, b.properties.title)\n"
      "print(s['A1'].fill.fgColor.rgb)\nprint(s['C2'].number_format)\n"
      "for row in s.iter_rows(values_only=True):\n  print(row)\n");
  EXPECT_NE(xlsx.find("ARTIKEL ARTIKEL"), std::string::npos) << xlsx;
  EXPECT_NE(xlsx.find("FFA6CAF0"), std::string::npos) << xlsx;
  EXPECT_NE(xlsx.find("0.00"), std::string::npos) << xlsx;
  EXPECT_NE(xlsx.find("(8, 'O\\'Neil \"x\"', '1.234,5')"), std::string::npos) << xlsx;

  const std::string sql = ReadAll(Base() + ".SQL");
  EXPECT_NE(sql.find("INSERT INTO ARTIKEL(\"XF001_NR\",\"XF002_NAME\",\"XF003_PREIS\")VALUES('7','Oslo','1234,5');\r\n"),
            std::string::npos)
      << sql;
  EXPECT_NE(sql.find("'O''Neil \"x\"'"), std::string::npos) << sql;
  const std::string txt = ReadAll(Base() + ".TXT");
  EXPECT_EQ(txt.substr(0, txt.find("\r\n")), "XF001_NR|XF002_NAME|XF003_PREIS");
  EXPECT_NE(ReadAll(Base() + ".HTML").find("<td>O'Neil &quot;x&quot;</td>"), std::string::npos);
}

TEST_F(ExportFb, AHiddenColumnIsMissingFromTheSpreadsheetsButNotFromTheSql) {
  ImportSample();
  Cds().Fields()[1].Visible = false;
  ops_->Export().sqlExpSavePropertiesButtonClick();
  const std::string xlsx = Python("import openpyxl\ns=openpyxl.load_workbook('" + Base() +
                                  ".XLSX').active\nprint(next(s.iter_rows(values_only=True)))\n");
  EXPECT_NE(xlsx.find("('XF001_NR', 'XF003_PREIS')"), std::string::npos) << xlsx;
  EXPECT_NE(ReadAll(Base() + ".SQL").find("\"XF002_NAME\""), std::string::npos);
}

TEST_F(ExportFb, AnEmptyResultGivesTheInfoRowsOnlyWhenAskedFor) {
  ImportSample();
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Clear);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "keine Daten zum Exportieren vorhanden")) << MemoDump(Sql());
  EXPECT_FALSE(FileExists(Base() + ".XLS"));
  app_.Session.Opt("OptSQLExtEmpty").SetChecked(true);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  const std::string xls = Python("import xlrd\ns=xlrd.open_workbook('" + Base() +
                                 ".XLS').sheet_by_index(0)\nprint([s.cell_value(r,0) for r in range(s.nrows)])\n");
  EXPECT_NE(xls.find("['Info', 'Keine Daten vorhanden']"), std::string::npos) << xls;
}

struct AttachCase {
  const char* name;
  std::vector<int> boxes;       // OptSqlExtDatei k
  std::vector<int> formats;     // OptSqlExpTyp k
  std::vector<std::pair<const char*, const char*>> fields;  // attachment field, extension ("" empty)
  const char* expSave;          // extension of sqlExpSave ("" unchanged)
};

class Attachments : public ExportFb, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(Attachments, FollowTheBoxes) {
  const AttachCase& c = GetParam();
  ImportSample();
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(false);
  for (int f : c.formats) s.Opt("OptSqlExpTyp" + std::to_string(f)).SetChecked(true);
  for (int b : c.boxes) s.Opt("OptSqlExtDatei" + std::to_string(b)).SetChecked(true);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  for (const auto& [field, ext] : c.fields)
    EXPECT_EQ(s.Opt(field).Text(), *ext ? Base() + ext : std::string()) << field;
  EXPECT_EQ(ops_->Export().sqlExpSave(), *c.expSave ? Base() + c.expSave : std::string());
  EXPECT_TRUE(s.Opt("XMA1").Checked());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Attachments,
    ::testing::Values(AttachCase{"OneBoxTakesTheLastFile", {3}, {1, 3}, {{"XMAD2", ".TXT"}, {"XMAD", ""}}, ".TXT"},
                      AttachCase{"TwoBoxesTakeTheirOwnFormats",
                                 {1, 3},
                                 {1, 3},
                                 {{"XMAD", ".XLS"}, {"XMAD2", ".TXT"}},
                                 ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExportFb, TheTextBoxesExcludeEachOtherAndTheExportNeedsTheDisplay) {
  JobSession& s = app_.Session;
  s.Opt("OptSqlExpCsv1").SetChecked(true);
  s.Opt("OptSqlExpCsv2").SetChecked(true);
  EXPECT_FALSE(s.Opt("OptSqlExpCsv1").Checked());
  s.Opt("OptSqlExpCsv3").SetChecked(true);
  s.Opt("OptSqlExpCsv6").SetChecked(true);
  s.Opt("OptSqlExpCsv5").SetChecked(true);
  EXPECT_FALSE(s.Opt("OptSqlExpCsv3").Checked());
  EXPECT_TRUE(s.Opt("OptSqlExpCsv2").Checked());
  EXPECT_TRUE(s.Opt("OptSqlExpCsv6").Checked());
  s.Opt("OptSqlExport").SetChecked(true);
  s.Opt("OptSqlAnzeige").SetChecked(false);
  EXPECT_FALSE(s.Opt("OptSqlExport").Checked());
  s.Opt("OptSqlExport").SetChecked(true);
  EXPECT_TRUE(s.Opt("OptSqlAnzeige").Checked());
}

TEST_F(ExportFb, TheClipboardGetsCaptionsAndRowsAndOpeningNeedsAFile) {
  std::string clip;
  ops_->Export().SetClipboard = [&](const std::string& t) { clip = t; };
  ops_->Export().sqlExpClipPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Clipboard : Fehler: keine Daten zum Kopieren vorhanden"));
  ImportSample();
  ops_->Export().sqlExpClipPropertiesButtonClick();
  EXPECT_EQ(clip.substr(0, clip.find("\r\n")), "XF001_NR\tXF002_NAME\tXF003_PREIS");
  EXPECT_NE(clip.find("7\tOslo\t1234,5\r\n"), std::string::npos);

  ops_->Export().sqlExpLoadPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export-Anzeige : keine Datei zum Anzeigen vorhanden")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorCount, 1);
  EXPECT_EQ(app_.ErrorSql, 0);  // a general error, not a data error
  std::string opened;
  ops_->Export().OpenFile = [&](const std::string& p, std::string&) {
    opened = p;
    return true;
  };
  ops_->Export().SetExpSave(dir_ + "/a.csv");
  ops_->Export().sqlExpLoadPropertiesButtonClick();
  EXPECT_EQ(opened, dir_ + "/a.csv");
}

TEST_F(ExportFb, AResultLongerThanTheGridsWindowIsAnError) {
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 3);
  Statement("select a.rdb$type, b.rdb$type_name from rdb$types a, rdb$types b");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "Zeilen, das Raster hält nur 10.000 davon; nur diese werden exportiert")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_TRUE(FileExists(Base() + ".TXT"));
}

TEST_F(ExportFb, ABlankReportNameWritesNoSqlFile) {
  ImportSample();
  app_.Session.Opt("sqlExpReportName").SetText(" ");
  ops_->Export().sqlExpSavePropertiesButtonClick();
  EXPECT_FALSE(FileExists(Base() + ".SQL"));
  EXPECT_TRUE(MemoHas(Sql(), "kein Tabellen-Name im Feld Report-Name angegeben"));
  EXPECT_TRUE(FileExists(Base() + ".XLSX"));
}

TEST_F(ExportFb, AQueryResultIsExportedAndWithoutAFileNameTheStampNamesIt) {
  Statement("select nr, name from lager");
  JobSession& s = app_.Session;
  s.Opt("sqlExpFile").SetText("");
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 3);
  s.Opt("OptSqlExpCsv2").SetChecked(true);
  s.Opt("OptSqlExpCsv5").SetChecked(true);
  s.Opt("OptSqlExpCsv6").SetChecked(true);
  s.Opt("OptSQLExtEmpty").SetChecked(true);
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  int csv = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/out")) csv += e.path().extension() == ".CSV";
  EXPECT_EQ(csv, 2) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
