// A table of hostile texts and bytes (NUL, CR, CR LF, a lone CR, backslashes, quotes, the
// texts "null" and " NULL ", ´ and `, DEL, NEL, U+2028, a byte-order mark inside a text,
// comment marks, isql commands, unicode quotes) beside the limits of 64-bit integers,
// numeric(18,2) and timestamps with a fraction, exported from embedded Firebird, from the
// Firebird server and from MariaDB. The SQL script, as it stands, is loaded by the
// database's own client (isql-fb, mariadb) into a fresh table of the same types and
// gives every value back; the XLSX export of the same table, imported again, gives every
// value as the text exports write it.
#include <limits>
#include <optional>

#include "SourceFixture.h"
#include "platform/Text.h"
#include "tasks/data/export/ExportValues.h"

namespace kv::test {
namespace {

// A row of the table: its text goes into the text columns (and, as bytes, into the BLOB);
// the NULL row holds NULL there, the long row a text longer than one Firebird literal.
enum class Kind { Text, Null, Long };
struct HostileText {
  const char* name;
  std::string text;
  Kind kind = Kind::Text;
};

std::string LongText() {
  std::string t;
  while (t.size() < 40000) {
    t += "Zeile \xC3\xA4 'q' \\ \xF0\x9F\x98\x80";
    t += '\0';
    t += "\r\n";
  }
  return t;
}

// More line breaks than a Firebird literal is joined from (one hexadecimal literal then).
std::string ManyLines() {
  std::string t;
  for (int i = 0; i < 20; ++i) t += "Zeile \xC3\xA4\r\n";
  return t;
}

const std::vector<HostileText>& HostileTexts() {
  static const std::vector<HostileText> texts = {
      {"Nul", std::string("a\0b", 3)},
      {"NulAtTheEnd", std::string("a\0", 2)},
      {"OnlyNul", std::string(1, '\0')},
      {"CrLf", "cr\r\nlf"},
      {"LoneCr", "a\rb"},
      {"CrAtTheEnd", "a\r"},
      {"LfCr", "a\n\rb"},
      {"ManyLines", ManyLines()},
      {"Lf", "a\nb"},
      {"Backslashes", "C:\\temp\\ \\' \\0 \\n"},
      {"TrailingBackslash", "x\\"},
      {"Quotes", "O'Brien ''x'' \"q\""},
      {"NullWord", "null"},
      {"NullWithBlanks", " NULL "},
      {"AcuteAccent", "it\xC2\xB4s"},
      {"Backtick", "a`b"},
      {"Del", "a\x7F" "b"},
      {"Nel", "a\xC2\x85" "b"},
      {"LineSeparator", "a\xE2\x80\xA8" "b"},
      {"ByteOrderMarkInside", "a\xEF\xBB\xBF" "b"},
      {"CommentMarks", "-- x /* y */ # z"},
      {"StatementEnd", "x'); drop table t; --"},
      {"IsqlCommands", "a\nSET TERM ^ ;\ncommit;\nquit;\n"},
      {"UnicodeQuotes", "\xE2\x80\x9EZitat\xE2\x80\x9C \xE2\x80\x9Ax\xE2\x80\x98 \xC2\xABy\xC2\xBB"},
      {"CtrlZ", "a\x1A" "b"},
      {"Tab", "\t"},
      {"Umlauts", "M\xC3\xBCller Stra\xC3\x9F" "e \xE2\x82\xAC"},
      {"BeyondWindows1252", "\xCE\xA9 \xC5\x82 \xF0\x9F\x98\x80"},
      {"LooksLikeASpreadsheetEscape", "_x0041_ _x005F_ _x000D_"},
      {"Empty", ""},
      {"Blank", " "},
      {"NullValue", "", Kind::Null},
      {"LongText", LongText(), Kind::Long},
  };
  return texts;
}

constexpr int kColumns = 8;  // ID T L I N TS B TB
const char* const kCaptions[kColumns] = {"ID", "T", "L", "I", "N", "TS", "B", "TB"};
constexpr std::size_t kNumberColumn = 4;

// The row of a case: the numbers and timestamps go round their limits.
std::vector<DbValue> RowOf(std::size_t index) {
  const HostileText& h = HostileTexts()[index];
  const std::int64_t ints[] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), 0,
                               1, -1};
  const DbValue decimals[] = {DbValue::OfDecimal(999999999999999999, 2), DbValue::OfDecimal(-999999999999999999, 2),
                              DbValue::OfDecimal(8710, 2), DbValue::OfDecimal(1, 2), DbValue::OfDecimal(0, 2)};
  const DbDateTime stamps[] = {{2020, 1, 15, 13, 14, 15, false, 123400000},
                               {9999, 12, 31, 23, 59, 59, false, 999900000},
                               {1, 1, 1, 0, 0, 0, false, 100000},
                               {1900, 3, 1, 12, 0, 0, false, 500000000},
                               {2020, 2, 29, 0, 0, 0, false, 0}};
  const DbValue null = DbValue::Null();
  const bool text = h.kind == Kind::Text;
  const std::optional<std::string> win1252 = Utf8ToWin1252(h.text);
  return {DbValue::OfInt(static_cast<std::int64_t>(index) + 1),
          text ? DbValue::OfText(h.text) : null,
          text && win1252 ? DbValue::OfText(h.text) : null,
          DbValue::OfInt(ints[index % 5]),
          decimals[index % 5],
          DbValue::OfDateTime(stamps[index % 5]),
          h.kind == Kind::Null ? null : DbValue::OfBlob(h.text),
          h.kind == Kind::Null ? null : DbValue::OfText(h.text)};
}

