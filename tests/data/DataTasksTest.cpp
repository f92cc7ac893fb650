// The data part of a job against embedded Firebird: connections, the SQL log and its
// journal, the query with its control columns, the query per line, the data part's
// order and limits, the halt of a running query, and the catalogue lists.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "DbTestEnv.h"
#include "jobs/state/RunState.h"
#include "platform/EventPump.h"
#include "tasks/data/DataTasks.h"
#include "tasks/data/QueryThread.h"
#include "tasks/data/firebird/FirebirdConnection.h"

namespace kv::test {
namespace {

// Looks for a part of a line, so a test can name just the piece that matters to it.
bool Has(const StringList& memo, const std::string& text) {
  for (int i = 0; i < memo.Count(); ++i)
    if (memo[i].find(text) != std::string::npos) return true;
  return false;
}

// Counts lines, not hits: a line holding the text twice counts once.
int CountOf(const StringList& memo, const std::string& text) {
  int n = 0;
  for (int i = 0; i < memo.Count(); ++i)
    if (memo[i].find(text) != std::string::npos) ++n;
  return n;
}

std::string Dump(const StringList& memo) {
  std::string out;
  for (int i = 0; i < memo.Count(); ++i) out += memo[i] + "\n";
  return out;
}

// Every test gets its own database file with three rows, its own journal folder and a fresh run
// state, so no test depends on another's order or leftovers.
class DataTasksFb : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised names hold "/": keep them out of the file names.
    for (char& c : name_)
      if (c == '/') c = '_';
    path_ = ScratchRoot() + "/" + name_ + ".fdb";
    std::remove(path_.c_str());
    auto db = CreateFirebirdDatabase({path_, "SYSDBA", "x"}, "UTF8");
    ASSERT_TRUE(db.ok()) << db.status().text;
    KV_ASSERT_OK((*db)->Execute("create table lager (nr integer, name varchar(40), preis numeric(15,2), "
                                "menge bigint, tag date)"));
    // The values follow from i: the price is i times 1.50, so row 3 has 4.50, and the dates begin
    // at 1 January 1891, well before the usual epochs.
    for (int i = 1; i <= 3; ++i)
      KV_ASSERT_OK((*db)->Execute("insert into lager values (?, ?, ?, ?, ?)",
                                  {DbValue::OfInt(i), DbValue::OfText("Stück " + std::to_string(i)),
                                   DbValue::OfDecimal(i * 150, 2), DbValue::OfInt(i * 1000),
                                   DbValue::OfDate(1890 + i, 1, 1)}));
    // The connection that built the table is closed here; from now on DataTasks opens its own.
    KV_ASSERT_OK((*db)->Close());
    journal_ = ScratchRoot() + "/" + name_ + "-journal";
    tasks_ = std::make_unique<DataTasks>(run_, journal_);
    // The semicolon makes the password awkward for any text that joins settings, and its first
    // part is what the journal test searches for.
    UseEmbeddedFirebird(app_.Session, path_, "Geheim;123");
    app_.Session.Opt("SummeLog").SetChecked(true);
  }
  void TearDown() override {
    // A test that ended early may have left a pump pointing to its dead locals, so it goes before
    // the disconnect. tasks_ can be null if SetUp stopped at an ASSERT.
    SetMessagePump(nullptr);
    if (tasks_) tasks_->Connections().DataBaseDisconnectAll(true);
  }
  // Splits at "\n" only, so the "\r" of a "\r\n" stays at the end of the line that is added.
  void Statement(const std::string& sql) {
    app_.Session.SqlStatement.Clear();
    std::istringstream in(sql);
    std::string line;
    while (std::getline(in, line)) app_.Session.SqlStatement.Add(line);
  }
  const StringList& Sql() const { return app_.Log.dxMemoSql; }

  // The order matters: run_ is built on app_ and tasks_ on run_, and members are destroyed in
  // reverse, so tasks_ goes first.
  RunState app_;
  DataRun run_{app_};
  std::string name_, path_, journal_;
  std::unique_ptr<DataTasks> tasks_;
};

