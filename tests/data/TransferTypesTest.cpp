// The transfer carries every value in its type, in each direction (Firebird to MariaDB,
// MariaDB to Firebird, Firebird server to embedded Firebird, MariaDB to MariaDB): the
// target holds what the source holds, value by value. A value the target's column cannot
// hold unchanged fails its row, named with its row and column, and the other rows
// arrive; a MariaDB target is made strict for the transfer and gets its mode back.
#include "DataOpsTestEnv.h"
#include "TypedValuesEnv.h"
#include "tasks/data/scripts/TransferTarget.h"

namespace kv::test {
namespace {

// One column of a direction: its type on both sides and the value that row 1 carries in it. The
// value is pasted into the insert as SQL, so it may be an expression and brings its own quotes.
struct Carried {
  const char* from;     // the source column's type
  const char* to;       // the target column's type
  const char* value;    // SQL of the source's engine
  const char* arrives;  // Exact of the target's value where its type is named otherwise; nullptr: the source's
};

// All columns of a direction share one table and one row. A single value that the target refuses
// therefore fails row 1 as a whole, and values meant to be refused belong in Refused.
struct Direction {
  const char* name;
  Engine from, to;
  std::vector<Carried> columns;
};

// GoogleTest prints the parameter through this operator; without it the output would show the
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Direction& d) { return os << d.name; }

// DB-1 and DB-2 of the job on their own databases; the transfer from the grid.
class TransferTypes : public DataOpsFb {
 protected:
  // Creates both databases and sets them as DB-1 and DB-2. The engines come from the test's
  // parameter, so the test calls it itself, before Tables, Insert and Transfer, which rely on
  // source_ and target_.
  void Prepare(Engine from, Engine to) {
    source_ = std::make_unique<TypedDb>(from, name_ + "_quelle");
    target_ = std::make_unique<TypedDb>(to, name_ + "_ziel");
    ASSERT_TRUE(source_->Ok() && target_->Ok());
    JobSession& s = app_.Session;
    source_->UseAs(s, 1);
    target_->UseAs(s, 2);
    // On MariaDB the name includes the schema, on Firebird it is plain Z.
    s.Opt("SqlTableName").SetText(target_->Table("Z"));
    s.Opt("OptSqlFeldNamen").SetChecked(true);
    s.Opt("OptSqlFeldInhalte").SetChecked(true);
  }
  // Makes the table in both databases: ID and the columns C1.. of their engine's types.
  void Tables(const std::vector<std::pair<std::string, std::string>>& types) {
    // Both column lists grow side by side. The pair numeric(18,4) and decimal(18,4) as first entry
    // gives "ID integer, C1 numeric(18,4)" for the source and "ID integer, C1 decimal(18,4)" for
    // the target. As ID comes first, the column Cn has the index n in a row that is read back.
    std::string from = "ID integer", to = "ID integer";
    for (std::size_t i = 0; i < types.size(); ++i) {
      from += ", C" + std::to_string(i + 1) + " " + types[i].first;
      to += ", C" + std::to_string(i + 1) + " " + types[i].second;
    }
    KV_ASSERT_OK(source_->Db().Execute("create table " + source_->Table("Q") + " (" + from + ")"));
    KV_ASSERT_OK(target_->Db().Execute("create table " + target_->Table("Z") + " (" + to + ")"));
    // A new table in Firebird belongs to the transaction until it is committed, and the job works
    // on connections of its own. MariaDB commits a create table by itself.
    if (IsFirebird(source_->Kind())) KV_ASSERT_OK(source_->Db().Commit());
    if (IsFirebird(target_->Kind())) KV_ASSERT_OK(target_->Db().Commit());
  }
  // Adds one row to the source. The values are joined into the statement as they stand: Insert(2,
  // {"null"}) runs "insert into Q values (2, null)" on Firebird. There has to be one value for
  // each column made by Tables.
  void Insert(int id, const std::vector<std::string>& values) {
    std::string sql = "insert into " + source_->Table("Q") + " values (" + std::to_string(id);
    for (const std::string& v : values) sql += ", " + v;
    KV_ASSERT_OK(source_->Db().Execute(sql + ")"));
    if (IsFirebird(source_->Kind())) KV_ASSERT_OK(source_->Db().Commit());
  }
  // Runs the job's two steps, the query and then the transfer of its rows. The order by id ties
  // the row numbers in the log to the ids, so the row with id 2 is reported as Zeile 2. The job's
  // connections are closed at the end, before the test reads the tables through its own.
  void Transfer() {
    Statement("select * from " + source_->Table("Q") + " order by id");
    tasks_->sqlSelectPropertiesButtonClick();
    ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
    tasks_->Connections().DataBaseDisconnectAll(true);
  }
  // Reads a table in the order of the ids, each value with its type in front, so a number that
  // arrived as text would not compare equal.
  std::vector<std::vector<std::string>> Rows(TypedDb& db, const char* table) {
    if (IsFirebird(db.Kind())) (void)db.Db().Commit();  // a fresh look at what the transfer committed
    return ExactRows(db.Db(), "select * from " + db.Table(table) + " order by id");
  }
  // Empty until Prepare has run. They are destroyed with the fixture, which also drops the
  // databases made on MariaDB.
  std::unique_ptr<TypedDb> source_, target_;
};

class TransferDirections : public TransferTypes, public ::testing::WithParamInterface<Direction> {};

// Sends two rows, one with the values of the direction and one with nulls only, then compares the
// target with the source column by column. The expectation is read back from the source, so what
// counts is the stored value and not the way the case writes it.
TEST_P(TransferDirections, CarryEveryValueInItsType) {
  const Direction& d = GetParam();
  Prepare(d.from, d.to);
  std::vector<std::pair<std::string, std::string>> types;
  std::vector<std::string> values, nulls;
  // The three lists stay parallel, with entry i belonging to column C(i+1).
  for (const Carried& c : d.columns) {
    types.emplace_back(c.from, c.to);
    values.emplace_back(c.value);
    nulls.emplace_back("null");
  }
  Tables(types);
  Insert(1, values);
  // A null has to arrive as null in every type, and not as an empty text or a zero.
  Insert(2, nulls);
  Transfer();
  // A refused value would show up here first, as a row counted under Fehler.
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:2 OK:2 Fehler:0")) << MemoDump(Sql());
  const auto sent = Rows(*source_, "Q");
  const auto held = Rows(*target_, "Z");
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(held.size(), 2u) << MemoDump(Sql());
  for (std::size_t c = 0; c < d.columns.size(); ++c) {
    // The index c + 1 skips the ID. Where the target names the type differently the case says what
    // to expect: a Firebird boolean reads as "Boolean TRUE", while MariaDB keeps it as a small
    // integer, so "Integer 1" is expected.
    const std::string want = d.columns[c].arrives ? d.columns[c].arrives : sent[0][c + 1];
    EXPECT_EQ(held[0][c + 1], want) << "C" << c + 1 << " " << d.columns[c].from << " -> " << d.columns[c].to;
    EXPECT_EQ(held[1][c + 1], "<null>") << "C" << c + 1;
  }
  EXPECT_EQ(app_.ErrorSql, 0);
}

// Texts and bytes the cases share.
const char* kFbLongText =
    "cast(lpad('', 8000, 'x') as blob sub_type text) || lpad('', 8000, 'x') || lpad('', 8000, 'x') || "
    "lpad('', 8000, 'x') || lpad('', 8000, 'y') || lpad('', 8000, 'y') || lpad('', 8000, 'y') || "
    "lpad('', 8000, 'y') || lpad('', 6000, 'z')";
// Both long texts hold 32000 x, 32000 y and 6000 z, 70000 characters in all. That is more than the
// 65535 bytes of a MariaDB text column, hence mediumtext in the cases. Comparisons show such a
// text by its length and a checksum. The different letters let the checksum notice parts that
// change places.
const char* kMariaLongText = "concat(repeat('x', 32000), repeat('y', 32000), repeat('z', 6000))";

// Many values sit at the edge of their type, where a detour through another type would show:
// 9223372036854775807 would not survive a double, and the decimals have more digits than a double
// keeps. In the Firebird directions the smallest double is built as a product, 1e-300 times
// 4.94e-24. A bit(8) goes into a blob column, so it has to be read from the source as bytes for
// the two sides to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferDirections,
    ::testing::Values(
        Direction{"FirebirdToMariaDb",
                  Engine::FbEmbedded,
                  Engine::Maria,
                  {{"smallint", "smallint", "-32768", nullptr},
                   {"integer", "int", "2147483647", nullptr},
                   {"bigint", "bigint", "-9223372036854775808", nullptr},
                   {"bigint", "bigint", "9223372036854775807", nullptr},
                   {"numeric(18,4)", "decimal(18,4)", "-99999999999999.9999", nullptr},
                   {"numeric(18,0)", "decimal(18,0)", "999999999999999999", nullptr},
                   {"double precision", "double", "1.7976931348623157e308", nullptr},
                   {"double precision", "double", "cast(1e-300 as double precision) * 4.9406564584124654e-24", nullptr},
                   {"date", "date", "'1582-10-04'", nullptr},
                   {"date", "date", "'9999-12-31'", nullptr},
                   {"time", "time(4)", "'23:59:59.9999'", nullptr},
                   {"timestamp", "datetime(6)", "'2020-01-01 00:00:01.1234'", nullptr},
                   {"timestamp", "datetime(4)", "'2150-12-31 23:59:59.0001'", nullptr},
                   {"boolean", "boolean", "true", "Integer 1"},
                   {"varchar(20)", "varchar(20)", "'Grüße ''x'' \\ 😀'", nullptr},
                   {"varchar(5)", "varchar(5)", "''", nullptr},
                   {"blob sub_type text", "mediumtext", kFbLongText, nullptr},
                   {"blob sub_type 0", "blob", "x'00FF8000'", nullptr}}},
        Direction{"MariaDbToFirebird",
                  Engine::Maria,
                  Engine::FbServer,
                  {{"tinyint", "smallint", "-128", nullptr},
                   {"int unsigned", "bigint", "4294967295", nullptr},
                   {"bigint", "bigint", "-9223372036854775808", nullptr},
                   {"decimal(18,4)", "numeric(18,4)", "99999999999999.9999", nullptr},
                   {"float", "float", "3.4028234663852886e38", nullptr},
                   {"double", "double precision", "2.2250738585072014e-308", nullptr},
                   {"double", "double precision", "4.9406564584124654e-324", nullptr},
                   {"date", "date", "'0001-01-01'", nullptr},
                   {"datetime(4)", "timestamp", "'1899-12-31 23:59:59.9999'", nullptr},
                   {"time(6)", "time", "'13:14:15.5'", nullptr},
                   {"year", "smallint", "2155", nullptr},
                   {"varchar(10)", "varchar(10)", "'😀 Grüße'", nullptr},
                   {"varchar(5)", "varchar(5)", "''", nullptr},
                   {"mediumtext", "blob sub_type text", kMariaLongText, nullptr},
                   {"blob", "blob sub_type 0", "x'00FF8000'", nullptr},
                   {"bit(8)", "blob sub_type 0", "b'10000001'", nullptr}}},
        Direction{"FirebirdServerToEmbedded",
                  Engine::FbServer,
                  Engine::FbEmbedded,
                  {{"smallint", "smallint", "32767", nullptr},
                   {"bigint", "bigint", "-9223372036854775808", nullptr},
                   {"numeric(18,4)", "numeric(18,4)", "-99999999999999.9999", nullptr},
                   {"decimal(4,2)", "decimal(4,2)", "-99.99", nullptr},
                   {"double precision", "double precision", "1.7976931348623157e308", nullptr},
                   {"double precision", "double precision",
                    "cast(1e-300 as double precision) * 4.9406564584124654e-24", nullptr},
                   {"date", "date", "'0001-01-01'", nullptr},
                   {"time", "time", "'00:00:00.0001'", nullptr},
                   {"timestamp", "timestamp", "'2020-01-01 00:00:01.1234'", nullptr},
                   {"boolean", "boolean", "false", nullptr},
                   {"char(5)", "char(5)", "'ab'", nullptr},
                   {"varchar(30)", "varchar(30)", "'O''Neil ascii_char(39)'", nullptr},
                   {"blob sub_type text", "blob sub_type text", kFbLongText, nullptr},
                   {"blob sub_type 0", "blob sub_type 0", "x'00FF8000'", nullptr},
                   {"varchar(4) character set octets", "varchar(4) character set octets", "x'00FF'", nullptr}}},
        Direction{"MariaDbToMariaDb",
                  Engine::Maria,
                  Engine::Maria,
                  {{"tinyint unsigned", "tinyint unsigned", "255", nullptr},
                   {"mediumint", "mediumint", "-8388608", nullptr},
                   {"bigint unsigned", "bigint unsigned", "18446744073709551615", nullptr},
                   {"decimal(20,0)", "decimal(20,0)", "99999999999999999999", nullptr},
                   {"decimal(65,30)", "decimal(65,30)",
                    "-99999999999999999999999999999999999.999999999999999999999999999999", nullptr},
                   {"float", "float", "3.4028234663852886e38", nullptr},
                   {"double", "double", "4.9406564584124654e-324", nullptr},
                   {"date", "date", "'1582-10-04'", nullptr},
                   {"datetime(6)", "datetime(6)", "'2020-01-01 00:00:00.123456'", nullptr},
                   {"timestamp(6)", "timestamp(6)", "'2038-01-19 03:14:07.999999'", nullptr},
                   {"time(6)", "time(6)", "'-838:59:59.000000'", nullptr},
                   {"time(6)", "time(6)", "'00:00:00.000001'", nullptr},
                   {"year", "year", "1901", nullptr},
                   {"bit(8)", "bit(8)", "b'10000001'", nullptr},
                   {"varchar(20)", "varchar(20)", "'a\\\\b ''c'' 😀'", nullptr},
                   {"mediumtext", "mediumtext", kMariaLongText, nullptr},
                   {"blob", "blob", "x'00FF8000'", nullptr},
                   {"enum('a','b')", "enum('a','b')", "'b'", nullptr}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Two rows into one column: the first fits, the second is a value the target's column
// cannot hold as it is; the second fails with its row (and, where this program sees it
// before the engine, its column), the first arrives.
struct Refused {
  // Suffix of the test's name, and also what the operator below prints for the case.
  const char* name;
  Engine from, to;
  // The types of column C1; a second column of fixed type stands behind it.
  const char* fromType;
  const char* toType;
  // Both values are SQL of the source's engine, and the source column has to hold both of them
  // unchanged. Only the target may object.
  const char* fits;
  const char* refused;
  const char* arrives;  // Exact of the first row in the target
  const char* says;     // in the row's error line
};

std::ostream& operator<<(std::ostream& os, const Refused& r) { return os << r.name; }

class TransferRefusals : public TransferTypes, public ::testing::WithParamInterface<Refused> {};

// Sends a fitting row and a refused one, then checks the counts, the error line, the logged
// statement and the target. The refused row comes last, so the first one has to survive the later
// failure.
TEST_P(TransferRefusals, FailTheRowWithItsColumn) {
  const Refused& r = GetParam();
  Prepare(r.from, r.to);
  // C2 stands behind the refused column on purpose: its text shows whether the logged statement
  // goes on past the value that failed.
  Tables({{r.fromType, r.toType}, {"varchar(10)", "varchar(10)"}});
  Insert(1, {r.fits, "'vorher'"});
  Insert(2, {r.refused, "'danach'"});
  Transfer();
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:2 OK:1 Fehler:1")) << MemoDump(Sql());
  // Rows are numbered from 1, so this is the row with id 2.
  EXPECT_TRUE(MemoHas(Sql(), "Fehler: Zeile 2: ")) << MemoDump(Sql());
  // Only a part of the line is looked for, because messages of the engines carry more text around
  // it.
  EXPECT_TRUE(MemoHas(Sql(), r.says)) << MemoDump(Sql());
  // The failed statement in the log shows every value of the row, also those behind the refused one.
  EXPECT_TRUE(MemoHas(Sql(), ",'danach')")) << MemoDump(Sql());
  const auto held = Rows(*target_, "Z");
  // The failed row leaves nothing behind in the target, not even its ID and C2.
  ASSERT_EQ(held.size(), 1u) << MemoDump(Sql());
  EXPECT_EQ(held[0][1], r.arrives);
}

// A message that begins with "Spalte C1:" comes from the program's own check, the others from the
// engine. Digits count by value: 1.2500 fits into decimal(10,2) because its last two digits are
// zeros, while 1.2345 would have to be rounded. The number 9223372036854775808 is one more than a
// signed bigint holds. The bytes x'FF00' are no text, since FF does not occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferRefusals,
    ::testing::Values(
        Refused{"FractionBeyondTheColumn", Engine::FbEmbedded, Engine::Maria, "timestamp", "datetime",
                "'2020-01-01 00:00:01'", "'2020-01-01 00:00:01.1234'", "DateTime 2020-01-01 00:00:01",
                "Spalte C1: 2020-01-01 00:00:01.1234 hat mehr Nachkommastellen der Sekunde, als die Spalte hält (0)"},
        Refused{"MicrosecondsIntoFirebird", Engine::Maria, Engine::FbEmbedded, "time(6)", "time", "'13:14:15.1234'",
                "'13:14:15.123456'", "Time 13:14:15.1234",
                "Spalte C1: 13:14:15.123456 hat mehr Nachkommastellen der Sekunde, als die Spalte hält (4)"},
        Refused{"DigitsBeyondTheScale", Engine::FbServer, Engine::Maria, "numeric(18,4)", "decimal(10,2)", "1.2500",
                "1.2345", "Decimal 1.25", "Spalte C1: 1.2345 hat mehr Nachkommastellen, als die Spalte hält (2)"},
        Refused{"FractionIntoWholeNumbers", Engine::Maria, Engine::FbEmbedded, "double", "integer", "2", "1.5",
                "Integer 2", "Spalte C1: 1.5 hat mehr Nachkommastellen, als die Spalte hält (0)"},
        Refused{"TimeOfDayIntoADate", Engine::Maria, Engine::FbServer, "datetime", "date", "'2020-01-01 00:00:00'",
                "'2020-01-01 10:00:00'", "Date 2020-01-01",
                "Spalte C1: 2020-01-01 10:00:00 hat eine Uhrzeit, die Spalte hält nur das Datum"},
        Refused{"SpanOfHoursIntoFirebird", Engine::Maria, Engine::FbEmbedded, "time", "time", "'23:59:59'",
                "'100:00:00'", "Time 23:59:59",
                "Spalte C1: 100:00:00 ist keine Uhrzeit des Tages, die Spalte hält 00:00:00 bis 23:59:59"},
        Refused{"UnsignedBeyondBigint", Engine::Maria, Engine::FbEmbedded, "bigint unsigned", "bigint",
                "9223372036854775807", "9223372036854775808", "Integer 9223372036854775807", "out of range"},
        Refused{"TextTooLongForMariaDb", Engine::FbEmbedded, Engine::Maria, "varchar(10)", "varchar(3)", "'abc'",
                "'abcd'", "Text 'abc'", "Data too long for column"},
        Refused{"BytesThatAreNoText", Engine::FbEmbedded, Engine::FbServer, "blob sub_type 0", "varchar(4)", "'abc'",
                "x'FF00'", "Text 'abc'", "Spalte C1: x'FF00' sind Bytes, die kein UTF-8-Text sind, die Spalte hält Text"}),
    [](const auto& p) { return std::string(p.param.name); });

// What this program refuses before the engine sees it, and what it leaves to the engine.
struct RefusalCase {
  const char* name;
  DbValue value;
  DbType target;
  // For decimals the digits behind the point, for times and timestamps the digits of the second's
  // fraction.
  int scale;
  const char* refusal;  // "": the column holds it (or the engine decides)
  // It matters for times: Firebird holds a time of day, MySQL a span that may be negative or
  // longer than a day.
  int dialect = kSqlDialectFirebird;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

class ColumnRefusals : public ::testing::TestWithParam<RefusalCase> {};
// Calls the check directly, without a database. Only the type and the scale of the target column
// are set.
TEST_P(ColumnRefusals, NameWhatTheColumnWouldChange) {
  DbColumn target;
  target.Type = GetParam().target;
  target.Scale = GetParam().scale;
  // The whole text is compared. It has no "Spalte C1:" in front, as the check is not given a
  // column name here; the transfer's error line has it.
  EXPECT_EQ(ColumnRefusal(GetParam().value, target, GetParam().dialect), GetParam().refusal);
}
// The scale is measured on the value, not on how it is stored: 12500 with scale 4 is 1.25 and fits
// two digits, 1e-7 needs seven and fails at four. A fraction of 500000000 nanoseconds is half a
// second and needs one digit. A timestamp at midnight loses nothing as a date. Text is passed on
// even where it looks unfit, because converting it is up to the engine. The last two cases show
// negative spans, refused for Firebird and accepted for MySQL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnRefusals,
    ::testing::Values(
        RefusalCase{"NullFitsAnyColumn", DbValue::Null(), DbType::Integer, 0, ""},
        RefusalCase{"WholeFloatIntoWholeNumbers", DbValue::OfFloat(1e3), DbType::Integer, 0, ""},
        RefusalCase{"FloatWithinTheScale", DbValue::OfFloat(1.25), DbType::Decimal, 2, ""},
        RefusalCase{"TinyFloatBeyondTheScale", DbValue::OfFloat(1e-7), DbType::Decimal, 4,
                    "1E-7 hat mehr Nachkommastellen, als die Spalte hält (4)"},
        RefusalCase{"TrailingZerosFit", DbValue::OfDecimal(12500, 4), DbType::Decimal, 2, ""},
        RefusalCase{"TextIsTheEnginesCall", DbValue::OfText("1.2345"), DbType::Integer, 0, ""},
        RefusalCase{"MidnightStampIntoADate", DbValue::OfDateTime({2020, 1, 1, 0, 0, 0, false, 0}), DbType::Date, 0,
                    ""},
        RefusalCase{"TimeIntoAStamp", DbValue::OfTime(1, 2, 3), DbType::DateTime, 4,
                    "01:02:03 hat kein Datum, die Spalte hält Datum und Uhrzeit"},
        RefusalCase{"StampIntoATime", DbValue::OfDateTime({2020, 1, 1, 1, 2, 3, false, 0}), DbType::Time, 4,
                    "2020-01-01 01:02:03 hat ein Datum, die Spalte hält nur die Uhrzeit"},
        RefusalCase{"FractionWithinTheColumn", DbValue::OfTime({0, 0, 0, 1, 2, 3, false, 500000000}), DbType::Time, 1,
                    ""},
        RefusalCase{"SpanIntoATimeOfDay", DbValue::OfTime({0, 0, 0, 0, 30, 0, true, 0}), DbType::Time, 4,
                    "-00:30:00 ist keine Uhrzeit des Tages, die Spalte hält 00:00:00 bis 23:59:59"},
        RefusalCase{"SpanIntoMySqlsTime", DbValue::OfTime({0, 0, 0, 838, 59, 59, true, 0}), DbType::Time, 0, "",
                    kSqlDialectMySql}),
    [](const auto& p) { return std::string(p.param.name); });

// A session without a strict mode would cut the text to its column and say nothing but a
// warning; for the transfer it refuses the value, and the session's own mode comes back.
TEST(StrictMode, RefusesWhatTheSessionWouldCutAndGivesItsModeBack) {
  TypedDb maria(Engine::Maria, "StrictMode");
  ASSERT_TRUE(maria.Ok());
  DbConnection& db = maria.Db();
  KV_ASSERT_OK(db.Execute("create table " + maria.Table("t") + " (v varchar(3))"));
  // Sets the starting point explicitly, so the result does not depend on the server's default
  // mode.
  KV_ASSERT_OK(db.Execute("set session sql_mode = ''"));
  // The call hands back the mode that was in force before. The caller keeps it and passes it to
  // LeaveStrictMode.
  auto mode = EnterStrictMode(db);
  ASSERT_TRUE(mode.ok()) << mode.status().text;
  EXPECT_EQ(*mode, "");
  // Four characters for a varchar(3). Only the failure counts here, not the engine's wording.
  EXPECT_FALSE(db.Execute("insert into " + maria.Table("t") + " values (?)", {DbValue::OfText("abcd")}).ok());
  KV_ASSERT_OK(LeaveStrictMode(db, *mode));
  // Asks the server itself, so it is the session's real mode that is compared.
  EXPECT_EQ(ExactRows(db, "select @@session.sql_mode"), (std::vector<std::vector<std::string>>{{"Text ''"}}));
  // The same insert goes through now and is cut to three characters. The single row read back also
  // proves that the refused insert stored nothing.
  KV_ASSERT_OK(db.Execute("insert into " + maria.Table("t") + " values (?)", {DbValue::OfText("abcd")}));
  EXPECT_EQ(ExactRows(db, "select v from " + maria.Table("t")), (std::vector<std::vector<std::string>>{{"Text 'abc'"}}));
}

}  // namespace
}  // namespace kv::test
