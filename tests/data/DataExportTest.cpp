// The export of what the grid shows into XLS, XLSX, TXT/CSV, HTML, XML and SQL files,
// read back with python3-xlrd and python3-openpyxl, with the attachment fields and the
// empty result.
#include <ctime>
#include <filesystem>

#include "DataOpsTestEnv.h"

namespace kv::test {
namespace {

// The result of ReadFileBytes is dropped, so a caller learns of a failed read only through the
// text it gets: the find or comparison that follows misses and prints what was there.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  (void)ReadFileBytes(path, bytes);
  return bytes;
}

// The fixture checks all six format boxes; a test that wants fewer sets the boxes again itself.
// TextExports and Attachments derive from it and so start from the same options.
class ExportFb : public DataOpsFb {
 protected:
  void SetUp() override {
    // The base class prepares first, so that the options set below stand on top of what it leaves.
    DataOpsFb::SetUp();
    JobSession& s = app_.Session;
    s.Opt("sqlExpFolder").SetText(dir_ + "/out");
    // The typed name ends in .xls on purpose: the export drops that ending and adds the one of the
    // format, so report.xls becomes report.XLS, report.TXT and so on, the names Base() is made
    // for.
    s.Opt("sqlExpFile").SetText("report.xls");
    s.Opt("sqlExpReportName").SetText("ARTIKEL");
    // The number in the option name picks the format: 1 XLS, 2 XLSX, 3 TXT or CSV, 4 HTML, 5 XML,
    // 6 SQL. The loops in the later tests rely on the same numbers.
    for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(true);
  }
  // Fills the import buffer with three rows whose fields become XF001_NR, XF002_NAME and
  // XF003_PREIS. The second row carries both quote marks and a price with a thousands dot, which
  // the spreadsheets keep as text. The ASSERT_EQ leaves only this helper, so the calling test
  // still runs on after a failure.
  void ImportSample() {
    app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
    app_.Session.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
    ImportText("a.csv", "Nr;Name;Preis\n7;Oslo;1234,5\n8;O'Neil \"x\";1.234,5\n9;ABC;-3\n");
    ASSERT_EQ(Cds().AllRows().size(), 3u) << MemoDump(Sql());
  }
  // Runs a python snippet that prints its findings; the output.
  std::string Python(const std::string& code) {
    // The snippet goes into a file instead of the command line, so its quotes need no shell
    // escaping. A further call overwrites check.py and check.out; the returned string is what
    // remains of the earlier one.
    WriteText(dir_ + "/check.py", code);
    // Error output goes into the same file, so a Python traceback shows up in the failure message
    // of the next line.
    const std::string cmd = "/usr/bin/python3 '" + dir_ + "/check.py' > '" + dir_ + "/check.out' 2>&1";
    // EXPECT_EQ and not ASSERT_EQ, because an ASSERT macro returns without a value and this method
    // returns a string.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadAll(dir_ + "/check.out");
    return ReadAll(dir_ + "/check.out");
  }
  // The path without an extension. Tests append the extension in capitals, as the export writes
  // it, which matters where file names are case-sensitive.
  std::string Base() { return dir_ + "/out/report"; }
};

TEST_F(ExportFb, AllSixFormatsAreWrittenUnderTheBaseNameWithoutTheTypedExtension) {
  ImportSample();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  for (const char* ext : {".XLS", ".XLSX", ".TXT", ".HTML", ".XML", ".SQL"})
    EXPECT_TRUE(FileExists(Base() + ext)) << ext << "\n" << MemoDump(Sql());
  // The count is of data rows; the heading line is not among the three.
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export : 3 Zeilen exportiert"));
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export : beendet"));
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());