TEST_F(DataTasksFb, QueryReadsTheRowsAndLeavesTheGridBound) {
  // The comment ends with its line. Were the lines joined without a break, "order by nr" would
  // become part of the comment, and the checks below rely on that order.
  Statement("select * from lager -- alle\r\norder by nr");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Abfrage : gestartet")) << Dump(Sql());
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Verbindung-1 : :" + path_ + " (SYSDBA) hergestellt")) << Dump(Sql());
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Abfrage : Zeilen : 3 eingelesen")) << Dump(Sql());
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Abfrage : beendet (")) << Dump(Sql());
  const RowBuffer* rows = tasks_->Grid().Rows();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Rows().size(), 3u);
  // Row 3 holds 450 with two decimal places, shown with a comma. The date below is that of row 1,
  // 1890 + 1.
  EXPECT_EQ(DbValueText(rows->Rows()[2][2]), "4,50");
  EXPECT_EQ(DbValueText(rows->Rows()[0][4]), "01.01.1891");
  EXPECT_TRUE(tasks_->Grid().FitColumns);
  EXPECT_EQ(app_.ErrorSql, 0);
}

TEST_F(DataTasksFb, WithoutTheDisplayTheQueryCountsItsRowsAndTheGridStaysEmpty) {
  app_.Session.Opt("OptSqlAnzeige").SetChecked(false);
  Statement("select * from lager");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(tasks_->Grid().Rows(), nullptr);
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Abfrage : Zeilen : 3 eingelesen")) << Dump(Sql());
  // The progress lines belong to the filling of the grid, so only the final count is left.
  EXPECT_FALSE(Has(Sql(), " einlesen")) << Dump(Sql());
  EXPECT_LE(tasks_->Grid().QueryRows.Rows().size(), 1u);  // only the row the control columns read
}

TEST_F(DataTasksFb, ALongResultIsCountedWhileTheGridKeepsItsWindow) {
  // The join has no condition, so the result has as many rows as the square of the catalogue
  // table's size, far more than the window.
  Statement("select a.rdb$type, b.rdb$type_name from rdb$types a, rdb$types b");
  tasks_->sqlSelectPropertiesButtonClick();
  const RowBuffer* rows = tasks_->Grid().Rows();
  ASSERT_NE(rows, nullptr);
  // RowCount goes on counting past the window, while the rows held stay at exactly its size.
  EXPECT_GT(rows->RowCount(), static_cast<std::int64_t>(kGridWindowRows));
  EXPECT_EQ(rows->Rows().size(), kGridWindowRows);
  EXPECT_FALSE(tasks_->Grid().FitColumns);  // 100 rows or more keep the default widths
  EXPECT_TRUE(Has(Sql(), "Zeilen : " + std::to_string(rows->RowCount()) + " einlesen")) << Dump(Sql());
}

// Each case is a single column whose alias may steer the job; apf sets the option that decides
// whether a halt is carried out.
struct ControlCase {
  const char* name;
  const char* select;  // the columns of "select ... from rdb$database"
  bool apf;
  const char* line;    // the summary line expected, empty: none
  bool breaks;
};

class ControlColumns : public DataTasksFb, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlColumns, ReportAndMayHaltTheJob) {
  const ControlCase& c = GetParam();
  app_.Session.Opt("APF").SetChecked(c.apf);
  Statement(std::string("select ") + c.select + " from rdb$database");
  tasks_->sqlSelectPropertiesButtonClick();
  if (*c.line) {
    EXPECT_TRUE(Has(Sql(), std::string("FB-SQL-Abfrage : ") + c.line)) << Dump(Sql());
    // The same line also goes into the overall log, indented behind a bar.
    EXPECT_TRUE(Has(app_.Log.dxMemoAll, std::string("|   FB-SQL-Abfrage : ") + c.line)) << Dump(app_.Log.dxMemoAll);
  } else {
    EXPECT_FALSE(Has(Sql(), "Ergebnis {")) << Dump(Sql());
  }
  // A manual query clears the break at its end; the run keeps it.
  EXPECT_FALSE(app_.kvnBreak);
  // The same statement runs a second time as part of a job. Only now can the break be seen, and it
  // must be set in just those cases that announce a halt.
  app_.Session.RunActive = true;
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(app_.kvnBreak, c.breaks);
}

