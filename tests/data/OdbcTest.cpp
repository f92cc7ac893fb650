// The ODBC backend: the SQLite3 driver as the quick engine, MariaDB on loopback through
// "MariaDB Unicode", and the MS SQL Server forms through FreeTDS. There is no MS SQL
// Server on these machines: the MsSql tests check the connection string and that the
// FreeTDS driver takes it, not a real server.
#include <atomic>
#include <chrono>
#include <thread>

#include "DbTestEnv.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {
namespace {

// Runs statements through OpenOdbc against SQLite and MariaDB and compares what comes back, and
// checks the connection strings as plain text. The SQLite tests take a fresh database file named
// after the running test from SqliteDb, which reports a failed open and returns null, so callers
// assert on the pointer first. The MariaDB tests share a fixture that logs in and clears a table
// of the test's name. The FreeTDS test expects its connection to fail.
std::unique_ptr<DbConnection> SqliteDb() {
  const std::string file =
      ScratchRoot() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite";
  std::remove(file.c_str());
  // The SQLite driver reads its values without braces; the scratch path holds no ";".
  auto c = OpenOdbc("Driver=SQLite3;Database=" + file + ";");
  EXPECT_TRUE(c.ok()) << c.status().text;
  return c.ok() ? std::move(c).value() : nullptr;
}

TEST(OdbcSqlite, ParametersTextBlobsAndNullsRoundTrip) {
  auto db = SqliteDb();
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute("create table t (i integer, s text, b blob, f double)"));
  // The length is given because the first byte is zero; without it the string would end up empty.
  const std::string bytes("\0\x01\xfe\xff", 4);
  KV_ASSERT_OK(db->Execute("insert into t values (?, ?, ?, ?)", {DbValue::OfInt(-42), DbValue::OfText("Grüße 'a'"),
                                                                DbValue::OfBlob(bytes), DbValue::OfFloat(1.5)}));
  KV_ASSERT_OK(db->Execute("insert into t values (?, ?, ?, ?)",
                           {DbValue::Null(), DbValue::Null(), DbValue::Null(), DbValue::Null()}));
  // SQLite sorts null below all numbers, so the descending order puts the row with -42 first and
  // the row of nulls second.
  auto q = db->Query("select i, s, b, f from t order by i desc");
  ASSERT_TRUE(q.ok()) << q.status().text;
  DbResult& r = **q;
  ASSERT_TRUE(*r.Next());
  EXPECT_EQ(r.Value(0).Int, -42);
  EXPECT_EQ(r.Value(1).Bytes, "Grüße 'a'");
  EXPECT_EQ(r.Value(2).Bytes, bytes);
  // The text form of a float uses a decimal comma.
  EXPECT_EQ(DbValueText(r.Value(3)), "1,5");
  ASSERT_TRUE(*r.Next());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.Value(i).IsNull()) << i;
  EXPECT_FALSE(*r.Next());
}

TEST(OdbcSqlite, SyntaxErrorIsAStatus) {
  auto db = SqliteDb();
  ASSERT_TRUE(db);
  // The error has to come from Query itself, not from the first fetch.
  auto q = db->Query("selec 1");
  ASSERT_FALSE(q.ok());
  EXPECT_NE(q.status().text.find("syntax"), std::string::npos) << q.status().text;
}