  // Prints the sheet name and then a line per row, with xlrd's cell type beside the value: 1 is
  // text, 2 is a number. So the checks below tell the number 7.0 from a text "7".
  const std::string xls = Python(
      "import xlrd\nb=xlrd.open_workbook('" + Base() + ".XLS')\ns=b.sheet_by_index(0)\nprint(s.name)\n"
      "for r in range(s.nrows):\n  print([(c.ctype, c.value) for c in s.row(r)])\n");
  // The sheet takes its name from sqlExpReportName, not from the file name.
  EXPECT_NE(xls.find("ARTIKEL\n"), std::string::npos) << xls;
  // The document properties, read from the compound document's property streams.
  const std::string props = Python("import olefile\no=olefile.OleFileIO('" + Base() +
                                   ".XLS')\nm=o.get_metadata()\nprint(m.title, m.creating_application, m.company)\n");
  // olefile returns these properties as bytes, hence the b'...' in the expected text.
  EXPECT_NE(props.find("b'ARTIKEL' b'karVeno' b'Brodalwick GmbH'"), std::string::npos) << props;
  EXPECT_NE(xls.find("[(1, 'XF001_NR'), (1, 'XF002_NAME'), (1, 'XF003_PREIS')]"), std::string::npos) << xls;
  EXPECT_NE(xls.find("[(2, 7.0), (1, 'Oslo'), (2, 1234.5)]"), std::string::npos) << xls;
  // "1234,5" of the first row became the number 1234.5, while "1.234,5" with its thousands dot
  // stays a text cell exactly as imported.
  EXPECT_NE(xls.find("(1, '1.234,5')"), std::string::npos) << xls;

  // The same result through openpyxl: sheet name and document title both come from the report
  // name, A1 shows the fill of the heading row, and C2 the number format of the first price.
  const std::string xlsx = Python(
      "import openpyxl\nb=openpyxl.load_workbook('" + Base() + ".XLSX')\ns=b.active\nprint(s.title, b.properties.title)\n"
      "print(s['A1'].fill.fgColor.rgb)\nprint(s['C2'].number_format)\n"
      "for row in s.iter_rows(values_only=True):\n  print(row)\n");
  EXPECT_NE(xlsx.find("ARTIKEL ARTIKEL"), std::string::npos) << xlsx;
  EXPECT_NE(xlsx.find("FFA6CAF0"), std::string::npos) << xlsx;
  EXPECT_NE(xlsx.find("0.00"), std::string::npos) << xlsx;
  // This is how Python prints the tuple: the text holds both quote marks, so it stands in single
  // quotes with the inner one escaped by a backslash. The 8 is a number, the price a text.
  EXPECT_NE(xlsx.find("(8, 'O\\'Neil \"x\"', '1.234,5')"), std::string::npos) << xlsx;

  const std::string sql = ReadAll(Base() + ".SQL");
  // Imported fields are text, so even 7 and 1234,5 stand in quotes here. Columns of a query that
  // are numbers are written bare, as TheSqlScriptKeepsNullApartFromAnEmptyText shows.
  EXPECT_NE(sql.find("INSERT INTO ARTIKEL(\"XF001_NR\",\"XF002_NAME\",\"XF003_PREIS\")VALUES('7','Oslo','1234,5');\r\n"),
            std::string::npos)
      << sql;
  // A single quote inside an SQL text is doubled; the double quotes need no change.
  EXPECT_NE(sql.find("'O''Neil \"x\"'"), std::string::npos) << sql;
  const std::string txt = ReadAll(Base() + ".TXT");
  // No OptSqlExpCsv box is checked here, so the file ends in .TXT and the fields are separated by
  // "|".
  EXPECT_EQ(txt.substr(0, txt.find("\r\n")), "XF001_NR|XF002_NAME|XF003_PREIS");
  EXPECT_NE(ReadAll(Base() + ".HTML").find("<td>O'Neil &quot;x&quot;</td>"), std::string::npos);
}

// separator and quoteChar are pasted into single-quoted Python literals. That is why the tab is
// given as backslash and t, and the single quote with a backslash before it.
struct TextExportCase {
  const char* name;
  const char* separatorBox;  // OptSqlExpCsv3 tab, 4 comma, 5 semicolon; "" for "|"
  const char* separator;     // as Python writes it
  CheckState quote;          // OptSqlExpCsv6: unchecked none, checked ', grayed "
  const char* quoteChar;     // as Python writes it
};