// {HALT} stops the job at 1 and {OK} at 0. "x{halt}y" shows that the mark is found inside a longer
// alias and in any case. The value is compared as text: "00" is not "0", so that job goes on.
// Without the closing brace the alias is an ordinary column.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlColumns,
    ::testing::Values(
        ControlCase{"InfoReportsTheValue", "'Lager voll' as \"{INFO}\"", true, "Ergebnis {INFO} = Lager voll", false},
        ControlCase{"HaltOneWithApfHalts", "1 as \"x{halt}y\"", true,
                    "Ergebnis {HALT} = 1 , Auftrag wird angehalten", true},
        ControlCase{"HaltOneWithoutApfGoesOn", "1 as \"{HALT}\"", false,
                    "Ergebnis {HALT} = 1 , Auftrag wird fortgesetzt", false},
        ControlCase{"OkZeroWithApfHalts", "0 as \"{OK}\"", true, "Ergebnis {OK} = 0 , Auftrag wird angehalten", true},
        ControlCase{"OkDoubleZeroGoesOn", "'00' as \"{OK}\"", true, "Ergebnis {OK} = 00 , Auftrag wird fortgesetzt",
                    false},
        ControlCase{"OpenBraceIsNoControlColumn", "1 as \"{HALT\"", true, "", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DataTasksFb, QueryPerLineGathersTheLinesAndReportsTheFailedOne) {
  // Each line is a query of its own. The second names a table that does not exist and must not
  // keep the third from running.
  Statement("select nr, name from lager where nr <= 2\r\nselect nr, name from gibtsnicht\r\n"
            "select nr, name from lager where nr = 3");
  tasks_->SqlSelectZeilenPropertiesButtonClick();
  // "Summe" is the running total: 2 after the first line, then 2 + 1 = 3 after the third.
  EXPECT_TRUE(Has(Sql(), "Scriptzeile = 1 / Ergebnis = 2 Summe = 2")) << Dump(Sql());
  EXPECT_TRUE(Has(Sql(), "Scriptzeile = 3 / Ergebnis = 1 Summe = 3")) << Dump(Sql());
  EXPECT_FALSE(Has(Sql(), "Scriptzeile = 2"));
  EXPECT_TRUE(Has(Sql(), "Fehler: Query-Thread:EDatabaseError - ")) << Dump(Sql());
  // The failed line still counts among the script lines, but it adds no rows.
  EXPECT_TRUE(Has(Sql(), "Scriptzeilen = 3 / Ergebnisse = 3 ")) << Dump(Sql());
  EXPECT_EQ(tasks_->LineBuffer().RowCount(), 3);
  EXPECT_EQ(app_.ErrorSql, 1);
}

TEST_F(DataTasksFb, FailedOpenLeavesTheQueryThreadCodeAndCountsADataError) {
  // The worker's answer: the failure with its code, a good query none.
  struct WorkerCase {
    const char* name;
    const char* sql;
    int code;
  };
  const WorkerCase cases[] = {{"SyntaxError", "selec nr from lager", kQueryThreadError},
                        {"GoodQuery", "select 1 from rdb$database", 0}};
  auto db = OpenFirebird({path_, "SYSDBA", "x"});
  ASSERT_TRUE(db.ok()) << db.status().text;
  for (const WorkerCase& c : cases) {
    // The handler reads no row, so only opening the query decides the outcome. Start, Wait and
    // Finish are called in this order.
    QueryThread worker(**db, c.sql, [](DbResult&) { return Status::Ok(); });
    worker.Start();
    // Wait answers Done for the broken query too: it only says that the worker has ended. Whether
    // it succeeded is told by the status from Finish.
    EXPECT_EQ(worker.Wait(run_), QueryThread::WaitEnd::Done) << c.name;
    const Status end = worker.Finish();
    EXPECT_EQ(end.code, c.code) << c.name;
    if (c.code != 0) {
      // A hit at position 0 means that the text begins with this prefix.
      EXPECT_EQ(end.text.rfind("Query-Thread:EDatabaseError - ", 0), 0u) << end.text;
    }
  }
  // Closed before the data part opens the same file over its own connection.
  KV_ASSERT_OK((*db)->Close());
  // The data part's query reports it and counts a data error; a good query afterwards adds no
  // error line.
  Statement("selec nr from lager");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Abfrage : Fehler: Query-Thread:EDatabaseError - ")) << Dump(Sql());
  Statement("select 1 from rdb$database");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(CountOf(Sql(), "Fehler: Query-Thread:"), 1) << Dump(Sql());
}

struct BlankCase {
  const char* name;
  const char* statement;
  const char* error;
};
class BlankStatements : public DataTasksFb, public ::testing::WithParamInterface<BlankCase> {};
TEST_P(BlankStatements, AreDataErrors) {
  Statement(GetParam().statement);
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_TRUE(Has(Sql(), std::string("FB-SQL-Abfrage : Fehler: ") + GetParam().error)) << Dump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_EQ(tasks_->Grid().Rows(), nullptr);
}
// Blanks alone count as no statement. A lone comment and a comment that is never closed share the
// other message.
INSTANTIATE_TEST_SUITE_P(Cases, BlankStatements,
                         ::testing::Values(BlankCase{"Empty", "  ", "kein Statement vorhanden"},
                                           BlankCase{"OnlyAComment", "-- nichts", "ungültiger Kommentar im Statement"},
                                           BlankCase{"OpenBlock", "select /* offen", "ungültiger Kommentar im Statement"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DataTasksFb, HaltDuringAQueryEndsTheWaitAndDisconnectsOnlyAfterTheWorker) {
  // Before: the halt action's disconnect freed the connection while the worker still
  // read from it. Now the disconnect breaks off the query and waits for the worker.
  Statement("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
  const auto start = std::chrono::steady_clock::now();
  bool halted = false;
  // The 300 milliseconds give the query time to be running when the halt comes. The flag is set
  // before the disconnect, so a pump call made from within it would not start a second one.
  SetMessagePump([&] {
    if (!halted && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300)) {
      halted = true;
      // What the halt action does: disconnect, then the halt mark.
      tasks_->Connections().DisconnectAllWhenIdle(false);
      app_.A_Halt.Tag = 1;
    }
  });
  app_.Session.RunActive = true;
  tasks_->sqlSelectPropertiesButtonClick();
  SetMessagePump(nullptr);
  EXPECT_TRUE(halted);
  // Ending this early shows that the query was broken off and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1));
  EXPECT_EQ(app_.ErrorSql, 0);  // a halt is no error
  // The count never arrived, so the final line reports no rows, and it is written even after a
  // halt.
  EXPECT_TRUE(Has(Sql(), "FB-SQL-Abfrage : Zeilen : 0 eingelesen")) << Dump(Sql());
}

TEST_F(DataTasksFb, ASecondQueryStartedDuringTheWaitDoesNothing) {
  Statement("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c");
  int nested = 0;
  SetMessagePump([&] {
    // The counter goes up before the nested click, so pump calls made during that click cannot
    // start yet another query.
    if (nested++ == 0) tasks_->sqlSelectPropertiesButtonClick();  // a click while the first waits
  });
  tasks_->sqlSelectPropertiesButtonClick();
  SetMessagePump(nullptr);
  // Had the pump never been called, the test would prove nothing.
  EXPECT_GT(nested, 0);
  // One start line means the second click was dropped before it logged anything; it is no error
  // either.
  EXPECT_EQ(CountOf(Sql(), "FB-SQL-Abfrage : gestartet"), 1) << Dump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);
}

TEST_F(DataTasksFb, HeldConnectionSurvivesTheEndOfAJobButNotTheExit) {
  app_.Session.Opt("OptConnectionHold").SetChecked(true);
  tasks_->Connections().sqlConnectExecute1(false);
  ASSERT_TRUE(tasks_->Connections().FirebirdOpen(1)) << Dump(Sql());
  // Emptied so that the count below covers the second connect alone.
  app_.Log.dxMemoSql.Clear();
  tasks_->Connections().sqlConnectExecute1(false);
  EXPECT_TRUE(tasks_->Connections().FirebirdOpen(1));
  // The connection is still open, so the second call writes just the line that it stands and none
  // about setting it up.
  ASSERT_EQ(Sql().Count(), 1) << Dump(Sql());
  EXPECT_NE(Sql()[0].find("FB-SQL-Verbindung-1 : :" + path_ + " (SYSDBA) hergestellt"), std::string::npos);
  // False stands for the end of a job, which spares a held connection; true stands for the exit
  // and closes it as well.
  tasks_->Connections().DataBaseDisconnectAll(false);
  EXPECT_TRUE(tasks_->Connections().FirebirdOpen(1));
  tasks_->Connections().DataBaseDisconnectAll(true);
  EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1));
  EXPECT_TRUE(Has(Sql(), "trennen"));
  EXPECT_TRUE(Has(Sql(), "getrennt"));
}