TEST(OdbcSqlite, LongTextComesWhole) {
  auto db = SqliteDb();
  ASSERT_TRUE(db);
  KV_ASSERT_OK(db->Execute("create table t (s text)"));
  std::string big;
  // Each round adds two characters in three bytes, which makes 100000 characters and 150000 bytes
  // in UTF-8. Characters and bytes differ, so a length counted in the wrong unit shows up.
  for (int i = 0; i < 50000; ++i) big += "äx";
  KV_ASSERT_OK(db->Execute("insert into t values (?)", {DbValue::OfText(big)}));
  auto q = db->Query("select s from t");
  ASSERT_TRUE(q.ok());
  ASSERT_TRUE(*(*q)->Next());
  EXPECT_EQ((*q)->Value(0).Bytes.size(), big.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print both long texts.
  EXPECT_TRUE((*q)->Value(0).Bytes == big);
}

// One value and its braced form. Inside braces a semicolon no longer ends the value, so
// "a;Driver=x" cannot add a keyword, and a closing brace is doubled: "a}b" becomes "{a}}b}".
struct BraceCase {
  const char* name;
  const char* value;
  const char* quoted;
};

class OdbcValueQuoting : public ::testing::TestWithParam<BraceCase> {};
TEST_P(OdbcValueQuoting, BracesEveryValue) { EXPECT_EQ(OdbcValue(GetParam().value), GetParam().quoted); }
INSTANTIATE_TEST_SUITE_P(Cases, OdbcValueQuoting,
                         ::testing::Values(BraceCase{"Plain", "geheim", "{geheim}"},
                                           BraceCase{"Semicolon", "a;Driver=x", "{a;Driver=x}"},
                                           BraceCase{"ClosingBrace", "a}b", "{a}}b}"},
                                           BraceCase{"Empty", "", "{}"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OdbcConnectionString, MsSqlFormTakesServerCatalogUserPasswordAndWorkstation) {
  // The comma form of the server is split into Server and Port, and the password holds both
  // characters that matter to the quoting.
  const std::string s = MsSqlConnectionString("dbhost,1444", "Lager", "sa", "p;w}d", "PC-7");
  EXPECT_EQ(s,
            "Driver={FreeTDS};Server={dbhost};Port=1444;Database={Lager};UID={sa};PWD={p;w}}d};WSID={PC-7};"
            "TDS_Version=7.4;ClientCharset=UTF-8;");
  // The mask has to cover the value up to its real closing brace. Stopping at the first semicolon
  // would leave "w}}d}" of the password in the log.
  EXPECT_EQ(ConnectionStringForLog(s),
            "Driver={FreeTDS};Server={dbhost};Port=1444;Database={Lager};UID={sa};PWD=***;WSID={PC-7};"
            "TDS_Version=7.4;ClientCharset=UTF-8;");
}

TEST(OdbcConnectionString, MySqlFormLeavesTheDatabaseOut) {
  // Here a colon separates host and port, unlike the comma of the MS SQL form. Statements
  // therefore name the schema themselves, as in "kvtest.".
  const std::string s = MySqlConnectionString("127.0.0.1:3307", "kv", "x;y");
  EXPECT_EQ(s, "Driver={MariaDB Unicode};Server={127.0.0.1};Port=3307;UID={kv};PWD={x;y};CharSet=utf8mb4;NO_CACHE=1;");
  EXPECT_EQ(ConnectionStringForLog(s).find("x;y"), std::string::npos);
}

TEST(OdbcMsSqlThroughFreeTds, AServerThatIsDownFailsTheConnectWithTheDriversReason) {
  const auto start = std::chrono::steady_clock::now();
  // Port 1 is taken to have no listener, so the connect fails without any server being needed.
  auto c = OpenOdbc(MsSqlConnectionString("127.0.0.1,1", "master", "sa", "x", "PC"));
  ASSERT_FALSE(c.ok());
  // ODBC drivers put bracketed prefixes before their messages; the bracket shows that the driver's
  // own text came through. The connection string must not come with it.
  EXPECT_NE(c.status().text.find("["), std::string::npos) << c.status().text;
  EXPECT_EQ(c.status().text.find("PWD"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// Each test gets its own connection in Utf8 text mode and a table name built from the test's name
// in the schema kvtest, which must already exist. The table is dropped before the test and not
// after it, so a table left by an earlier run does no harm.
class OdbcMariaDb : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")),
                      OdbcText::Utf8);
    ASSERT_TRUE(c.ok()) << c.status().text;
    db_ = std::move(c).value();
    table_ = std::string("kvtest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    KV_ASSERT_OK(db_->Execute("drop table if exists " + table_));
  }
  std::unique_ptr<DbConnection> db_;
  std::string table_;
};

TEST_F(OdbcMariaDb, PasswordWithSemicolonAndBraceLogsIn) {
  // SetUp logged in with "kv;pass}word"; a wrong one is refused.
  auto bad = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), "kv", "kv"));
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.status().text.find("Access denied"), std::string::npos) << bad.status().text;
}

