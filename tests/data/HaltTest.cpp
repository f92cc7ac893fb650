// A halt at any point of a row block, a transfer or a query, on embedded Firebird and on
// the Firebird server of the fixture: the log says what the databases hold (every row
// logged done is there, every row logged failed is not), the halt counts no error, and
// the connections are closed once the operation has ended.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "DataOpsTestEnv.h"
#include "tasks/data/QueryThread.h"

namespace kv::test {
namespace {

enum class Where { Embedded, Server };

class HaltFb : public ::testing::TestWithParam<Where> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    const bool server = GetParam() == Where::Server;
    const std::string dir = server ? ServerValue("FB_DBDIR") : ScratchRoot();
    server_ = server ? ServerValue("FB_SERVER") : "";
    user_ = server ? ServerValue("FB_USER") : "SYSDBA";
    password_ = server ? ServerValue("FB_PASSWORD") : "x";
    source_ = dir + "/" + name + "-quelle.fdb";
    target_ = dir + "/" + name + "-ziel.fdb";
    // The connection that creates a database stays open as the test's own check
    // connection until the end: the database never loses its last attachment while the
    // test runs. A server that closes a database after its last detach must not meet
    // the next attach (the operation's, or a check's) while it tears the database down,
    // which can shut down the attachment that joined it late ("connection shutdown").
    for (auto [file, check] : {std::pair{&source_, &checkSource_}, std::pair{&target_, &checkTarget_}}) {
      std::remove(file->c_str());
      auto db = CreateFirebirdDatabase(Login(*file), "UTF8");
      ASSERT_TRUE(db.ok()) << db.status().text;
      KV_ASSERT_OK((*db)->Execute("create table lager (nr integer, name varchar(40))"));
      // A second table that refuses numbers from 100 on: a row whose second statement
      // fails there must leave nothing in either table.
      KV_ASSERT_OK((*db)->Execute("create table lager2 (nr integer check (nr < 100))"));
      KV_ASSERT_OK((*db)->Execute("create table ziel (nr integer primary key, name varchar(40))"));
      KV_ASSERT_OK((*db)->Commit());
      *check = std::move(db).value();
    }
    scratch_ = ScratchRoot() + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    ASSERT_FALSE(ec) << scratch_ << ": " << ec.message();
    std::filesystem::create_directories(scratch_, ec);
    ASSERT_FALSE(ec) << scratch_ << ": " << ec.message();
    tasks_ = std::make_unique<DataTasks>(run_, scratch_ + "/journal");
    ops_ = std::make_unique<DataOperations>(*tasks_);
    JobSession& s = app_.Session;
    UseEmbeddedFirebird(s, source_, password_);
    s.Opt("sqlServer").SetText(server_);
    s.Opt("sqlUser").SetText(user_);
    s.Opt("SqlServer2FB").SetChecked(true);
    s.Opt("SqlServer2").SetText(server_);
    s.Opt("SqlDatabase2").SetText(target_);
    s.Opt("SqlUser2").SetText(user_);
    s.Opt("SqlPass2").SetText(password_);
    s.Opt("SqlTableName").SetText("ZIEL");
    s.Opt("OptSqlFeldNamen").SetChecked(true);
    s.Opt("OptSqlFeldInhalte").SetChecked(true);
    s.Opt("sqlImpFolder").SetText(scratch_);
    s.RunActive = true;  // inside a run: the counters add up and the halt mark stays
  }
  void TearDown() override {
    SetMessagePump(nullptr);
    if (tasks_) tasks_->Connections().DataBaseDisconnectAll(true);
    for (auto* c : {&checkSource_, &checkTarget_})
      if (*c) (void)(*c)->Close();  // the test is over; a failed close changes nothing
  }
  FirebirdLogin Login(const std::string& file) const {
    return {server_.empty() ? file : server_ + ":" + file, user_, password_};
  }
  // The test's own connection to a database, independent of the operation's: each
  // check commits, so the next one sees what the operation committed meanwhile.
  DbConnection& Check(const std::string& file) { return *(file == source_ ? checkSource_ : checkTarget_); }
  std::string Scalar(const std::string& file, const std::string& sql) {
    DbConnection& db = Check(file);
    auto r = db.Query(sql);
    EXPECT_TRUE(r.ok()) << r.status().text;
    if (!r.ok()) return {};
    const auto rows = AllRows(**r);
    r->reset();
    EXPECT_TRUE(db.Commit().ok());
    return rows.empty() ? std::string() : rows[0][0];
  }
  void Exec(const std::string& file, const std::string& sql) {
    DbConnection& db = Check(file);
    KV_ASSERT_OK(db.Execute(sql));
    KV_ASSERT_OK(db.Commit());
  }
  void Statement(const std::string& sql) {
    app_.Session.SqlStatement.Clear();
    app_.Session.SqlStatement.Add(sql);
  }
  // The halt action comes with the n-th processing of pending messages (what
  // A_HaltExecute does: the disconnection of all databases, then the halt mark).
  void HaltAt(int n, bool exit) {
    pumps_ = 0;
    halted_ = false;
    SetMessagePump([this, n, exit] {
      if (++pumps_ != n) return;
      halted_ = true;
      tasks_->Connections().DisconnectAllWhenIdle(exit);
      app_.A_Halt.Tag = 1;
    });
  }
  void Reset() {
    SetMessagePump(nullptr);
    app_.A_Halt.Tag = 0;
    app_.kvnBreak = false;
    app_.ErrorSql = app_.ErrorCount = app_.ErrorCountAll = 0;
    app_.Log.dxMemoSql.Clear();
  }
  // The first number the memo shows behind the pattern's "(\d+)".
  long long Number(const std::string& pattern) {
    const std::regex re(pattern);
    std::smatch m;
    const StringList& memo = app_.Log.dxMemoSql;
    for (int i = 0; i < memo.Count(); ++i)
      if (std::regex_search(memo[i], m, re)) return std::stoll(m[1]);
    return -1;
  }
  const StringList& Sql() const { return app_.Log.dxMemoSql; }
  // After a halt every connection is closed; without one a query's DB-1 stays open for
  // the export and the transfer.
  void ExpectClosed() {
    if (MemoHas(Sql(), "von Benutzer angehalten") || halted_) {
      EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1)) << MemoDump(Sql());
    }
    EXPECT_FALSE(tasks_->Connections().FirebirdOpen(2)) << MemoDump(Sql());
    EXPECT_FALSE(MemoHas(Sql(), "abgebrochen")) << MemoDump(Sql());
  }

  RunState app_;
  DataRun run_{app_};
  std::string server_, user_, password_, source_, target_, scratch_;
  std::unique_ptr<DataTasks> tasks_;
  std::unique_ptr<DataOperations> ops_;
  std::unique_ptr<DbConnection> checkSource_, checkTarget_;
  int pumps_ = 0;
  bool halted_ = false;
};