TEST_F(DataTasksFb, AFailedConnectIsCountedAndAborted) {
  // The file does not exist, and connecting must not create it.
  app_.Session.Opt("sqlDatabase").SetText(ScratchRoot() + "/fehlt.fdb");
  tasks_->Connections().sqlConnectExecute1(false);
  EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1));
  EXPECT_EQ(app_.ErrorSql, 1);
  // A failed connect counts both as a data error and in the total of all errors.
  EXPECT_EQ(app_.ErrorCountAll, 1);
  EXPECT_TRUE(Has(Sql(), "(SYSDBA) abgebrochen")) << Dump(Sql());
  EXPECT_FALSE(Has(Sql(), "hergestellt"));
  EXPECT_TRUE(Has(app_.Log.dxMemoErr, "FB-SQL-Verbindung-1 : ")) << Dump(app_.Log.dxMemoErr);
}

TEST_F(DataTasksFb, NoConnectionOpensWhileTheJobIsBroken) {
  app_.kvnBreak = true;
  tasks_->Connections().sqlConnectExecute1(false);
  EXPECT_FALSE(tasks_->Connections().FirebirdOpen(1));
  // The break is checked before anything is logged, so the log stays empty instead of showing an
  // aborted connect.
  EXPECT_EQ(Sql().Count(), 0);
}

