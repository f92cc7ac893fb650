// "/halt" from a second copy of the program while the first runs a data operation of a
// job: the operation stops after its current row or line, and the run ends as halted,
// with the same exit status and summary as a halt by a termination signal. The close
// request runs the first copy's closing sequence while the operation is still open.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "DataOpsTestEnv.h"
#include "app/ProgramRunTest.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {
namespace {

enum class Operation { RowBlock, Transfer, LineScript };

struct HaltCase {
  const char* name;
  Operation operation;
  const char* started;  // the journal line once the operation is open
};

class SecondCopyHalt : public ProgramRunTest, public ::testing::WithParamInterface<HaltCase> {
 protected:
  void TearDown() override {
    if (maria_) (void)maria_->Execute("drop database " + mariaDb_);  // the server outlives the test
    ProgramRunTest::TearDown();
  }
  // Embedded Firebird with LAGER (rows rows) and an empty ZIEL.
  void CreateFirebird(int rows) {
    auto fb = CreateFirebirdDatabase({fdb_, "SYSDBA", ""}, "UTF8");
    ASSERT_TRUE(fb.ok()) << fb.status().text;
    KV_ASSERT_OK((*fb)->Execute("create table lager (nr integer, name varchar(40))"));
    KV_ASSERT_OK((*fb)->Execute("create table ziel (nr integer, name varchar(40))"));
    KV_ASSERT_OK((*fb)->Commit());
    if (rows > 0)
      KV_ASSERT_OK((*fb)->Execute("execute block as declare i integer = 0; begin while (i < " + std::to_string(rows) +
                                  ") do begin i = i + 1; insert into lager values (:i, 'Name ' || :i); end end"));
    KV_ASSERT_OK((*fb)->Commit());
    KV_ASSERT_OK((*fb)->Close());
  }
  std::string FirebirdDb1() const {
    return "SqlServer1FB_Checked=True\nsqlServer_Text=\nsqlDatabase_Text=" + fdb_ + "\nsqlUser_Text=SYSDBA\n";
  }
  // The job's own lines and its statement for the operation.
  void Prepare(Operation op, std::string& lines, std::vector<std::string>& statement) {
    switch (op) {
      case Operation::RowBlock: {
        CreateFirebird(0);
        std::ofstream csv(home + "/rows.csv");
        for (int i = 1; i <= 200000; ++i) csv << i << ";Name " << i << "\n";
        lines = FirebirdDb1() + "optSqlImport_Checked=True\nOptSqlScript_Checked=True\nOptSqlAnzeige_Checked=True\n" +
                "sqlImpFolder_Text=" + home + "\nsqlimpFile_Text=rows.csv\noptSqlImpTyp3_Checked=True\n";
        statement = {"<kvnblock>insert into lager (nr, name) values (:XF001, :XF002)</kvnblock>"};
        break;
      }
      case Operation::Transfer:
        CreateFirebird(200000);
        lines = FirebirdDb1() + "SqlServer2FB_Checked=True\nSqlServer2_Text=\nSqlDatabase2_Text=" + fdb_ +
                "\nSqlUser2_Text=SYSDBA\nOptSqlQuery_Checked=True\nOptSqlTransfer_Checked=True\n"
                "SqlTableName_Text=ZIEL\nOptSqlFeldNamen_State=cbsChecked\nOptSqlFeldInhalte_Checked=True\n";
        statement = {"select nr, name from lager order by nr"};
        break;
      case Operation::LineScript: {
        const std::string server = ServerValue("MY_SERVER"), user = ServerValue("MY_USER"),
                          password = ServerValue("MY_PASSWORD");
        auto my = OpenOdbc(MySqlConnectionString(server, user, password));
        ASSERT_TRUE(my.ok()) << my.status().text;
        maria_ = std::move(my).value();
        mariaDb_ = "kvhalt_" + std::to_string(::getpid());
        KV_ASSERT_OK(maria_->Execute("create database " + mariaDb_));
        KV_ASSERT_OK(maria_->Execute("create table " + mariaDb_ + ".t (nr int)"));
        lines = "SqlServer1FB_Checked=False\nSqlServer1My_Checked=True\nsqlServer_Text=" + server +
                "\nsqlUser_Text=" + user + "\nsqlPass_Text=" + password + "\nOptSqlScript_Checked=True\n";
        // Each line a statement of its own; far more of them than a halt leaves time for.
        for (int i = 1; i <= 4000; ++i)
          statement.push_back(i % 2 ? "insert into " + mariaDb_ + ".t values (" + std::to_string(i) + ")"
                                    : "do sleep(0.05)");
        break;
      }
    }
  }
  // Polls the SQL journal (the program writes it line by line) until the text shows.
  bool WaitForJournal(const std::string& text, int seconds) const {
    const auto start = std::chrono::steady_clock::now();
    while (SqlJournal(home).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  std::string fdb_;
  std::unique_ptr<DbConnection> maria_;
  std::string mariaDb_;
};

TEST_P(SecondCopyHalt, EndsTheRunAsHalted) {
  if (IsSkipped() || HasFatalFailure()) return;
  fdb_ = home + "/lager.fdb";
  const HaltCase& c = GetParam();
  std::string lines;
  std::vector<std::string> statement;
  Prepare(c.operation, lines, statement);
  if (HasFatalFailure()) return;
  {
    std::ofstream job(home + "/job.kvc");
    job << "[JobList]\n0Daten=1\n\n[job0]\nOptExtern_Checked=True\nOptFehler_Checked=False\nSaveLog_Checked=True\n"
        << "SummeLog_Checked=True\n" << lines << "\n[sqlStatement0]\nCount=" << statement.size() << "\n";
    for (std::size_t i = 0; i < statement.size(); ++i) job << "Item" << i << "=[..]" << statement[i] << "\n";
  }
  const pid_t first = Spawn({home + "/job.kvc", "/run"}, "FIREBIRD_LOCK=" + ScratchRoot() + "/fblock");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForJournal(c.started, 300)) << Stderr() << SqlJournal(home);
  EXPECT_EQ(Run({"/halt"}), 0) << Stderr();
  EXPECT_EQ(Wait(first, 300), 5) << Stderr() << Stdout() << SqlJournal(home);
  const std::string journal = SqlJournal(home);
  EXPECT_NE(journal.find("von Benutzer angehalten"), std::string::npos) << journal;
  EXPECT_NE(Stdout().find(" 0 Fehler, angehalten"), std::string::npos) << Stdout() << journal;
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u) << Stdout();
  const std::string protocol = Read(full[0]);
  // The protocol is written in the job file's code page: the ASCII part of the line.
  EXPECT_NE(protocol.find("wurde von Benutzer angehalten!"), std::string::npos) << protocol;
}

INSTANTIATE_TEST_SUITE_P(Operations, SecondCopyHalt,
                         ::testing::Values(HaltCase{"RowBlock", Operation::RowBlock, "kvnBlock gestartet"},
                                           HaltCase{"Transfer", Operation::Transfer, "FB-SQL-Transfer : gestartet"},
                                           HaltCase{"LineScript", Operation::LineScript, "MY-SQL-Script-2 : gestartet"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