// Every row of the block runs two statements; the third row fails in its second, so
// its first must be rolled back with it.
TEST_P(HaltFb, ABlockHaltedAnywhereLogsWhatTheDatabaseHolds) {
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  WriteText(scratch_ + "/rows.csv", "1;a\n2;b\n300;c\n4;d\n");
  app_.Session.Opt("sqlimpFile").SetText("rows.csv");
  ops_->Import().sqlImpLoadPropertiesButtonClick(ImportButton::Data);
  ASSERT_EQ(ops_->Import().CDS().AllRows().size(), 4u) << MemoDump(Sql());
  const std::string block =
      "<kvnblock>insert into lager (nr, name) values (:XF001, :XF002);\r\n"
      "insert into lager2 (nr) values (:XF001);</kvnblock>";
  for (int n = 1;; ++n) {
    SCOPED_TRACE("halt at message processing " + std::to_string(n));
    Exec(source_, "delete from lager");
    Exec(source_, "delete from lager2");
    Reset();
    Statement(block);
    HaltAt(n, n % 2 == 0);
    ops_->Scripts().sqlScriptPropertiesButtonClick();
    SetMessagePump(nullptr);
    const long long held = std::stoll(Scalar(source_, "select count(*) from lager"));
    EXPECT_EQ(Scalar(source_, "select count(*) from lager2"), std::to_string(held)) << MemoDump(Sql());
    EXPECT_EQ(Scalar(source_, "select count(*) from lager where nr >= 100"), "0");
    const bool failedRowRan = MemoHas(Sql(), "CON1.3:ROLLBACK");
    EXPECT_EQ(app_.ErrorSql, failedRowRan ? 1 : 0) << MemoDump(Sql());
    ExpectClosed();
    if (!halted_ || !MemoHas(Sql(), "von Benutzer angehalten")) {
      if (halted_) continue;  // the halt came after the last row
      EXPECT_EQ(held, 3) << MemoDump(Sql());
      EXPECT_TRUE(failedRowRan);
      break;
    }
    EXPECT_EQ(Number("(\\d+) von 4 Zeilen übernommen"), held) << MemoDump(Sql());
    EXPECT_FALSE(MemoHas(Sql(), " Zeilen verarbeitet"));
    ASSERT_LT(n, 500) << "the block never ended";
  }
}

