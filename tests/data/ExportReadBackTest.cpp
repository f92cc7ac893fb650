// A table of hostile values (separators, quotes, line breaks, NULL and '', letters
// outside Latin-1, a control character, the limits of 64-bit integers and doubles, the
// first and last dates, timestamps with fractions, bytes and a text longer than 64 KB)
// exported in every format from embedded Firebird and from MariaDB. Each file is read
// back with the standard reader of its kind (Python's csv, xml.etree, html.parser,
// openpyxl and xlrd, each decoding strictly in the file's declared encoding), and the
// SQL script is loaded into a table of the same types and compared with the original.
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

#include "DataOpsTestEnv.h"
#include "ForeignReaders.h"
#include "platform/Text.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {
namespace {

enum class Engine { Firebird, MariaDb };
struct EngineCase {
  const char* name;
  Engine engine;
  friend void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }
};

constexpr int kColumns = 9;  // ID T I N D DT TS B TB
const char* const kCaptions[kColumns] = {"ID", "T", "I", "N", "D", "DT", "TS", "B", "TB"};

std::string LongText() {
  std::string t;
  while (t.size() < 70000) t += "Zeile '\xC3\xA4' \xCE\xA9 \xC5\x82 \xF0\x9F\x98\x80 \"q\";|\r\n";
  return t;
}

const std::string kT1 = "a,b;c|d\"e'f\tg\\b";
const std::string kT2 = "zwei\r\nZeilen\nx";
const std::string kT3 = "\xCE\xA9 \xC5\x82 \xF0\x9F\x98\x80\x01";  // Ω ł 😀 and a control character
const std::string kB1("\0\xFF'\"\r\n", 6);
const std::string kTb5 = "a\\b_x0041_\\";  // backslashes, and what looks like a spreadsheet escape

// fraction in 1/10000 second, as Firebird keeps it
DbValue Stamp(int y, int mo, int d, int h, int mi, int s, int fraction) {
  return DbValue::OfDateTime({y, mo, d, h, mi, s, false, fraction * 100000});
}

// The rows of the table, in the order of kCaptions.
std::vector<std::vector<DbValue>> HostileRows() {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max(), min = std::numeric_limits<std::int64_t>::min();
  const DbValue null = DbValue::Null();
  return {
      {DbValue::OfInt(1), DbValue::OfText(kT1), DbValue::OfInt(max), DbValue::OfDecimal(8710, 2), DbValue::OfFloat(1e-300),
       DbValue::OfDate(1, 1, 1), Stamp(1, 1, 1, 0, 0, 0, 1), DbValue::OfBlob(kB1), DbValue::OfText(LongText())},
      {DbValue::OfInt(2), DbValue::OfText(kT2), DbValue::OfInt(min), DbValue::OfDecimal(-1, 2),
       DbValue::OfFloat(std::numeric_limits<double>::max()), DbValue::OfDate(9999, 12, 31),
       Stamp(9999, 12, 31, 23, 59, 59, 9999), DbValue::OfBlob("\xC3"), DbValue::OfText("kurz")},
      {DbValue::OfInt(3), DbValue::OfText(kT3), DbValue::OfInt(0), DbValue::OfDecimal(0, 2), DbValue::OfFloat(0.1),
       DbValue::OfDate(2020, 2, 29), Stamp(2020, 1, 15, 13, 14, 15, 1234), DbValue::OfBlob("abc"), DbValue::OfText("")},
      {DbValue::OfInt(4), null, null, null, null, null, null, null, null},
      {DbValue::OfInt(5), DbValue::OfText(""), DbValue::OfInt(1), DbValue::OfDecimal(123456789, 2),
       DbValue::OfFloat(-2.5), DbValue::OfDate(1900, 2, 28), Stamp(1900, 3, 1, 12, 0, 0, 5000), DbValue::OfBlob(""),
       DbValue::OfText(kTb5)},
  };
}

using Table = std::vector<std::vector<std::string>>;