class TextExports : public ExportFb, public ::testing::WithParamInterface<TextExportCase> {};

// Values holding the separator, both quote marks, CR and LF, and German decimals with
// "," as separator: Python's csv module reads every field back as it was.
TEST_P(TextExports, ReadBackWithPythonsCsvModule) {
  const TextExportCase& c = GetParam();
  JobSession& s = app_.Session;
  // Leaves box 3 alone checked, in place of the six the fixture set.
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 3);
  // This box gives the text file the ending .CSV, the name read back below; without it the other
  // tests find .TXT.
  s.Opt("OptSqlExpCsv2").SetChecked(true);
  if (*c.separatorBox) s.Opt(c.separatorBox).SetChecked(true);
  // The box has three states, so its state is set directly; SetChecked could not ask for the
  // grayed one.
  s.Opt("OptSqlExpCsv6").SetState(c.quote);
  // The first row holds the comma, semicolon and pipe in one field, the second both quote marks,
  // the third a CR LF and a lone LF. The price 87.10 is exported as 87,10, so with a comma as
  // separator it must be quoted too, although the quote box is unchecked in that case.
  Statement(R"(select 1 as nr, 'a,b;c|d' as t, cast(87.10 as numeric(9,2)) as p from rdb$database union all
select 2, 'sag "hi" und ''so''', -3.5 from rdb$database union all
select 3, 'zwei' || ascii_char(13) || ascii_char(10) || 'Zeilen' || ascii_char(10) || 'x', 0 from rdb$database)");
  // The select has to run first, since the export writes the result that the grid was given by it.
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  // newline='' keeps Python from changing the line ends before the csv module sees them. Printing
  // as JSON gives one fixed spelling for quotes, CR and LF, whichever separator and quote mark the
  // case uses.
  const std::string out = Python("import csv, json\nrows=list(csv.reader(open('" + Base() +
                                 ".CSV', newline='', encoding='cp1252'), delimiter='" + c.separator +
                                 "', quotechar='" + c.quoteChar + "'))\nprint(json.dumps(rows))\n");
  EXPECT_NE(out.find(R"([["NR", "T", "P"], ["1", "a,b;c|d", "87,10"], ["2", "sag \"hi\" und 'so'", "-3,50"], )"
                     R"(["3", "zwei\r\nZeilen\nx", "0,00"]])"),
            std::string::npos)
      << out << ReadAll(Base() + ".CSV");
}

// The two cases without a quote mark are read with the double quote all the same: fields that need
// quoting get it even when the box is unchecked.
INSTANTIATE_TEST_SUITE_P(
    Marks, TextExports,
    ::testing::Values(TextExportCase{"CommaWithoutQuoteMark", "OptSqlExpCsv4", ",", CheckState::Unchecked, "\""},
                      TextExportCase{"SemicolonWithDoubleQuotes", "OptSqlExpCsv5", ";", CheckState::Grayed, "\""},
                      TextExportCase{"PipeWithSingleQuotes", "", "|", CheckState::Checked, "\\'"},
                      TextExportCase{"TabWithoutQuoteMark", "OptSqlExpCsv3", "\\t", CheckState::Unchecked, "\""}),
    [](const auto& p) { return std::string(p.param.name); });