TEST_F(OdbcMariaDb, TypedColumnsDecimalDatesAndUmlauts) {
  KV_ASSERT_OK(db_->Execute("create table " + table_ +
                            " (i int, d decimal(18,4), s varchar(40), dt datetime, da date, b longblob, t text)"));
  // The decimal is an unscaled integer plus a scale: -12345678901234 with scale 4 reads back as
  // -1234567890,1234. The years 1850 and 2150 lie outside the range of a 32-bit Unix time, and the
  // backslash, the quotes and the colon must pass as plain data.
  KV_ASSERT_OK(db_->Execute("insert into " + table_ + " values (?, ?, ?, ?, ?, ?, ?)",
                            {DbValue::OfInt(-3), DbValue::OfDecimal(-12345678901234LL, 4), DbValue::OfText("Größe \\ 'x'"),
                             DbValue::OfDateTime({1850, 1, 2, 3, 4, 5, 0}), DbValue::OfDate(2150, 12, 31),
                             DbValue::OfBlob(std::string("\0\xff", 2)), DbValue::OfText("a:b")}));
  KV_ASSERT_OK(db_->Execute("insert into " + table_ + " (i) values (null)"));
  auto q = db_->Query("select * from " + table_ + " order by i desc");
  ASSERT_TRUE(q.ok()) << q.status().text;
  EXPECT_EQ((*q)->Columns()[1].Type, DbType::Decimal);
  auto rows = AllRows(**q);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "-3");
  EXPECT_EQ(rows[0][1], "-1234567890,1234");
  EXPECT_EQ(rows[0][2], "Größe \\ 'x'");
  EXPECT_EQ(rows[0][3], "02.01.1850 03:04:05");
  EXPECT_EQ(rows[0][4], "31.12.2150");
  EXPECT_EQ(rows[0][5], std::string("\0\xff", 2));
  EXPECT_EQ(rows[0][6], "a:b");
  EXPECT_EQ(rows[1][0], "<null>");
}

TEST_F(OdbcMariaDb, ShortColumnsComeInBlocksAcrossTheBlockBoundaryInBothTextModes) {
  KV_ASSERT_OK(db_->Execute("create table " + table_ + " (i int, s varchar(10), d decimal(18,4), t datetime)"));
  // Every seventh text is null, starting with row 0, so nulls and values alternate within the
  // fetched rows. The texts mix characters of one, two and three bytes: "Öl€699" is six characters
  // but nine bytes.
  for (int i = 0; i < 700; ++i)
    KV_ASSERT_OK(db_->Execute("insert into " + table_ + " values (?, ?, ?, ?)",
                              {DbValue::OfInt(i), i % 7 == 0 ? DbValue::Null() : DbValue::OfText("Öl€" + std::to_string(i)),
                               DbValue::OfDecimal(-i * 10001LL, 4), DbValue::OfDateTime({1899, 12, 30, 0, 0, i % 60, 0})}));
  // The text mode is chosen when a connection is opened, so each mode reads the same rows through
  // a new connection.
  for (OdbcText mode : {OdbcText::Utf8, OdbcText::Wide}) {
    auto c = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")),
                      mode);
    ASSERT_TRUE(c.ok()) << c.status().text;
    auto q = (*c)->Query("select * from " + table_ + " order by i");
    ASSERT_TRUE(q.ok()) << q.status().text;
    auto rows = AllRows(**q);
    ASSERT_EQ(rows.size(), 700u);
    EXPECT_EQ(rows[699][0], "699");
    EXPECT_EQ(rows[699][1], "Öl€699");
    // The index works out to 693, the last multiple of seven below 700, so this row holds a null
    // near the end.
    EXPECT_EQ(rows[700 - 700 % 7 - 7][1], "<null>");
    // Row 257 was bound as -257 * 10001 = -2570257 with scale 4.
    EXPECT_EQ(rows[257][2], "-257,0257");
    EXPECT_EQ(rows[61][3], "30.12.1899 00:00:01");
  }
}

TEST_F(OdbcMariaDb, CancelFromAnotherThreadEndsASleepingQuery) {
  // Cancels until the statement has ended (a cancel before it runs breaks off nothing),
  // for at most a minute.
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < limit) {
      db_->Cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  auto q = db_->Query("select sleep(20)");
  // Stops the canceller, which is joined before any assertion can leave the test; destroying a
  // thread that is still joinable would end the process.
  done = true;
  canceller.join();
  // MariaDB answers a killed sleep with the value 1 instead of an error.
  if (q.ok()) {
    auto rows = AllRows(**q);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
  }
  // The sleep alone would take 20 seconds, so staying under ten shows that the cancel took effect.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(OdbcMariaDb, AConnectionTheServerDropsFailsItsNextStatement) {
  auto other = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")));
  ASSERT_TRUE(other.ok());
  auto id = db_->Query("select connection_id()");
  ASSERT_TRUE(id.ok());
  const std::string own = AllRows(**id)[0][0];
  // The id arrives as text; the way through stoll makes sure that a number goes into the
  // statement, and throws if it does not start with one.
  KV_ASSERT_OK((*other)->Execute("kill " + std::to_string(std::stoll(own))));
  auto q = db_->Query("select 1");
  Status end = q.status();
  // The lost connection may show in Query or not until the first fetch; either counts as the
  // failure.
  if (q.ok()) {
    auto more = (*q)->Next();
    end = more.ok() ? Status::Ok() : more.status();
  }
  EXPECT_FALSE(end.ok());
}

}  // namespace
}  // namespace kv::test
