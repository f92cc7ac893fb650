// Every column type of embedded Firebird, the Firebird server and MariaDB, at the edges
// of its range, with the fractions, bytes and lengths it holds, empty and NULL, exported
// in every format (CSV, TXT, XLS, XLSX, HTML, XML, SQL). Each file is read back by the
// standard reader of its kind and compared value by value with the exact text of the
// value; the SQL script is loaded by the database's own client (isql-fb, mariadb) into
// a table of the same types, which the engine itself compares with the original,
// column by column.
#include <cstdlib>

#include "ForeignReaders.h"
#include "SourceFixture.h"
#include "tasks/data/export/ExportValues.h"

namespace kv::test {
namespace {

// What a value is to a spreadsheet and to XML: a number or a date may come back as a
// number or a date cell, bytes come back from XML as bytes.
enum class Kind { Number, DateTime, Text, Bytes };

// One column: its type, the values of the rows as SQL expressions ("null" for NULL,
// kLong for the long text, bound as a parameter) and the exact text of each as the text
// formats write it.
struct TypeCase {
  const char* name;
  const char* type;
  Kind kind;
  std::vector<std::string> values;
  std::vector<std::string> texts;
};

constexpr std::size_t kRows = 5;  // rows of values; one more holds NULL in every column
const std::string kLong = "<long>";

// A text over 64 KiB: longer than one Firebird literal (65,535 bytes) and than a
// spreadsheet cell of the old format, with characters of one to four bytes.
std::string LongText() {
  std::string t;
  while (t.size() < 70000) t += "Zeile \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 '\"q\";|\t";
  return t;
}

std::vector<TypeCase> FirebirdCases() {
  return {
      {"SI", "smallint", Kind::Number, {"-32768", "32767", "0", "-1"}, {"-32768", "32767", "0", "-1"}},
      {"IG", "integer", Kind::Number, {"-2147483648", "2147483647", "1"}, {"-2147483648", "2147483647", "1"}},
      {"BI", "bigint", Kind::Number, {"-9223372036854775808", "9223372036854775807", "42", "0"},
       {"-9223372036854775808", "9223372036854775807", "42", "0"}},
      {"N18", "numeric(18,4)", Kind::Number, {"-99999999999999.9999", "99999999999999.9999", "0.0001", "0"},
       {"-99999999999999,9999", "99999999999999,9999", "0,0001", "0,0000"}},
      {"D92", "decimal(9,2)", Kind::Number, {"-9999999.99", "9999999.99", "0.5", "-0.01"},
       {"-9999999,99", "9999999,99", "0,50", "-0,01"}},
      {"N42", "numeric(4,2)", Kind::Number, {"-99.99", "99.99", "0.01"}, {"-99,99", "99,99", "0,01"}},
      {"FL", "float", Kind::Number, {"3.4028234e38", "-3.4028234e38", "0.1", "1e-45", "-2.5"},
       {"3,4028234E38", "-3,4028234E38", "0,1", "1E-45", "-2,5"}},
      // The smallest subnormal and normal doubles, which Firebird does not read as
      // literals, computed; Firebird reads 1e-307 one unit in the last place off.
      {"DP", "double precision", Kind::Number,
       {"1.7976931348623157e308", "power(2e0, -1074)", "power(2e0, -1022)", "0.1e0 + 0.2e0", "1e-307"},
       {"1,7976931348623157E308", "5E-324", "2,2250738585072014E-308", "0,30000000000000004",
        "1,0000000000000001E-307"}},
      {"DT", "date", Kind::DateTime, {"'0001-01-01'", "'1582-10-04'", "'1899-12-30'", "'2038-01-20'", "'9999-12-31'"},
       {"01.01.0001", "04.10.1582", "30.12.1899", "20.01.2038", "31.12.9999"}},
      {"TM", "time", Kind::DateTime, {"'00:00:00'", "'13:14:15.1234'", "'23:59:59.9999'", "'12:00:00.5'"},
       {"00:00:00", "13:14:15.1234", "23:59:59.9999", "12:00:00.5"}},
      {"TS", "timestamp", Kind::DateTime,
       {"'0001-01-01 00:00:00.0001'", "'1899-12-31 23:59:59'", "'2038-01-19 03:14:08.5'", "'9999-12-31 23:59:59.9999'",
        "'2020-02-29 00:00:00'"},
       {"01.01.0001 00:00:00.0001", "31.12.1899 23:59:59", "19.01.2038 03:14:08.5", "31.12.9999 23:59:59.9999",
        "29.02.2020"}},
      {"BO", "boolean", Kind::Text, {"true", "false"}, {"True", "False"}},
      // A CHAR is read without the blanks that pad it (as MariaDB gives it), and loads
      // back padded as it was.
      {"CH", "char(5)", Kind::Text, {"'ab'", "''", "'\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC" "x'"},
       {"ab", "", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC" "x"}},
      {"VC", "varchar(200)", Kind::Text, {"''", "' '", "'M\xC3\xBCller \xE2\x82\xAC'", "'\xCE\xA9 \xF0\x9F\x98\x80'"},
       {"", " ", "M\xC3\xBCller \xE2\x82\xAC", "\xCE\xA9 \xF0\x9F\x98\x80"}},
      {"BL", "blob sub_type 0", Kind::Bytes, {"x'00FF7F80'", "x''", "x'C3'"}, {"x'00FF7F80'", "x''", "x'C3'"}},
      {"TX", "blob sub_type text", Kind::Text, {kLong, "'kurz'", "''"}, {kLong, "kurz", ""}},
      {"OC", "varchar(10) character set octets", Kind::Bytes, {"x'00FF'", "x'41'"}, {"x'00FF'", "x'41'"}},
  };
}

std::vector<TypeCase> MariaDbCases() {
  return {
      {"TI", "tinyint", Kind::Number, {"-128", "127", "0"}, {"-128", "127", "0"}},
      {"TIU", "tinyint unsigned", Kind::Number, {"255", "0"}, {"255", "0"}},
      {"SIU", "smallint unsigned", Kind::Number, {"65535", "0"}, {"65535", "0"}},
      {"MI", "mediumint", Kind::Number, {"-8388608", "8388607"}, {"-8388608", "8388607"}},
      {"MIU", "mediumint unsigned", Kind::Number, {"16777215"}, {"16777215"}},
      {"IU", "int unsigned", Kind::Number, {"4294967295", "0"}, {"4294967295", "0"}},
      {"BI", "bigint", Kind::Number, {"-9223372036854775808", "9223372036854775807", "42"},
       {"-9223372036854775808", "9223372036854775807", "42"}},
      {"BIU", "bigint unsigned", Kind::Number, {"18446744073709551615", "9223372036854775808", "0"},
       {"18446744073709551615", "9223372036854775808", "0"}},
      {"N18", "decimal(18,4)", Kind::Number, {"-99999999999999.9999", "99999999999999.9999", "0.0001", "0"},
       {"-99999999999999,9999", "99999999999999,9999", "0,0001", "0,0000"}},
      {"N20", "decimal(20,0)", Kind::Number, {"99999999999999999999", "-99999999999999999999", "12345678901234567890"},
       {"99999999999999999999", "-99999999999999999999", "12345678901234567890"}},
      {"N65", "decimal(65,30)", Kind::Number, {"-99999999999999999999999999999999999.999999999999999999999999999999", "0.5"},
       {"-99999999999999999999999999999999999,999999999999999999999999999999", "0,500000000000000000000000000000"}},
      {"FL", "float", Kind::Number, {"3.4028234e38", "-3.4028234e38", "0.1", "1e-45", "-2.5"},
       {"3,4028234E38", "-3,4028234E38", "0,1", "1E-45", "-2,5"}},
      {"DP", "double", Kind::Number,
       {"1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308", "0.30000000000000004", "1e-307"},
       {"1,7976931348623157E308", "5E-324", "2,2250738585072014E-308", "0,30000000000000004", "1E-307"}},
      {"DT", "date", Kind::DateTime, {"'0001-01-01'", "'1582-10-04'", "'1899-12-30'", "'2038-01-20'", "'9999-12-31'"},
       {"01.01.0001", "04.10.1582", "30.12.1899", "20.01.2038", "31.12.9999"}},
      {"TM", "time", Kind::DateTime, {"'00:00:00'", "'13:14:15'", "'23:59:59'"}, {"00:00:00", "13:14:15", "23:59:59"}},
      {"TM6", "time(6)", Kind::DateTime, {"'13:14:15.5'", "'23:59:59.999999'", "'00:00:00.000001'"},
       {"13:14:15.5", "23:59:59.999999", "00:00:00.000001"}},
      {"TS4", "datetime(4)", Kind::DateTime,
       {"'0001-01-01 00:00:00.0001'", "'1899-12-31 23:59:59'", "'2038-01-19 03:14:08.5'", "'9999-12-31 23:59:59.9999'",
        "'2020-02-29 00:00:00'"},
       {"01.01.0001 00:00:00.0001", "31.12.1899 23:59:59", "19.01.2038 03:14:08.5", "31.12.9999 23:59:59.9999",
        "29.02.2020"}},
      {"TS6", "datetime(6)", Kind::DateTime, {"'2020-01-01 00:00:00.123456'", "'9999-12-31 23:59:59.999999'"},
       {"01.01.2020 00:00:00.123456", "31.12.9999 23:59:59.999999"}},
      {"CH", "char(5)", Kind::Text, {"'ab'", "''", "'\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC" "x'"},
       {"ab", "", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC" "x"}},
      {"VC", "varchar(200)", Kind::Text, {"''", "' '", "'M\xC3\xBCller \xE2\x82\xAC'", "'\xCE\xA9 \xF0\x9F\x98\x80'"},
       {"", " ", "M\xC3\xBCller \xE2\x82\xAC", "\xCE\xA9 \xF0\x9F\x98\x80"}},
      {"BL", "longblob", Kind::Bytes, {"x'00FF7F80'", "x''", "x'C3'"}, {"x'00FF7F80'", "x''", "x'C3'"}},
      {"TX", "longtext", Kind::Text, {kLong, "'kurz'", "''"}, {kLong, "kurz", ""}},
      {"VB", "varbinary(10)", Kind::Bytes, {"x'00FF'", "x'41'"}, {"x'00FF'", "x'41'"}},
  };
}

std::string ValueAt(const TypeCase& c, std::size_t row) { return row < c.values.size() ? c.values[row] : "null"; }
std::string TextAt(const TypeCase& c, std::size_t row) {
  if (row >= c.texts.size()) return "";
  return c.texts[row] == kLong ? LongText() : c.texts[row];
}
bool NullAt(const TypeCase& c, std::size_t row) { return ValueAt(c, row) == "null"; }

std::string FromHexLiteral(const std::string& text) {  // x'00FF' -> its bytes
  std::string out;
  for (std::size_t i = 2; i + 2 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

// A text of the program's date and time forms ("31.12.9999 23:59:59.5", "13:14:15",
// "29.02.2020") as a spreadsheet reader's isoformat gives the date or time cell.
std::string IsoOf(const std::string& text) {
  std::string date, time = text;
  if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
    date = text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
    time = text.size() > 11 ? text.substr(11) : "00:00:00";
  }
  const std::size_t point = time.find('.');
  if (point != std::string::npos) {
    std::string fraction = time.substr(point + 1);
    fraction.resize(6, '0');
    time = time.substr(0, point) + "." + fraction;
  }
  return date.empty() ? time : date + "T" + time;
}

double NumberOf(const std::string& text) {
  std::string plain = text;
  for (char& ch : plain) ch = ch == ',' ? '.' : ch;
  return std::strtod(plain.c_str(), nullptr);
}

// The significant digits of a number's text ("-0,00120E5" -> "12"): a number cell holds
// the value exactly when its shortest digits (Python's repr) are the value's own.
std::string DigitsOf(const std::string& text) {
  std::string digits;
  for (char ch : text.substr(0, text.find_first_of("eE")))
    if (ch >= '0' && ch <= '9' && (ch != '0' || !digits.empty())) digits += ch;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// Whether the cell a reader found holds the value whose exact text is text: the text
// itself; for a spreadsheet's number or date cell the same number or moment; bytes from
// XML as the bytes; NULL as no cell where the format tells it from the empty text.
std::string Mismatch(Reader reader, const TypeCase& c, std::size_t row, const ReadCell* cell) {
  const std::string text = TextAt(c, row);
  std::string want = text;
  if (reader == Reader::Xml && c.kind == Kind::Bytes && !NullAt(c, row)) want = FromHexLiteral(text);
  if (reader == Reader::Xls) want = FirstUnits(text, 4000);
  if (!cell) return "no cell, wanted " + ::testing::PrintToString(want.substr(0, 80));
  if (reader == Reader::Xlsx && NullAt(c, row))
    return cell->kind == ReadCell::Kind::None ? "" : "a value for NULL: " + cell->value.substr(0, 80);
  if (cell->kind == ReadCell::Kind::Number && c.kind == Kind::Number && NumberOf(cell->value) == NumberOf(text) &&
      DigitsOf(cell->value) == DigitsOf(text))
    return "";
  if (cell->kind == ReadCell::Kind::DateTime && c.kind == Kind::DateTime && cell->value == IsoOf(text)) return "";
  if ((cell->kind == ReadCell::Kind::Text || cell->kind == ReadCell::Kind::Bytes) && cell->value == want) return "";
  return ::testing::PrintToString(cell->value.substr(0, 80)) + " (" + std::to_string(cell->value.size()) +
         " bytes), wanted " + ::testing::PrintToString(want.substr(0, 80)) + " (" + std::to_string(want.size()) + ")";
}

class ExportTypes : public SourceTest {
 protected:
  void SetUp() override {
    DataOpsFb::SetUp();
    if (HasFatalFailure()) return;
    cases_ = maria() ? MariaDbCases() : FirebirdCases();
    JobSession& s = app_.Session;
    ExportIntoOut(s, dir_);
    s.Opt("sqlExpFile").SetText("typen");
    s.Opt("sqlExpReportName").SetText(maria() ? "T_BACK" : "t_back");
    ASSERT_NO_FATAL_FAILURE(OpenSource("kvtypes"));
    std::string columns = "ID integer";
    for (const TypeCase& c : cases_) columns += std::string(", ") + c.name + " " + c.type;
    for (const char* table : {"t", "t_back"})
      KV_ASSERT_OK(db_->Execute("create table " + Table(table) + " (" + columns + ")" +
                                (maria() ? " default charset utf8mb4" : "")));
    if (!maria()) KV_ASSERT_OK(db_->Commit());
    for (std::size_t r = 0; r <= kRows; ++r) {
      std::string values = std::to_string(r + 1);
      for (const TypeCase& c : cases_) values += ", " + (r == kRows || ValueAt(c, r) == kLong ? "null" : ValueAt(c, r));
      auto inserted = db_->Execute("insert into " + Table("t") + " values (" + values + ")");
      ASSERT_TRUE(inserted.ok()) << "row " << r + 1 << ": " << inserted.status().text;
    }
    for (const TypeCase& c : cases_)
      for (std::size_t r = 0; r < c.values.size(); ++r)
        if (c.values[r] == kLong)
          KV_ASSERT_OK(db_->Execute("update " + Table("t") + " set " + c.name + " = ? where ID = " + std::to_string(r + 1),
                                    {DbValue::OfText(LongText())}));
    if (!maria()) KV_ASSERT_OK(db_->Commit());
  }
  std::string Base() const { return dir_ + "/out/typen"; }

  // The cases whose values the program reads exactly, through the query the export
  // runs; a case read otherwise fails, unless its values need the typed values of the
  // database layer (then it is named and left out).
  std::vector<const TypeCase*> ReadExactly() {
    std::vector<const TypeCase*> kept;
    auto r = db_->Query("select * from " + Table("t") + " order by ID");
    EXPECT_TRUE(r.ok()) << r.status().text;
    if (!r.ok()) return kept;
    std::vector<std::vector<std::string>> texts;
    std::vector<DbColumn> columns = (*r)->Columns();
    for (;;) {
      auto more = (*r)->Next();
      EXPECT_TRUE(more.ok()) << more.status().text;
      if (!more.ok() || !*more) break;
      texts.emplace_back();
      ExportNotes notes;
      for (std::size_t k = 0; k < columns.size(); ++k)
        texts.back().push_back(ExportText((*r)->Value(k), columns[k].Name, notes, FloatWidthOf(columns[k])));
    }
    r->reset();
    if (!maria()) (void)db_->Commit();
    EXPECT_EQ(texts.size(), kRows + 1);
    for (std::size_t k = 0; k < cases_.size(); ++k) {
      const TypeCase& c = cases_[k];
      std::string lost;
      for (std::size_t row = 0; row < texts.size() && row <= kRows; ++row)
        if (texts[row].at(k + 1) != (row == kRows ? "" : TextAt(c, row)))
          lost += " row " + std::to_string(row + 1) + ": " + ::testing::PrintToString(texts[row][k + 1].substr(0, 60)) +
                  " for " + ::testing::PrintToString(TextAt(c, row).substr(0, 60));
      if (lost.empty()) {
        kept.push_back(&c);
      } else {
        ADD_FAILURE() << c.name << " " << c.type << " read as" << lost;
      }
    }
    return kept;
  }

  // The cells of one file against the exact texts, value by value.
  void Expect(const char* format, Reader reader, const std::string& file, const std::vector<const TypeCase*>& cases,
              char delimiter = ';') {
    const ReadCells cells = ReadWith(reader, file, dir_, delimiter);
    const bool captions = reader != Reader::Xml;
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const int col = static_cast<int>(k) + 1;
      if (captions) {
        const auto at = cells.find({0, col});
        EXPECT_TRUE(at != cells.end() && at->second.value == cases[k]->name) << format << " caption " << cases[k]->name;
      }
      for (std::size_t row = 0; row <= kRows; ++row) {
        const auto at = cells.find({static_cast<int>(row) + 1, col});
        TypeCase c = *cases[k];
        if (row == kRows) c.values.resize(0);  // the NULL row
        const std::string wrong = Mismatch(reader, c, row, at == cells.end() ? nullptr : &at->second);
        EXPECT_EQ(wrong, "") << format << " " << c.name << " " << c.type << " row " << row + 1;
      }
    }
  }

  std::vector<TypeCase> cases_;
};

TEST_P(ExportTypes, EveryFormatWritesTheExactValueAndTheScriptLoadsItBack) {
  const std::vector<const TypeCase*> cases = ReadExactly();
  ASSERT_FALSE(cases.empty());
  std::string select = "select ID";
  for (const TypeCase* c : cases) select += std::string(", ") + c->name;
  JobSession& s = app_.Session;
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(true);
  s.Opt("OptSqlExpCsv2").SetChecked(true);
  s.Opt("OptSqlExpCsv5").SetChecked(true);
  Statement(select + " from " + Table("t") + " order by ID");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  Expect("CSV", Reader::Csv, Base() + ".CSV", cases);
  Expect("HTML", Reader::Html, Base() + ".HTML", cases);
  Expect("XML", Reader::Xml, Base() + ".XML", cases);
  Expect("XLSX", Reader::Xlsx, Base() + ".XLSX", cases);
  Expect("XLS", Reader::Xls, Base() + ".XLS", cases);
  // The TXT form: tabs, every value in double quotes.
  for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 3);
  s.Opt("OptSqlExpCsv1").SetChecked(true);
  s.Opt("OptSqlExpCsv3").SetChecked(true);
  s.Opt("OptSqlExpCsv6").SetState(CheckState::Grayed);
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  Expect("TXT", Reader::Csv, Base() + ".TXT", cases, '\t');

  // The script, loaded by the database's own client; the engine compares every column.
  int rc = -1;
  const std::string output = LoadWithTheClient(Base() + ".SQL", rc);
  EXPECT_EQ(rc, 0) << output.substr(0, 2000);
  EXPECT_EQ(output, "");
  ASSERT_TRUE(db_);
  const auto count = [&](const std::string& sql) {
    auto r = db_->Query(sql);
    EXPECT_TRUE(r.ok()) << sql << ": " << r.status().text;
    if (!r.ok()) return std::string("?");
    const auto rows = AllRows(**r);
    r->reset();
    return rows.empty() ? std::string("?") : rows[0][0];
  };
  EXPECT_EQ(count("select count(*) from " + Table("t_back")), std::to_string(kRows + 1));
  for (const TypeCase* c : cases) {
    const std::string same = maria() ? std::string("a.") + c->name + " <=> b." + c->name
                                     : std::string("a.") + c->name + " is not distinct from b." + c->name;
    EXPECT_EQ(count("select count(*) from " + Table("t") + " a join " + Table("t_back") + " b on b.ID = a.ID where " +
                    same),
              std::to_string(kRows + 1))
        << c->name << " " << c->type << " loaded back otherwise";
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, ExportTypes, kEverySource, [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