// Bytes that are no UTF-8 and control characters keep the XML well-formed (written in
// base64, marked so); field names and a report name with quotes are identifiers in the
// SQL script, which runs as it is written.
TEST_F(ExportFb, TheXmlStaysWellFormedAndTheSqlScriptQuotesItsNames) {
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 5 || k == 6);
  // Inside double quotes the single quote, the semicolon and the dashes are plain characters of
  // one identifier; unquoted, they would end the INSERT and start another statement.
  const std::string table = "T'; drop table lager; --";
  s.Opt("sqlExpReportName").SetText(table);
  // A value for each rule: a column name with a double quote, the bytes C3 FF 00 that are no
  // UTF-8, the character 1 that XML 1.0 does not allow, and a trailing CR that an XML parser turns
  // into LF unless it is written as a character reference.
  Statement(R"(select 1 as "Sp""x", cast(x'C3FF00' as varchar(3) character set octets) as bin,
'Tür' || ascii_char(1) as ctl, 'a<b&c' || ascii_char(13) as t from rdb$database)");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  // Fields marked kodierung="base64" are decoded and so print as b'...', the others as plain text.
  // The checks below therefore see both the value and whether it was encoded: BIN and CTL were, T
  // was not.
  const std::string xml = Python("import xml.etree.ElementTree as E, base64\nfor f in E.parse('" + Base() +
                                 ".XML').getroot().iter('Feld'):\n  v=f.text or ''\n"
                                 "  if f.get('kodierung')=='base64': v=base64.b64decode(v)\n"
                                 "  print(f.get('name'), repr(v))\n");
  EXPECT_NE(xml.find(R"(Sp"x '1')"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(BIN b'\xc3\xff\x00')"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(CTL b'T\xc3\xbcr\x01')"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(T 'a<b&c\r')"), std::string::npos) << xml;
  std::string sql = ReadAll(Base() + ".SQL");
  if (sql.rfind("\xEF\xBB\xBF", 0) == 0) sql.erase(0, 3);  // UTF-8: not every character fits Windows-1252
  // rfind with position 0 tests whether the script starts with this text. The double quote in the
  // column name Sp"x is doubled inside its own quotes.
  EXPECT_EQ(sql.rfind(R"(INSERT INTO "T'; drop table lager; --"("Sp""x","BIN","CTL","T")VALUES()", 0), 0u) << sql;
  // Through the database: a table of that name takes the script's row, and LAGER stays.
  auto db = OpenFirebird({path_, "SYSDBA", "x"});
  ASSERT_TRUE(db.ok()) << db.status().text;
  KV_ASSERT_OK((*db)->Execute(R"(create table "T'; drop table lager; --" ("Sp""x" varchar(9),
bin varchar(9) character set octets, ctl varchar(9), t varchar(9)))"));
  // In Firebird a new table can be filled only after the CREATE TABLE is committed, so the INSERT
  // below needs this commit.
  KV_ASSERT_OK((*db)->Commit());
  // The script's head as it stands, with values of its own (the row's bytes are the
  // XML's concern here).
  const std::string head = sql.substr(0, sql.find(")VALUES(") + 8);
  // The head ends behind the eight characters ")VALUES(", so four values and a closing parenthesis
  // complete it. BIN gets null.
  KV_ASSERT_OK((*db)->Execute(head + "'1',null,'x','y')"));
  KV_ASSERT_OK((*db)->Commit());
  // The statement names both tables, so it fails if either is missing. The join condition always
  // holds and the count itself is not looked at.
  auto r = (*db)->Query(R"(select count(*) from "T'; drop table lager; --" join lager on 1 = 1 or 1 = 1)");
  EXPECT_TRUE(r.ok()) << r.status().text;
  // The result is released before its connection is closed.
  if (r.ok()) r->reset();
  (void)(*db)->Close();
}

// BLOB bytes are hexadecimal literals in the SQL script: run through the database, the
// script gives every byte back, also where one literal cannot hold them all.
TEST_F(ExportFb, TheSqlScriptWritesBlobBytesThatTheDatabaseReadsBack) {
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 6);
  s.Opt("sqlExpReportName").SetText("BILDER");
  // The length is given because the text starts with a NUL, where the plain constructor would
  // stop. The seven bytes are NUL, single quote, FF, semicolon, CR, LF and double quote.
  const std::string small("\0'\xFF;\r\n\"x", 7);
  std::string large(40000, '\0');
  // 7 and 256 share no factor, so the pattern runs through all 256 byte values before it repeats:
  // 0, 7, 14 up to 252, then 3. Written as hexadecimal, the 40,000 bytes take 80,000 digits.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 256);
  {
    // This connection is committed and closed inside its own block, so the rows are in place
    // before the select below reads them.
    auto db = OpenFirebird({path_, "SYSDBA", "x"});
    ASSERT_TRUE(db.ok()) << db.status().text;
    // The cast gives both list entries the type pointer to const string, since large itself is not
    // const and the list needs one type. Comparing the address then picks id 1 or 2.
    for (const std::string* b : {&small, static_cast<const std::string*>(&large)})
      KV_ASSERT_OK((*db)->Execute("insert into daten (id, image) values (?, ?)",
                                  {DbValue::OfInt(b == &small ? 1 : 2), DbValue::OfBlob(*b)}));
    // An empty table under the report's name, with the column names of the select, so that the
    // script's INSERTs can run on it unchanged.
    KV_ASSERT_OK((*db)->Execute("create table bilder (id integer, image blob sub_type 0)"));
    KV_ASSERT_OK((*db)->Commit());
    KV_ASSERT_OK((*db)->Close());
  }
  Statement("select id, image from daten order by id");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  const std::string sql = ReadAll(Base() + ".SQL");
  // The raw bytes must not stand in the script, where their quote and line break would cut the
  // statement.
  EXPECT_EQ(sql.find(small), std::string::npos);
  auto db = OpenFirebird({path_, "SYSDBA", "x"});
  ASSERT_TRUE(db.ok()) << db.status().text;
  std::size_t lines = 0;
  // Cuts the script into statements at ");" and the line end. The piece keeps the ")" and leaves
  // out the ";", and the next search starts four characters on. A hexadecimal value cannot contain
  // that mark.
  for (std::size_t at = 0, end; (end = sql.find(");\r\n", at)) != std::string::npos; at = end + 4, ++lines)
    KV_ASSERT_OK((*db)->Execute(sql.substr(at, end + 1 - at)));
  EXPECT_EQ(lines, 2u) << sql.substr(0, 300);
  KV_ASSERT_OK((*db)->Commit());
  auto r = (*db)->Query("select image from bilder order by id");
  ASSERT_TRUE(r.ok()) << r.status().text;
  std::vector<std::string> back;
  while (true) {
    auto more = (*r)->Next();
    ASSERT_TRUE(more.ok()) << more.status().text;
    // Next gives a status and, when that is ok, whether there was a row; false ends the loop.
    if (!*more) break;
    back.push_back((*r)->Value(0).Bytes);
  }
  r->reset();
  // Both selects are ordered by id, so small comes back first and large second.
  EXPECT_EQ(back, (std::vector<std::string>{small, large}));
  (void)(*db)->Close();
}

// A NULL is the bare word null in the SQL script, an empty text stays '' and a number
// is an SQL number: run through the database, the script gives them back as they were,
// into number and date columns too.
TEST_F(ExportFb, TheSqlScriptKeepsNullApartFromAnEmptyText) {
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 6);
  s.Opt("sqlExpReportName").SetText("WERTE");
  // One row with a NULL for a number, a text and a date column beside an empty text, so that the
  // two can be told apart in the script and after it has run.
  Statement(R"(select 1 as id, cast(null as integer) as menge, cast(null as varchar(9)) as name,
cast('' as varchar(9)) as leer, cast(null as date) as tag from rdb$database)");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  const std::string sql = ReadAll(Base() + ".SQL");
  // The whole file is compared: the number is bare, the NULLs are unquoted, LEER is '' and nothing
  // stands before INSERT or behind the line end.
  EXPECT_EQ(sql, "INSERT INTO WERTE(\"ID\",\"MENGE\",\"NAME\",\"LEER\",\"TAG\")VALUES(1,null,null,'',null);\r\n");
  auto db = OpenFirebird({path_, "SYSDBA", "x"});
  ASSERT_TRUE(db.ok()) << db.status().text;
  KV_ASSERT_OK((*db)->Execute("create table werte (id integer, menge integer, name varchar(9), leer varchar(9), tag date)"));
  KV_ASSERT_OK((*db)->Commit());
  // Leaves out the semicolon, which separates statements in a script but is not part of one.
  KV_ASSERT_OK((*db)->Execute(sql.substr(0, sql.find(");") + 1)));
  KV_ASSERT_OK((*db)->Commit());
  auto r = (*db)->Query("select menge, name, leer, tag from werte");
  ASSERT_TRUE(r.ok()) << r.status().text;
  auto more = (*r)->Next();
  ASSERT_TRUE(more.ok() && *more) << more.status().text;
  EXPECT_TRUE((*r)->Value(0).IsNull());
  EXPECT_TRUE((*r)->Value(1).IsNull());
  // LEER must be no NULL and also have no bytes; either check alone would not pin down an empty
  // text.
  EXPECT_FALSE((*r)->Value(2).IsNull());
  EXPECT_EQ((*r)->Value(2).Bytes, "");
  EXPECT_TRUE((*r)->Value(3).IsNull());
  r->reset();
  (void)(*db)->Close();
}