// The transfer, from the grid and straight from the query: the summary's OK count is
// what the target gained. The row with the number 3 is there already and fails.
TEST_P(HaltFb, ATransferHaltedAnywhereCountsWhatTheTargetHolds) {
  Exec(source_, "insert into lager select 1, 'a' from rdb$database union all select 2, 'b' from rdb$database "
                "union all select 3, 'c' from rdb$database union all select 4, 'd' from rdb$database");
  for (const bool grid : {true, false}) {
    app_.Session.Opt("OptSqlAnzeige").SetChecked(grid);
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(grid ? "grid" : "query") + ", halt at message processing " + std::to_string(n));
      Exec(target_, "delete from ziel");
      Exec(target_, "insert into ziel values (3, 'schon da')");
      Reset();
      Statement("select nr, name from lager order by nr");
      tasks_->sqlSelectPropertiesButtonClick();
      ASSERT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
      HaltAt(n, n % 2 == 1);
      ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
      SetMessagePump(nullptr);
      const long long gained = std::stoll(Scalar(target_, "select count(*) from ziel")) - 1;
      const long long ok = Number("Datensätze-Soll:\\d+ OK:(\\d+) Fehler:");
      const long long failed = Number("Datensätze-Soll:\\d+ OK:\\d+ Fehler:(\\d+)");
      EXPECT_EQ(ok, gained) << MemoDump(Sql());
      EXPECT_EQ(MemoHas(Sql(), "CON2:ROLLBACK"), failed == 1) << MemoDump(Sql());
      // The failed row and the transfer's own report of it; the halt adds nothing.
      EXPECT_EQ(app_.ErrorSql, failed == 1 ? 2 : 0) << MemoDump(Sql());
      ExpectClosed();
      if (!halted_ || !MemoHas(Sql(), "von Benutzer angehalten")) {
        if (halted_) continue;
        EXPECT_EQ(ok, 3) << MemoDump(Sql());
        break;
      }
      ASSERT_LT(n, 500) << "the transfer never ended";
    }
  }
}

// A query halted while the server works on it: broken off at once, no error, and the
// next query on the same job runs as usual.
TEST_P(HaltFb, AQueryHaltedWhileItRunsCountsNoErrorAndTheNextOneRuns) {
  Statement("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
  const auto start = std::chrono::steady_clock::now();
  SetMessagePump([this] {
    QueryThread* worker = QueryThread::Registered();
    if (halted_ || !worker || !worker->Running()) return;
    halted_ = true;
    tasks_->Connections().DisconnectAllWhenIdle(false);
    app_.A_Halt.Tag = 1;
  });
  tasks_->sqlSelectPropertiesButtonClick();
  SetMessagePump(nullptr);
  EXPECT_TRUE(halted_);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Abfrage : Zeilen : 0 eingelesen")) << MemoDump(Sql());
  ExpectClosed();
  Reset();
  Statement("select count(*) from rdb$database");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Abfrage : Zeilen : 1 eingelesen")) << MemoDump(Sql());
}

INSTANTIATE_TEST_SUITE_P(Engines, HaltFb, ::testing::Values(Where::Embedded, Where::Server),
                         [](const auto& p) { return std::string(p.param == Where::Embedded ? "Embedded" : "Server"); });

}  // namespace
}  // namespace kv::test
