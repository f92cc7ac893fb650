// A job file whose databases are MariaDB (the fixture's server) and embedded Firebird,
// run by the program with "/run" as a user would: the MySQL choice is read from the job
// file, and a query, a script with a row block, a transfer Firebird -> MariaDB and back
// and an export all reach the right database.
#include <unistd.h>

#include <fstream>

#include "DataOpsTestEnv.h"
#include "app/ProgramRunTest.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {
namespace {

// Writes a job file with three jobs, starts the program on it as a separate process and then looks
// into both databases and the exported file. SetUp creates a MariaDB schema and a Firebird file,
// and the test turns their connection data into settings through Maria and Firebird. The jobs
// build on one another: the first fills t from a CSV file, the second copies lager into ziel, and
// the third sends the union of t and ziel to zurueck and to a file. Their order in the job list
// therefore matters.
class MariaJobRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // asked for here before anything is created.
    if (IsSkipped() || HasFatalFailure()) return;
    server_ = ServerValue("MY_SERVER");
    user_ = ServerValue("MY_USER");
    password_ = ServerValue("MY_PASSWORD");
    auto my = OpenOdbc(MySqlConnectionString(server_, user_, password_));
    ASSERT_TRUE(my.ok()) << my.status().text;
    maria_ = std::move(my).value();
    // The process id keeps two test runs on the same server out of each other's schema.
    db_ = "kvjob_" + std::to_string(::getpid());
    KV_ASSERT_OK(maria_->Execute("create database " + db_));
    KV_ASSERT_OK(maria_->Execute("create table " + db_ + ".t (nr int, name varchar(40))"));
    KV_ASSERT_OK(maria_->Execute("create table " + db_ + ".ziel (NR int, NAME varchar(40))"));
    fdb_ = home + "/lager.fdb";
    auto fb = CreateFirebirdDatabase({fdb_, "SYSDBA", ""}, "UTF8");
    ASSERT_TRUE(fb.ok()) << fb.status().text;
    KV_ASSERT_OK((*fb)->Execute("create table lager (nr integer, name varchar(40))"));
    KV_ASSERT_OK((*fb)->Execute("insert into lager values (7, 'Dübel')"));
    // The doubled apostrophe is SQL escaping; the stored name is O'Brien, which has to survive
    // both transfers.
    KV_ASSERT_OK((*fb)->Execute("insert into lager values (8, 'O''Brien')"));
    KV_ASSERT_OK((*fb)->Execute("create table zurueck (NR integer, NAME varchar(40))"));
    // Closed here because the program, a process of its own, opens the same database file later.
    KV_ASSERT_OK((*fb)->Close());
  }
  void TearDown() override {
    // maria_ is null when SetUp stopped before connecting. A failing drop is ignored so that the
    // base TearDown still runs.
    if (maria_) (void)maria_->Execute("drop database " + db_);  // the server outlives the test
    ProgramRunTest::TearDown();
  }
  // Builds the settings that make connection n a MariaDB one. The spelling of the keys differs by
  // number: 1 gives sqlServer_Text, sqlUser_Text and sqlPass_Text, while 2 gives SqlServer2_Text,
  // SqlUser2_Text and SqlPass2_Text.
  std::string Maria(int n) const {
    const std::string p = n == 1 ? "sql" : "Sql";
    const std::string k = std::to_string(n);
    return "SqlServer" + k + "FB_Checked=False\nSqlServer" + k + "My_Checked=True\n" + (n == 1 ? "sqlServer" : "SqlServer2") +
           "_Text=" + server_ + "\n" + p + "User" + (n == 1 ? "" : "2") + "_Text=" + user_ + "\n" + p + "Pass" +
           (n == 1 ? "" : "2") + "_Text=" + password_ + "\n";
  }
  // The counterpart of Maria for the Firebird file: the server stays empty and the database is the
  // plain path.
  std::string Firebird(int n) const {
    const std::string k = std::to_string(n);
    return "SqlServer" + k + "FB_Checked=True\n" + (n == 1 ? "sqlServer_Text=\nsqlDatabase_Text=" : "SqlServer2_Text=\nSqlDatabase2_Text=") +
           fdb_ + "\n" + (n == 1 ? "sqlUser_Text=SYSDBA\n" : "SqlUser2_Text=SYSDBA\n");
  }
  // A failed query is reported and gives no rows, so the caller's comparison fails too instead of
  // the test crashing. The result is released before the connection is used again.
  std::vector<std::vector<std::string>> MariaRows(const std::string& sql) {
    auto r = maria_->Query(sql);
    EXPECT_TRUE(r.ok()) << r.status().text;
    if (!r.ok()) return {};
    auto rows = AllRows(**r);
    r->reset();
    return rows;
  }

  std::string server_, user_, password_, db_, fdb_;
  std::unique_ptr<DbConnection> maria_;
};