// Dates are date cells with a date format, exact numbers keep their shortest form, and
// the zip entries carry the export's time (openpyxl and unzip read them).
TEST_F(ExportFb, XlsxDatesAreDateCellsAndNumbersExact) {
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 2);
  Statement(R"(select cast('2020-01-15' as date) as tag, cast('2020-01-15 06:30:15' as timestamp) as zeit,
cast(87.10 as numeric(9,2)) as preis, cast(0.1 as double precision) as anteil, 'Text' as t from rdb$database)");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  // Row 2 is the first one under the headings. is_date shows whether openpyxl takes the cell for a
  // date by its number format.
  const std::string out = Python("import openpyxl\nb=openpyxl.load_workbook('" + Base() +
                                 ".XLSX')\nfor c in b.active[2]:\n  print(c.coordinate, c.is_date, repr(c.value), "
                                 "c.number_format)\n");
  EXPECT_NE(out.find("A2 True datetime.datetime(2020, 1, 15, 0, 0) dd\\.mm\\.yyyy"), std::string::npos) << out;
  EXPECT_NE(out.find("B2 True datetime.datetime(2020, 1, 15, 6, 30, 15)"), std::string::npos) << out;
  // The blank behind the number belongs to the check: a value such as 87.10000000000001 would not
  // match it.
  EXPECT_NE(out.find("C2 False 87.1 "), std::string::npos) << out;
  EXPECT_NE(out.find("D2 False 0.1 "), std::string::npos) << out;
  EXPECT_NE(out.find("E2 False 'Text'"), std::string::npos) << out;
  // Reads the sheet's own XML, because Python shows 87.1 for either spelling. The file has to hold
  // 87.10 with the two decimals of the column, and not the nearby 87.09999.
  const std::string sheet = Python("import zipfile\nprint(zipfile.ZipFile('" + Base() +
                                   ".XLSX').read('xl/worksheets/sheet1.xml').decode())\n");
  EXPECT_NE(sheet.find("<v>87.10</v>"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("87.09999"), std::string::npos) << sheet;
  // Zip dates start in 1980, so that year, or a month and day of 00, would show entries written
  // without a time.
  const std::string list = Python("import subprocess\nprint(subprocess.run(['unzip', '-l', '" + Base() +
                                  ".XLSX'], capture_output=True, text=True).stdout)\n");
  EXPECT_EQ(list.find("1980"), std::string::npos) << list;
  EXPECT_EQ(list.find("00-00"), std::string::npos) << list;
  // The datetime constructor raises an error for a month or day of 0, which ends the snippet with
  // a failure that Python() reports.
  const std::string times = Python("import zipfile, datetime\nfor i in zipfile.ZipFile('" + Base() +
                                   ".XLSX').infolist():\n  print(datetime.datetime(*i.date_time).year)\n");
  // tm_year counts from 1900, hence the sum. Local time is used, as zip entries carry no time
  // zone.
  EXPECT_NE(times.find(std::to_string(1900 + [] {
                         const std::time_t now = std::time(nullptr);
                         std::tm t{};
                         localtime_r(&now, &t);
                         return t.tm_year;
                       }())),
            std::string::npos)
      << times;
}