// A value as the comparison sees it: its type and its exact text (a BLOB's bytes).
std::string Canonical(const DbValue& v) {
  return std::to_string(static_cast<int>(v.Type)) + ":" + (v.Type == DbType::Blob ? v.Bytes : DbValueTextExact(v));
}

// A decimal text without the zeros a spreadsheet's number drops ("87,10" is "87,1").
std::string WithoutTrailingZeros(std::string number) {
  if (number.find(',') == std::string::npos) return number;
  while (number.back() == '0') number.pop_back();
  if (number.back() == ',') number.pop_back();
  return number;
}

class ExportLoadBack : public SourceTest {
 protected:
  void SetUp() override {
    DataOpsFb::SetUp();
    if (HasFatalFailure()) return;
    JobSession& s = app_.Session;
    ExportIntoOut(s, dir_);
    for (int k = 1; k <= 6; ++k) s.Opt("OptSqlExpTyp" + std::to_string(k)).SetChecked(k == 2 || k == 6);
    ASSERT_NO_FATAL_FAILURE(OpenSource("kvload"));
    if (maria()) {
      for (const char* table : {"HOSTILE", "HOSTILE_BACK"})
        KV_ASSERT_OK(db_->Execute(std::string("create table ") + table +
                                  " (ID int, T varchar(200), L varchar(200) character set latin1, I bigint, "
                                  "N decimal(18,2), TS datetime(4), B longblob, TB longtext) default charset utf8mb4"));
    } else {
      // The column L holds texts in Windows-1252, where the script's UTF-8 must be
      // converted. (The server of the fixture has no international character sets, only
      // those built in: there it is a second UTF-8 column.)
      const std::string latin = server_.empty() ? " character set win1252" : "";
      for (const char* table : {"hostile", "hostile_back"})
        KV_ASSERT_OK(db_->Execute(std::string("create table ") + table + " (id integer, t varchar(200), l varchar(200)" +
                                  latin + ", i bigint, n numeric(18,2), ts timestamp, b blob sub_type 0, "
                                  "tb blob sub_type text)"));
      KV_ASSERT_OK(db_->Commit());
    }
    const std::string insert = maria() ? "insert into HOSTILE values (?, ?, ?, ?, ?, ?, ?, ?)"
                                       : "insert into hostile values (?, ?, ?, ?, ?, ?, ?, ?)";
    for (std::size_t i = 0; i < HostileTexts().size(); ++i) {
      auto inserted = db_->Execute(insert, RowOf(i));
      ASSERT_TRUE(inserted.ok()) << HostileTexts()[i].name << ": " << inserted.status().text;
    }
    if (!maria()) KV_ASSERT_OK(db_->Commit());
  }
  std::string Base() const { return dir_ + "/out/feindlich"; }