TEST_F(DataTasksFb, JournalFileIsPrivateAndHoldsNoPassword) {
  Statement("select name from lager");
  tasks_->sqlSelectPropertiesButtonClick();
  const std::string file = tasks_->Log().JournalFile();
  EXPECT_EQ(file.rfind(journal_ + "/rgj/SQL_", 0), 0u) << file;
  EXPECT_EQ(file.substr(file.size() - 4), ".SQL");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask leaves only the permission bits: reading and writing for the owner, nothing for group
  // and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // First make sure that the journal has the query's lines; only then does the missing password
  // mean something.
  EXPECT_NE(text.str().find("Zeilen : 3 eingelesen"), std::string::npos);
  EXPECT_EQ(text.str().find("Geheim"), std::string::npos);
  EXPECT_EQ(Dump(Sql()).find("Geheim"), std::string::npos);
}

TEST_F(DataTasksFb, DataPartPerFileRunsNoStepAtJobLevel) {
  // Import and query are both switched on, so steps would be due. With APVD1 set they belong to
  // the single files, and the job-level call writes nothing but the job line, ending in (0,1).
  JobSession& s = app_.Session;
  s.Opt("optSqlImport").SetChecked(true);
  s.Opt("OptSqlQuery").SetChecked(true);
  s.Opt("OptTest").SetChecked(false);
  s.Opt("APVD1").SetChecked(true);
  s.Opt("APVDPR").SetText("xdaten");
  Statement("select 1 from rdb$database");
  tasks_->JobDatenRun(DataPhase::JobLevel);
  ASSERT_EQ(Sql().Count(), 1) << Dump(Sql());
  EXPECT_EQ(Sql()[0], "[ Auftrag : Lager ] (0,1)");
}

TEST_F(DataTasksFb, DataPartWithoutStepsWritesOnlyTheJobLine) {
  // No step is switched on here, and the job line ends in (0,0) instead.
  tasks_->JobDatenRun(DataPhase::JobLevel);
  ASSERT_EQ(Sql().Count(), 1) << Dump(Sql());
  EXPECT_EQ(Sql()[0], "[ Auftrag : Lager ] (0,0)");
}