// The texts of the text formats (TXT/CSV, HTML), rows after the caption row.
Table TextForms() {
  return {
      {"1", kT1, "9223372036854775807", "87,10", "1E-300", "01.01.0001", "01.01.0001 00:00:00.0001",
       "x'00FF27220D0A'", LongText()},
      {"2", kT2, "-9223372036854775808", "-0,01", "1,7976931348623157E308", "31.12.9999",
       "31.12.9999 23:59:59.9999", "x'C3'", "kurz"},
      {"3", kT3, "0", "0,00", "0,1", "29.02.2020", "15.01.2020 13:14:15.1234", "x'616263'", ""},
      {"4", "", "", "", "", "", "", "", ""},
      {"5", "", "1", "1234567,89", "-2,5", "28.02.1900", "01.03.1900 12:00:00.5", "x''", kTb5},
  };
}

// The XML: the same texts, bytes given back as they are (from base64).
Table XmlForms() {
  Table t = TextForms();
  t[0][7] = kB1, t[1][7] = "\xC3", t[2][7] = "abc", t[4][7] = "";
  return t;
}

// XLS: the texts of the grid; numbers a cell holds exactly as numbers, whole numbers of
// more than 15 digits as text; a cell record's text at most 4,000 characters.
Table XlsForms() {
  Table t = TextForms();
  const char* numbers[5][3] = {{nullptr, "87.1", "1e-300"},
                               {nullptr, "-0.01", "1.7976931348623157e+308"},
                               {"0.0", "0.0", "0.1"},
                               {nullptr, nullptr, nullptr},
                               {"1.0", "1234567.89", "-2.5"}};
  for (std::size_t r = 0; r < t.size(); ++r) {
    t[r][0] = std::to_string(r + 1) + ".0";
    for (int k = 0; k < 3; ++k)
      if (numbers[r][k]) t[r][2 + k] = numbers[r][k];
  }
  t[0][8] = FirstUnits(LongText(), 4000);
  return t;
}

// XLSX through openpyxl: numbers, dates as datetimes, what a spreadsheet cannot hold
// exactly as text; a NULL is no cell.
Table XlsxForms() {
  const std::string none = "<None>";
  return {
      {"1", kT1, "9223372036854775807", "87.1", "1e-300", "01.01.0001", "01.01.0001 00:00:00.0001", "x'00FF27220D0A'",
       LongText()},
      {"2", kT2, "-9223372036854775808", "-0.01", "1.7976931348623157e+308", "9999-12-31T00:00:00",
       "31.12.9999 23:59:59.9999", "x'C3'", "kurz"},
      {"3", kT3, "0", "0.0", "0.1", "2020-02-29T00:00:00", "15.01.2020 13:14:15.1234", "x'616263'", ""},
      {"4", none, none, none, none, none, none, none, none},
      {"5", "", "1", "1234567.89", "-2.5", "28.02.1900", "1900-03-01T12:00:00.500000", "x''", kTb5},
  };
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  (void)ReadFileBytes(path, bytes);  // a missing file reads empty and fails the comparison
  return bytes;
}

// A SQL script cut into its statements at each ";" outside a literal (with MySQL a
// backslash escapes the next character inside one).
std::vector<std::string> Statements(const std::string& script, bool backslashEscapes) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    cur += c;
    if (quoted && backslashEscapes && c == '\\' && i + 1 < script.size()) {
      cur += script[++i];
    } else if (c == '\'') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      cur.pop_back();
      if (!Trim(cur).empty()) out.push_back(Trim(cur));
      cur.clear();
    }
  }
  if (!Trim(cur).empty()) out.push_back(Trim(cur));
  return out;
}

// A value as the comparison of the loaded table sees it: its type and exact text.
std::string Canonical(const DbValue& v) {
  return std::to_string(static_cast<int>(v.Type)) + ":" + (v.Type == DbType::Blob ? v.Bytes : DbValueTextExact(v));
}