TEST_F(ExportFb, AHiddenColumnIsMissingFromTheSpreadsheetsButNotFromTheSql) {
  ImportSample();
  // Index 1 is XF002_NAME, the middle column, so the price has to move up beside the number in the
  // sheet.
  Cds().Fields()[1].Visible = false;
  ops_->Export().sqlExpSavePropertiesButtonClick();
  const std::string xlsx = Python("import openpyxl\ns=openpyxl.load_workbook('" + Base() +
                                  ".XLSX').active\nprint(next(s.iter_rows(values_only=True)))\n");
  EXPECT_NE(xlsx.find("('XF001_NR', 'XF003_PREIS')"), std::string::npos) << xlsx;
  EXPECT_NE(ReadAll(Base() + ".SQL").find("\"XF002_NAME\""), std::string::npos);
}

TEST_F(ExportFb, AnEmptyResultGivesTheInfoRowsOnlyWhenAskedFor) {
  ImportSample();
  // The import ran first, so the buffer has its fields but, after the clearing, no rows.
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Clear);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "keine Daten zum Exportieren vorhanden")) << MemoDump(Sql());
  EXPECT_FALSE(FileExists(Base() + ".XLS"));
  // With this box the export of an empty result writes a file after all: the heading Info and one
  // row with the notice.
  app_.Session.Opt("OptSQLExtEmpty").SetChecked(true);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  const std::string xls = Python("import xlrd\ns=xlrd.open_workbook('" + Base() +
                                 ".XLS').sheet_by_index(0)\nprint([s.cell_value(r,0) for r in range(s.nrows)])\n");
  EXPECT_NE(xls.find("['Info', 'Keine Daten vorhanden']"), std::string::npos) << xls;
}