  // The rows of a table as the program reads them.
  std::vector<std::vector<DbValue>> Rows(const char* table) {
    std::vector<std::vector<DbValue>> rows;
    auto r = db_->Query("select * from " + Table(table) + " order by 1");
    EXPECT_TRUE(r.ok()) << r.status().text;
    if (!r.ok()) return rows;
    for (;;) {
      auto more = (*r)->Next();
      EXPECT_TRUE(more.ok()) << more.status().text;
      if (!more.ok() || !*more) break;
      rows.emplace_back();
      for (std::size_t c = 0; c < (*r)->Columns().size(); ++c) rows.back().push_back((*r)->Value(c));
    }
    r->reset();
    return rows;
  }
};

TEST_P(ExportLoadBack, TheDatabasesOwnClientLoadsTheScriptAndTheWorkbookImportsBack) {
  const std::size_t cases = HostileTexts().size();
  Statement("select * from " + Table("hostile") + " order by 1");
  tasks_->sqlSelectPropertiesButtonClick();
  ops_->Export().sqlExpSavePropertiesButtonClick();
  ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  ASSERT_TRUE(MemoHas(Sql(), "SQL-Export : " + std::to_string(cases) + " Zeilen exportiert")) << MemoDump(Sql());

  int rc = -1;
  const std::string output = LoadWithTheClient(Base() + ".SQL", rc);
  EXPECT_EQ(rc, 0) << output.substr(0, 2000);
  EXPECT_EQ(output, "");
  ASSERT_TRUE(db_);

  const auto original = Rows("hostile");
  const auto loaded = Rows("hostile_back");
  ASSERT_EQ(original.size(), cases);
  ASSERT_EQ(loaded.size(), cases);
  for (std::size_t r = 0; r < cases; ++r)
    for (std::size_t c = 0; c < kColumns; ++c) {
      const std::string want = Canonical(original[r].at(c)), got = Canonical(loaded[r].at(c));
      EXPECT_TRUE(got == want) << HostileTexts()[r].name << " column " << kCaptions[c] << ": "
                               << ::testing::PrintToString(want.substr(0, 120)) << " loaded back as "
                               << ::testing::PrintToString(got.substr(0, 120));
    }

  // The workbook: every row but the long one, whose text no import field holds (1,024
  // characters), which the import refuses with its line.
  app_.Session.Opt("sqlImpFolder").SetText(dir_ + "/out");
  app_.Session.Opt("sqlimpFile").SetText("feindlich.XLSX");
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  app_.Session.Opt("optSqlImpFirstLineFieldNames").SetChecked(true);
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  EXPECT_EQ(app_.ErrorSql, 1) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "Fehler : Datenfeld (XF007_B) in Zeile " + std::to_string(cases + 1) +
                                 " - Info: Text länger als 1024 Zeichen"))
      << MemoDump(Sql());
  ASSERT_EQ(Cds().AllRows().size(), cases - 1) << MemoDump(Sql());
  ExportNotes notes;
  for (std::size_t r = 0; r + 1 < cases; ++r)
    for (std::size_t c = 0; c < kColumns; ++c) {
      std::string want = ExportText(original[r].at(c), kCaptions[c], notes), got = Cell(r, c);
      if (c == kNumberColumn) want = WithoutTrailingZeros(want), got = WithoutTrailingZeros(got);
      EXPECT_TRUE(got == want) << HostileTexts()[r].name << " column " << kCaptions[c] << ": "
                               << ::testing::PrintToString(want.substr(0, 120)) << " imported as "
                               << ::testing::PrintToString(got.substr(0, 120));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ExportLoadBack, kEverySource, [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