std::string MariaLiteral(const DbValue& v) {
  switch (v.Type) {
    case DbType::Null: return "null";
    case DbType::Blob: return "x'" + [&] {
        std::string h;
        static const char* d = "0123456789ABCDEF";
        for (unsigned char c : v.Bytes) h += d[c >> 4], h += d[c & 15];
        return h;
      }() + "'";
    case DbType::Text: {
      std::string q = "'";
      for (char c : v.Bytes) q += c == '\'' ? std::string("''") : c == '\\' ? std::string("\\\\") : std::string(1, c);
      return q + "'";
    }
    case DbType::Decimal: return DecimalText(v.Int, v.Scale, '.');
    case DbType::Integer: return std::to_string(v.Int);
    case DbType::Float: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v.Float);
      return buf;
    }
    default: return "'" + DbDateTimeIso(v) + "'";
  }
}

class ExportReadBack : public DataOpsFb, public ::testing::WithParamInterface<EngineCase> {
 protected:
  void SetUp() override {
    DataOpsFb::SetUp();
    if (HasFatalFailure()) return;
    JobSession& s = app_.Session;
    ExportIntoOut(s, dir_);
    for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(true);
    s.Opt("OptSqlExpCsv2").SetChecked(true);
    s.Opt("OptSqlExpCsv5").SetChecked(true);
    if (maria()) {
      UseMariaDb(s);
      auto my = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")));
      ASSERT_TRUE(my.ok()) << my.status().text;
      db_ = std::move(my).value();
      schema_ = "kvexp_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand() % 100000);
      KV_ASSERT_OK(db_->Execute("create database " + schema_ + " default character set utf8mb4"));
      KV_ASSERT_OK(db_->Execute("use " + schema_));
      for (const char* table : {"HOSTILE", "HOSTILE_BACK"})
        KV_ASSERT_OK(db_->Execute(std::string("create table ") + table +
                                  " (ID int, T varchar(200), I bigint, N decimal(15,2), D double, DT date, "
                                  "TS datetime(4), B longblob, TB longtext) default charset utf8mb4"));
      for (const auto& row : HostileRows()) {
        std::string values;
        for (const DbValue& v : row) values += (values.empty() ? "" : ",") + MariaLiteral(v);
        KV_ASSERT_OK(db_->Execute("insert into HOSTILE values (" + values + ")"));
      }
    } else {
      auto fb = OpenFirebird({path_, "SYSDBA", "x"});
      ASSERT_TRUE(fb.ok()) << fb.status().text;
      db_ = std::move(fb).value();
      for (const char* table : {"hostile", "hostile_back"})
        KV_ASSERT_OK(db_->Execute(std::string("create table ") + table +
                                  " (id integer, t varchar(200), i bigint, n numeric(15,2), d double precision, "
                                  "dt date, ts timestamp, b blob sub_type 0, tb blob sub_type 1)"));
      KV_ASSERT_OK(db_->Commit());
      for (const auto& row : HostileRows())
        KV_ASSERT_OK(db_->Execute("insert into hostile values (?, ?, ?, ?, ?, ?, ?, ?, ?)", row));
      KV_ASSERT_OK(db_->Commit());
    }
  }
  void TearDown() override {
    if (db_ && maria()) (void)db_->Execute("drop database " + schema_);  // the server outlives the test
    if (db_) (void)db_->Close();  // the test's own connection; nothing is left to keep
    DataOpsFb::TearDown();
  }
  bool maria() const { return GetParam().engine == Engine::MariaDb; }
  std::string Base() const { return dir_ + "/out/feindlich"; }