// fields and expSave hold extensions only; the test puts Base() before them. An empty extension
// stands for an empty text, not for the bare base name.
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
  // Clears the six boxes of the fixture before the case checks its own.
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(false);
  for (int f : c.formats) s.Opt("OptSqlExpTyp" + std::to_string(f)).SetChecked(true);
  for (int b : c.boxes) s.Opt("OptSqlExtDatei" + std::to_string(b)).SetChecked(true);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  for (const auto& [field, ext] : c.fields)
    EXPECT_EQ(s.Opt(field).Text(), *ext ? Base() + ext : std::string()) << field;
  // With one box the last file written also becomes sqlExpSave; with two boxes it stays empty as
  // it was.
  EXPECT_EQ(ops_->Export().sqlExpSave(), *c.expSave ? Base() + c.expSave : std::string());
  EXPECT_TRUE(s.Opt("XMA1").Checked());
}

// In the first case XLS and TXT are written, but the single box 3 fills XMAD2 with the TXT file
// and leaves XMAD empty. In the second, box 1 fills XMAD with the XLS file and box 3 fills XMAD2.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Attachments,
    ::testing::Values(AttachCase{"OneBoxTakesTheLastFile", {3}, {1, 3}, {{"XMAD2", ".TXT"}, {"XMAD", ""}}, ".TXT"},
                      AttachCase{"TwoBoxesTakeTheirOwnFormats",
                                 {1, 3},
                                 {1, 3},
                                 {{"XMAD", ".XLS"}, {"XMAD2", ".TXT"}},
                                 ""}),
    [](const auto& p) { return std::string(p.param.name); });

// The boxes form groups: 1 and 2 exclude each other, so do the separators 3 and 5, and checking a
// separator leaves 2 and the quote box 6 as they are.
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
  // The link works both ways: taking away the display unchecks the export, and checking the export
  // brings the display back.
  s.Opt("OptSqlAnzeige").SetChecked(false);
  EXPECT_FALSE(s.Opt("OptSqlExport").Checked());
  s.Opt("OptSqlExport").SetChecked(true);
  EXPECT_TRUE(s.Opt("OptSqlAnzeige").Checked());
}