TEST_F(MariaJobRun, QueryBlockTransferBothWaysAndExportRunFromTheJobFile) {
  std::ofstream(home + "/neu.csv") << "1;Eins\n2;Zwei's\n";
  {
    // The block closes the stream, so the job file is complete on disk before Run starts the
    // program.
    std::ofstream out(home + "/daten.kvc");
    const std::string common = "OptExtern_Checked=True\nOptSqlAnzeige_Checked=True\nOptFehler_Checked=False\n";
    // A: import and row block into MariaDB, query it back, export it.
    out << "[JobList]\n0A=1\n1B=1\n2C=1\n\n[job0]\n" << common << Maria(1) << "optSqlImport_Checked=True\n"
        << "OptSqlScript_Checked=True\nOptSqlQuery_Checked=False\nOptSqlExport_Checked=False\n"
        << "sqlImpFolder_Text=" << home << "\nsqlimpFile_Text=neu.csv\noptSqlImpTyp3_Checked=True\n"
        << "\n[sqlStatement0]\nCount=1\nItem0=[..]<kvnblock>insert into " << db_
        << ".t (nr, name) values (:XF001, :XF002)</kvnblock>\n"
        // B: Firebird -> MariaDB, and the MariaDB query exported.
        << "\n[job1]\n" << common << Firebird(1) << Maria(2) << "OptSqlQuery_Checked=True\n"
        << "OptSqlTransfer_Checked=True\nSqlTableName_Text=" << db_ << ".ziel\nOptSqlFeldNamen_State=cbsChecked\n"
        << "OptSqlFeldInhalte_Checked=True\n"
        << "\n[sqlStatement1]\nCount=1\nItem0=[..]select nr, name from lager order by nr\n"
        // C: MariaDB -> Firebird, and an export of the MariaDB result.
        << "\n[job2]\n" << common << Maria(1) << Firebird(2) << "OptSqlQuery_Checked=True\n"
        << "OptSqlTransfer_Checked=True\nSqlTableName_Text=ZURUECK\nOptSqlFeldNamen_State=cbsChecked\n"
        << "OptSqlFeldInhalte_Checked=True\nOptSqlExport_Checked=True\nsqlExpFolder_Text=" << home
        << "/export\nsqlExpFile_Text=maria\nOptSqlExpTyp3_Checked=True\nOptSqlExpCsv2_Checked=True\n"
        << "OptSqlExpCsv5_Checked=True\n"
        << "\n[sqlStatement2]\nCount=1\nItem0=[..]select nr, name from " << db_ << ".t union all select nr, name from "
        << db_ << ".ziel order by 1\n";
  }
  EXPECT_EQ(Run({home + "/daten.kvc", "/run"}, "FIREBIRD_LOCK=" + ScratchRoot() + "/fblock"), 0)
      << Stderr() << Stdout() << SqlJournal(home);
  EXPECT_EQ(MariaRows("select nr, name from " + db_ + ".t order by nr"),
            (std::vector<std::vector<std::string>>{{"1", "Eins"}, {"2", "Zwei's"}}));
  EXPECT_EQ(MariaRows("select NR, NAME from " + db_ + ".ziel order by NR"),
            (std::vector<std::vector<std::string>>{{"7", "Dübel"}, {"8", "O'Brien"}}));
  auto fb = OpenFirebird({fdb_, "SYSDBA", ""});
  ASSERT_TRUE(fb.ok()) << fb.status().text;
  // The inner select sorts and list joins the rows into one text, so a single comparison covers
  // content and order. Rows 7 and 8 have by then gone from Firebird to MariaDB and back.
  auto r = (*fb)->Query("select list(nr || ':' || name, '|') from (select nr, name from zurueck order by nr)");
  ASSERT_TRUE(r.ok()) << r.status().text;
  EXPECT_EQ(AllRows(**r), (std::vector<std::vector<std::string>>{{"1:Eins|2:Zwei's|7:Dübel|8:O'Brien"}}));
  r->reset();
  (void)(*fb)->Close();
  std::string csv;
  EXPECT_TRUE(ReadFileBytes(home + "/export/maria.CSV", csv).ok());
  // The export holds ü as the single byte FC. The literal is split because the b and e after it
  // would otherwise be read as further hex digits.
  EXPECT_NE(csv.find("7;D\xFC" "bel\r\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace kv::test