  // The cells a reader found, by row and column.
  std::map<std::pair<int, int>, std::string> Read(Reader reader, const std::string& file) {
    std::map<std::pair<int, int>, std::string> cells;
    for (const auto& [at, cell] : ReadWith(reader, file, dir_)) cells[at] = cell.value;
    return cells;
  }
  // Compares the data rows (after a caption row, which holds the captions).
  void Expect(const char* format, const std::map<std::pair<int, int>, std::string>& cells, const Table& want,
              bool captions = true) {
    for (int c = 0; captions && c < kColumns; ++c) {
      auto at = cells.find({0, c});
      EXPECT_EQ(at == cells.end() ? "<fehlt>" : at->second, kCaptions[c]) << format << " caption " << c;
    }
    for (std::size_t r = 0; r < want.size(); ++r)
      for (int c = 0; c < kColumns; ++c) {
        auto at = cells.find({static_cast<int>(r) + 1, c});
        const std::string got = at == cells.end() ? "<fehlt>" : at->second;
        EXPECT_EQ(got.substr(0, 300), want[r][static_cast<std::size_t>(c)].substr(0, 300))
            << format << " row " << r + 1 << " column " << kCaptions[c];
        EXPECT_EQ(got == want[r][static_cast<std::size_t>(c)], true)
            << format << " row " << r + 1 << " column " << kCaptions[c] << " sizes " << got.size() << " "
            << want[r][static_cast<std::size_t>(c)].size();
      }
  }
  std::vector<std::vector<std::string>> CanonicalRows(const std::string& table) {
    auto r = db_->Query("select * from " + table + " order by id");
    EXPECT_TRUE(r.ok()) << r.status().text;
    std::vector<std::vector<std::string>> rows;
    if (!r.ok()) return rows;
    while (true) {
      auto more = (*r)->Next();
      EXPECT_TRUE(more.ok()) << more.status().text;
      if (!more.ok() || !*more) break;
      rows.emplace_back();
      for (std::size_t c = 0; c < (*r)->Columns().size(); ++c) rows.back().push_back(Canonical((*r)->Value(c)));
    }
    r->reset();
    return rows;
  }

  std::unique_ptr<DbConnection> db_;
  std::string schema_;
};

TEST_P(ExportReadBack, EveryFormatReadsBackWithTheStandardReaderOfItsKind) {
  Statement(maria() ? "select * from " + schema_ + ".HOSTILE order by ID" : "select * from hostile order by id");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "SQL-Export : 5 Zeilen exportiert")) << MemoDump(Sql());
  // Bytes are said once per file that wrote them as text, with their column.
  EXPECT_TRUE(MemoHas(Sql(), "4 Werte der Spalte B als Hexadezimaltext x'…' geschrieben")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "1 Wert der Spalte TB auf 4.000 Zeichen gekürzt geschrieben")) << MemoDump(Sql());

  Expect("CSV", Read(Reader::Csv, Base() + ".CSV"), TextForms());
  Expect("HTML", Read(Reader::Html, Base() + ".HTML"), TextForms());
  Expect("XML", Read(Reader::Xml, Base() + ".XML"), XmlForms(), false);
  Expect("XLSX", Read(Reader::Xlsx, Base() + ".XLSX"), XlsxForms());
  Expect("XLS", Read(Reader::Xls, Base() + ".XLS"), XlsForms());

  // The SQL script, loaded into a table of the same types, gives every value back.
  // UTF-8 without a byte-order mark, which the databases' own clients read as a token.
  const std::string script = ReadAll(Base() + ".SQL");
  EXPECT_NE(script.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_TRUE(IsValidUtf8(script));
  const std::vector<std::string> statements = Statements(script, maria());
  ASSERT_FALSE(statements.empty()) << script.substr(0, 500);
  for (const std::string& st : statements) KV_ASSERT_OK(db_->Execute(st));
  if (!maria()) KV_ASSERT_OK(db_->Commit());
  const auto original = CanonicalRows(maria() ? "HOSTILE" : "hostile");
  const auto loaded = CanonicalRows(maria() ? "HOSTILE_BACK" : "hostile_back");
  ASSERT_EQ(loaded.size(), original.size());
  for (std::size_t r = 0; r < original.size(); ++r)
    for (std::size_t c = 0; c < original[r].size() && c < loaded[r].size(); ++c)
      EXPECT_TRUE(loaded[r][c] == original[r][c])
          << "row " << r + 1 << " column " << kCaptions[c] << ": " << loaded[r][c].substr(0, 200) << " != "
          << original[r][c].substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportReadBack,
                         ::testing::Values(EngineCase{"EmbeddedFirebird", Engine::Firebird},
                                           EngineCase{"MariaDb", Engine::MariaDb}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