TEST_F(ExportFb, TheClipboardGetsCaptionsAndRowsAndOpeningNeedsAFile) {
  std::string clip;
  // The handler stores the text in a local variable, so the copy can be checked without a desktop.
  ops_->Export().SetClipboard = [&](const std::string& t) { clip = t; };
  // Called before anything is imported, to get the message for an empty buffer.
  ops_->Export().sqlExpClipPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Clipboard : Fehler: keine Daten zum Kopieren vorhanden"));
  ImportSample();
  ops_->Export().sqlExpClipPropertiesButtonClick();
  EXPECT_EQ(clip.substr(0, clip.find("\r\n")), "XF001_NR\tXF002_NAME\tXF003_PREIS");
  EXPECT_NE(clip.find("7\tOslo\t1234,5\r\n"), std::string::npos);

  // Nothing has been exported in this test, so there is no file to open yet.
  ops_->Export().sqlExpLoadPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export-Anzeige : keine Datei zum Anzeigen vorhanden")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorCount, 1);
  EXPECT_EQ(app_.ErrorSql, 0);  // a general error, not a data error
  std::string opened;
  ops_->Export().OpenFile = [&](const std::string& p, std::string&) {
    opened = p;
    return true;
  };
  // Names a file directly; a.csv is the one ImportSample wrote. The handler then has to receive
  // exactly this path.
  ops_->Export().SetExpSave(dir_ + "/a.csv");
  ops_->Export().sqlExpLoadPropertiesButtonClick();
  EXPECT_EQ(opened, dir_ + "/a.csv");
}

// The grid keeps 10,000 rows; the export writes every row of the result.
TEST_F(ExportFb, AResultLongerThanTheGridsWindowIsExportedWhole) {
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 2 || k == 3);
  // Joining the table with itself gives enough rows for 10,050 numbered ones, 50 more than the
  // grid keeps.
  Statement("select first 10050 row_number() over () as nr from rdb$types a, rdb$types b");
  tasks_->sqlSelectPropertiesButtonClick();
  // Makes sure the grid holds only its window; otherwise the checks below would say nothing about
  // the rows beyond it.
  ASSERT_EQ(tasks_->Grid().QueryRows.Rows().size(), kGridWindowRows);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export : 10.050 Zeilen exportiert")) << MemoDump(Sql());
  const std::string txt = ReadAll(Base() + ".TXT");
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = txt.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // One heading line and 10,050 rows.
  EXPECT_EQ(lines, 10051u);
  // The place where the grid's window ends: row 10001 has to follow 10000 without a gap or a
  // repeat.
  EXPECT_NE(txt.find("\r\n10000\r\n10001\r\n"), std::string::npos);
  EXPECT_EQ(txt.substr(txt.size() - 7), "10050\r\n");
  // The sheet, written into the zip in pieces, holds every row in order.
  const std::string xlsx = Python("import openpyxl\nws=openpyxl.load_workbook('" + Base() +
                                  ".XLSX').active\nv=[r[0] for r in ws.iter_rows(values_only=True)]\n"
                                  "print(len(v), v[0], v[10000], v[-1], v[1:] == list(range(1, 10051)))\n");
  EXPECT_NE(xlsx.find("10051 NR 10000 10050 True\n"), std::string::npos) << xlsx;
}

// The report name is the table name of the INSERTs, so a blank one leaves out the SQL file with a
// message, while the other formats are still written.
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
  // Without a file name the export makes one up itself.
  s.Opt("sqlExpFile").SetText("");
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 3);
  s.Opt("OptSqlExpCsv2").SetChecked(true);
  s.Opt("OptSqlExpCsv5").SetChecked(true);
  s.Opt("OptSqlExpCsv6").SetChecked(true);
  // With this box a file is written even if the select gives no rows.
  s.Opt("OptSQLExtEmpty").SetChecked(true);
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  // The second export follows at once and must not overwrite the first, so the made-up names have
  // to differ; the count of two CSV files below shows it.
  ops_->Export().sqlExpSavePropertiesButtonClick();
  int csv = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/out")) csv += e.path().extension() == ".CSV";
  EXPECT_EQ(csv, 2) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