TEST_F(DataTasksFb, DataErrorLimitEndsTheDataPart) {
  JobSession& s = app_.Session;
  // The limit is one error. The broken query brings ErrorSql to 1, which sets the break, and the
  // query per line that is also switched on must no longer start.
  s.Opt("MaxErrorsStop").SetChecked(true);
  s.Opt("MaxErrors").SetValue(1);
  s.Opt("OptSqlQuery").SetChecked(true);
  s.Opt("OptSqlQueryZeilen").SetChecked(true);
  app_.Session.RunActive = true;
  Statement("selec kaputt");
  tasks_->JobDatenRun(DataPhase::OnDemand);
  EXPECT_TRUE(app_.kvnBreak);
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_EQ(CountOf(Sql(), "gestartet"), 1) << Dump(Sql());  // the query per line did not start
}

TEST_F(DataTasksFb, StepsOfLaterIssuesAreReportedNotSkippedSilently) {
  app_.Session.Opt("OptSqlExport").SetChecked(true);
  app_.Session.RunActive = true;
  tasks_->JobDatenRun(DataPhase::JobLevel);
  // The step is named in an error line and counted, so a job that asks for it does not look
  // complete.
  EXPECT_TRUE(Has(Sql(), "Ergebnisexport : Fehler: dieser Schritt ist in dieser Version nicht verfügbar")) << Dump(Sql());
  EXPECT_EQ(app_.ErrorSql, 1);
}

TEST_F(DataTasksFb, CatalogueListsNameTheColumnsAndTheirTypes) {
  tasks_->Connections().sqlConnectExecute1(false);
  StringList names, vars;
  // The arguments are the table, a prefix, a suffix and the list to fill: NR becomes "XQ_NR,".
  ASSERT_TRUE(tasks_->FbFieldNameList("LAGER", "XQ_", ",", names));
  ASSERT_EQ(names.Count(), 5);
  EXPECT_EQ(names[0], "XQ_NR,");
  EXPECT_EQ(names[4], "XQ_TAG,");
  ASSERT_TRUE(tasks_->FbDeclareVariables("LAGER", "XZ_", vars));
  EXPECT_EQ(vars[0], "DECLARE VARIABLE XZ_NR INTEGER;");
  // The column is declared with 40 characters, and UTF8 takes up to 4 bytes for each, hence 160.
  EXPECT_EQ(vars[1], "DECLARE VARIABLE XZ_NAME VARCHAR(160);");  // bytes of UTF8
  EXPECT_EQ(vars[2], "DECLARE VARIABLE XZ_PREIS NUMERIC(15,2);");
  EXPECT_EQ(vars[3], "DECLARE VARIABLE XZ_MENGE INT64;");
  EXPECT_EQ(vars[4], "DECLARE VARIABLE XZ_TAG DATE;");
  // The catalogue keeps the name in upper case.
  EXPECT_FALSE(tasks_->FbFieldNameList("lager", "", "", names));
  EXPECT_EQ(names.Count(), 0);
  // A quote in the name is a value, not SQL.
  EXPECT_FALSE(tasks_->FbFieldNameList("X' or '1'='1", "", "", names));
  // A buffer without columns is a success with an empty list, unlike an unknown table.
  EXPECT_TRUE(DataTasks::CdsFieldNameList(RowBuffer(), "XQ_", "", names));
  EXPECT_EQ(names.Count(), 0);
  KV_ASSERT_OK(tasks_->CommitAllTransactions());
  EXPECT_TRUE(Has(Sql(), "CON1.1:COMMIT"));
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// DB-1 of the MySQL kind against the MariaDB server of the fixture: the query runs
// through ODBC; the query per line is refused; the database option is left out.
class DataTasksMaria : public ::testing::Test {
 protected:
  // This fixture makes no database and does not use the Firebird helper, so the options the tests
  // rely on are set one by one.
  void SetUp() override {
    tasks_ = std::make_unique<DataTasks>(run_, ScratchRoot() + "/maria-journal");
    JobSession& s = app_.Session;
    s.Opt("SqlServer1My").SetChecked(true);
    s.Opt("sqlServer").SetText(ServerValue("MY_SERVER"));
    // No such database exists. The text shows up in the log line, but the connection must come up
    // without it.
    s.Opt("sqlDatabase").SetText("wird nicht benutzt");
    s.Opt("sqlUser").SetText(ServerValue("MY_USER"));
    s.Opt("sqlPass").SetText(ServerValue("MY_PASSWORD"));
    s.Opt("OptSqlAnzeige").SetChecked(true);
    s.Opt("OptFehler").SetChecked(false);
    s.Opt("MaxErrorsStop").SetChecked(false);
    s.Opt("MaxErrorsStopAll").SetChecked(false);
  }
  void TearDown() override { tasks_->Connections().DataBaseDisconnectAll(true); }
  RunState app_;
  DataRun run_{app_};
  std::unique_ptr<DataTasks> tasks_;
};

TEST_F(DataTasksMaria, QueryRunsThroughOdbcAndPerLineIsRefused) {
  // The colon in 'a:b' is data and must not be taken for a parameter. The second column is named
  // like a control column with the value 1, which would be reported over Firebird.
  app_.Session.SqlStatement.Add("select 'a:b' as x, 1 as \"{HALT}\" union all select 'c', 2");
  tasks_->sqlSelectPropertiesButtonClick();
  const StringList& sql = app_.Log.dxMemoSql;
  const std::string all = [&] {
    std::string out;
    for (int i = 0; i < sql.Count(); ++i) out += sql[i] + "\n";
    return out;
  }();
  EXPECT_NE(all.find("Maria-Verbindung-1 : " + ServerValue("MY_SERVER") + " wird nicht benutzt (kv) hergestellt"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("Maria-SQL-Abfrage : Zeilen : 2 eingelesen"), std::string::npos) << all;
  EXPECT_EQ(all.find("Ergebnis {"), std::string::npos);  // no control columns over ODBC
  EXPECT_EQ(all.find("pass}word"), std::string::npos);
  ASSERT_NE(tasks_->Grid().Rows(), nullptr);
  EXPECT_EQ(DbValueText(tasks_->Grid().Rows()->Rows()[0][0]), "a:b");
  tasks_->SqlSelectZeilenPropertiesButtonClick();
  EXPECT_EQ(app_.ErrorSql, 1);
  // The refused query per line also takes the earlier result out of the grid, so old rows are not
  // mistaken for its answer.
  EXPECT_EQ(tasks_->Grid().Rows(), nullptr);
}

TEST_F(DataTasksMaria, SyntaxErrorLogsTheStatementAndCounts) {
  app_.Session.SqlStatement.Add("selec 1");
  tasks_->sqlSelectPropertiesButtonClick();
  EXPECT_EQ(app_.ErrorSql, 1);
  // One line with the failed statement anywhere in the log is enough; its position is left open.
  bool statementLine = false;
  for (int i = 0; i < app_.Log.dxMemoSql.Count(); ++i)
    statementLine = statementLine || app_.Log.dxMemoSql[i].find("Fehler: Statement : ") != std::string::npos;
  EXPECT_TRUE(statementLine);
}

TEST(DataTasksMsSql, AServerThatIsDownIsAnAbortedConnectWithoutThePassword) {
  RunState app;
  DataRun run(app);
  DataTasks tasks(run, ScratchRoot() + "/ms-journal");
  JobSession& s = app.Session;
  s.Opt("SqlServer1MS").SetChecked(true);
  // The part behind the comma is the port, in SQL Server's own notation. Nothing is expected to
  // listen there, so the connect fails without a server.
  s.Opt("sqlServer").SetText("127.0.0.1,1");
  s.Opt("sqlDatabase").SetText("Lager");
  s.Opt("sqlUser").SetText("sa");
  // Pasted unquoted into an ODBC connection string, the part behind the semicolon would count as a
  // setting of its own. The first part must not turn up in the log, not even in the driver's error
  // text.
  s.Opt("sqlPass").SetText("Geheim;Driver=x");
  s.Opt("OptFehler").SetChecked(false);
  tasks.Connections().sqlConnectExecute1(false);
  EXPECT_FALSE(tasks.Connections().OdbcOpen(1));
  EXPECT_EQ(app.ErrorSql, 1);
  std::string all;
  for (int i = 0; i < app.Log.dxMemoSql.Count(); ++i) all += app.Log.dxMemoSql[i] + "\n";
  EXPECT_NE(all.find("MS-SQL-Verbindung-1 : 127.0.0.1,1 Lager (sa) abgebrochen"), std::string::npos) << all;
  EXPECT_EQ(all.find("Geheim"), std::string::npos) << all;
}

}  // namespace
}  // namespace kv::test
