// The transfer from DB-1 into DB-2: column names by the three states, values as
// literals or as ready SQL, MATCHING, the error limit, the stream from DB-1 without
// the display, and a MariaDB target.
#include <unistd.h>

#include "DataOpsTestEnv.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {
namespace {

// One case of the name test. The name becomes the suffix of the generated test's name, so it has
// to be unique and made of letters, digits or underscores. The dialect comes last with a default,
// so that the Firebird cases can leave it out.
struct NameCase {
  const char* name;
  CheckState state;
  const char* field;
  const char* column;
  int dialect = kSqlDialectFirebird;
};

class TransferNames : public ::testing::TestWithParam<NameCase> {};

// An unchecked state keeps the case of the field and quotes it after trimming the blanks around
// it. A checked one gives the bare name in capitals, a grayed one the capitals within quotes.
TEST_P(TransferNames, FollowTheThreeStates) {
  EXPECT_EQ(TransferColumnName(GetParam().field, GetParam().state, GetParam().dialect), GetParam().column);
}

// Two rules meet in the odd names. A checked name that cannot stand bare falls back to the quoted
// form: the blank in a b"); drop forces quotes, and there the inner quote is dropped. An unchecked
// name keeps its inner quote by doubling it, so a"b becomes "a""b". The MySQL dialect does the
// same with its backtick: Kun`de becomes `Kun``de`.
INSTANTIATE_TEST_SUITE_P(States, TransferNames,
                         ::testing::Values(NameCase{"Unchecked", CheckState::Unchecked, " Kunde ", "\"Kunde\""},
                                           NameCase{"UncheckedKeepsItsQuotes", CheckState::Unchecked, "\"Kunde\"",
                                                    "\"Kunde\""},
                                           NameCase{"Checked", CheckState::Checked, "\"Kunde\"", "KUNDE"},
                                           NameCase{"Grayed", CheckState::Grayed, "Kunde", "\"KUNDE\""},
                                           NameCase{"CheckedButNoPlainName", CheckState::Checked, "a b\"); drop",
                                                    "\"A B); DROP\""},
                                           NameCase{"UncheckedDoublesInnerQuotes", CheckState::Unchecked, "a\"b",
                                                    "\"a\"\"b\""},
                                           NameCase{"MySqlTakesBackticks", CheckState::Unchecked, "Kun`de",
                                                    "`Kun``de`", kSqlDialectMySql},
                                           NameCase{"MySqlGrayed", CheckState::Grayed, "nr", "`NR`",
                                                    kSqlDialectMySql}),
                         [](const auto& p) { return std::string(p.param.name); });

class TransferFb : public DataOpsFb {
 protected:
  // The base class goes first, because dir_ and path_ are used right after it. Then DB-2 is made
  // with an empty ZIEL, DB-1 gets three rows in lager, and the options of the job are pointed at
  // DB-2.
  void SetUp() override {
    DataOpsFb::SetUp();
    target_ = dir_ + "/ziel.fdb";
    auto db = CreateFirebirdDatabase({target_, "SYSDBA", "x"}, "UTF8");
    ASSERT_TRUE(db.ok()) << db.status().text;
    KV_ASSERT_OK((*db)->Execute("create table ZIEL (NR integer primary key, NAME varchar(40), PREIS numeric(15,2))"));
    KV_ASSERT_OK((*db)->Close());
    auto src = OpenFirebird({path_, "SYSDBA", "x"});
    ASSERT_TRUE(src.ok());
    // The prices are whole numbers with a scale of 2: 125, 250 and 375 stand for 1.25, 2.50 and
    // 3.75. Row 2 carries the apostrophe that a literal has to double.
    for (int i = 1; i <= 3; ++i)
      KV_ASSERT_OK((*src)->Execute("insert into lager (nr, name, preis) values (?, ?, ?)",
                                   {DbValue::OfInt(i), DbValue::OfText(i == 2 ? "O'Neil" : "Teil " + std::to_string(i)),
                                    DbValue::OfDecimal(i * 125, 2)}));
    // Other connections see the rows only once they are committed, and the queries of the tests do
    // not run on this one.
    KV_ASSERT_OK((*src)->Commit());
    KV_ASSERT_OK((*src)->Close());
    JobSession& s = app_.Session;
    // From here on DB-2 of the job is the Firebird file made above, with the login it was created
    // with.
    s.Opt("SqlServer2FB").SetChecked(true);
    s.Opt("SqlServer2").SetText("");
    s.Opt("SqlDatabase2").SetText(target_);
    s.Opt("SqlUser2").SetText("SYSDBA");
    s.Opt("SqlPass2").SetText("x");
    s.Opt("SqlTableName").SetText("ZIEL");
    s.Opt("OptSqlFeldNamen").SetChecked(true);
    // Values go over as quoted literals by default. Tests that want a field's text taken as ready
    // SQL uncheck this option before the transfer.
    s.Opt("OptSqlFeldInhalte").SetChecked(true);
  }
  // Reads DB-2 through a connection of its own, opened after the transfer, so it sees only what
  // the transfer committed. The values come back as text, row by row.
  std::vector<std::vector<std::string>> Target(const std::string& sql) {
    auto db = OpenFirebird({target_, "SYSDBA", "x"});
    EXPECT_TRUE(db.ok());
    auto r = (*db)->Query(sql);
    EXPECT_TRUE(r.ok()) << r.status().text;
    auto rows = AllRows(**r);
    // The result belongs to the connection, so it is released before the connection closes.
    r->reset();
    (void)(*db)->Close();
    return rows;
  }
  // Sets the statement and runs the query step. It has to come before the transfer, which sends
  // the rows of this query.
  void Query(const std::string& sql) {
    Statement(sql);
    tasks_->sqlSelectPropertiesButtonClick();
  }
  std::string target_;
};

TEST_F(TransferFb, TheGridRowsGoIntoTheTargetWithQuotesKept) {
  Query("select nr, name, preis from lager order by nr");
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  const auto rows = Target("select nr, name, preis from ziel order by nr");
  ASSERT_EQ(rows.size(), 3u) << MemoDump(Sql());
  EXPECT_EQ(rows[1][1], "O'Neil");
  // Row 3 holds 375 with scale 2, and the text form uses the decimal comma.
  EXPECT_EQ(rows[2][2], "3,75");
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Transfer :  Datensätze-Soll:3 OK:3 Fehler:0")) << MemoDump(Sql());
  // Again with MATCHING: the rows are updated, not doubled.
  app_.Session.Opt("OptSqlMatchNamen").SetText("NR");
  // NR is the primary key of ZIEL, so plain inserts of the same three rows would all be refused
  // now.
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  EXPECT_EQ(Target("select count(*) from ziel")[0][0], "3") << MemoDump(Sql());
  // The count alone proves little, since three refused inserts would leave 3 rows as well. Only
  // the missing errors show that the rows were updated.
  EXPECT_EQ(app_.ErrorSql, 0);
}

// A value form is expanded where the statement itself writes it, never inside a quoted
// value: a text that only looks like a form arrives as it is, and its row is not lost.
struct ValueFormCase {
  const char* name;
  bool literal;  // OptSqlFeldInhalte: values as quoted literals, else as ready SQL
  // The text put into lager.name. With literal false it is itself an SQL expression and brings its
  // own quotes.
  const char* stored;
  const char* arrives;
};

class TransferValueForms : public TransferFb, public ::testing::WithParamInterface<ValueFormCase> {};

// Sends a single row, number 9, whose name holds the text of the case, and compares what DB-2
// holds afterwards.
TEST_P(TransferValueForms, ExpandOnlyOutsideQuotedValues) {
  const ValueFormCase& c = GetParam();
  {
    auto src = OpenFirebird({path_, "SYSDBA", "x"});
    ASSERT_TRUE(src.ok());
    // The text is bound as a parameter, so it reaches DB-1 unchanged, whatever quotes or forms it
    // contains.
    KV_ASSERT_OK((*src)->Execute("insert into lager (nr, name) values (9, ?)", {DbValue::OfText(c.stored)}));
    KV_ASSERT_OK((*src)->Commit());
    KV_ASSERT_OK((*src)->Close());
  }
  app_.Session.Opt("OptSqlFeldInhalte").SetChecked(c.literal);
  Query("select nr, name from lager where nr = 9");
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  // ZIEL starts empty and is read without a condition, so a lost row shows up here as well as a
  // changed text.
  EXPECT_EQ(Target("select nr, name from ziel"), (std::vector<std::vector<std::string>>{{"9", c.arrives}}))
      << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
}

// As ready SQL, 'a'||x_zahl('7') has its form outside the quotes: it becomes the number 7 and the
// row arrives as a7. The same form inside 'x_zahl(3,5) Stück' stays text. In
// FormAfterAQuoteInTheText the apostrophe is doubled within the literal, and that pair must not be
// taken for the literal's end, or the form behind it would be expanded.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferValueForms,
    ::testing::Values(ValueFormCase{"NumberFormInAText", true, "x_zahl(3,5) Stück", "x_zahl(3,5) Stück"},
                      ValueFormCase{"DateFormInAText", true, "am x_date(01.02.2020) ok", "am x_date(01.02.2020) ok"},
                      ValueFormCase{"EuroFormInAText", true, "x_euro(1.234,56)", "x_euro(1.234,56)"},
                      ValueFormCase{"FormAfterAQuoteInTheText", true, "O'x_zahl(1) Stück", "O'x_zahl(1) Stück"},
                      ValueFormCase{"FormInAReadyText", false, "'x_zahl(3,5) Stück'", "x_zahl(3,5) Stück"},
                      ValueFormCase{"FormBesideAReadyText", false, "'a'||x_zahl('7')", "a7"},
                      ValueFormCase{"DateFormAsReadySql", false, "x_date('01.02.2020')", "01.02.2020"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TransferFb, AHaltStopsAfterTheCurrentRowEvenWhenItClosesTheDatabases) {
  Query("select nr, name, preis from lager order by nr");
  SetMessagePump([&] {
    // The halt waits until a statement has been counted, so that it falls into the running
    // transfer. The second condition keeps the block from running again once the halt is set.
    if (tasks_->Connections().StatementCounter >= 1 && !app_.HaltRequested()) {
      tasks_->Connections().DisconnectAllWhenIdle(false);
      app_.A_Halt.Tag = 1;
    }
  });
  app_.Session.RunActive = true;
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  // The lambda refers to this fixture, so it is taken out before the test ends.
  SetMessagePump(nullptr);
  EXPECT_TRUE(MemoHas(Sql(), "von Benutzer angehalten")) << MemoDump(Sql());
  // The row under way is finished and kept, although the pump asked for the disconnect in the
  // middle of the transfer.
  EXPECT_EQ(Target("select count(*) from ziel")[0][0], "1");
  // The two rows that were never tried count neither as OK nor as errors.
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:3 OK:1 Fehler:0")) << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);  // a halt is no error
}

TEST_F(TransferFb, AnEmptyTableNameIsReportedWithItsNumber) {
  Query("select nr from lager");
  // The query has already run, so the summary still expects 3 rows while none of them is tried.
  app_.Session.Opt("SqlTableName").SetText("");
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), "keine Tabelle im Feld Daten - Import - Tabellenname angegeben"));
  EXPECT_TRUE(MemoHas(Sql(), "mit Fehler #101 beendet"));
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:3 OK:0 Fehler:0")) << MemoDump(Sql());
}

// ZIEL has no column for the field fehlt, so every row that is tried fails. With a limit of 2 the
// third row is no longer tried: the summary shows 2 errors, not 3, and DB-2 is rolled back.
TEST_F(TransferFb, TheLimitCountsTheTransfersOwnErrors) {
  JobSession& s = app_.Session;
  s.Opt("MaxErrorsStop").SetChecked(true);
  s.Opt("MaxErrors").SetValue(2);
  Query("select nr, name, preis, 1 as fehlt from lager order by nr");
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:3 OK:0 Fehler:2")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "CON2:ROLLBACK"));
}

TEST_F(TransferFb, WithoutTheDisplayTheQueryStreamsAndReadyExpressionsPass) {
  JobSession& s = app_.Session;
  s.Opt("OptSqlAnzeige").SetChecked(false);
  s.Opt("OptSqlFeldInhalte").SetChecked(false);
  // Each field has to be valid SQL by itself here. The name is wrapped in quotes by the query,
  // giving 'Teil 1'. Row 2 is left out because the apostrophe in O'Neil would end such a literal
  // early. The form x_euro(1.234,56) loses its thousands point and arrives as 1234,56.
  Query("select nr, '''' || name || '''' as name, 'x_euro(1.234,56)' as preis from lager where nr <> 2");
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  const auto rows = Target("select nr, name, preis from ziel order by nr");
  ASSERT_EQ(rows.size(), 2u) << MemoDump(Sql());
  EXPECT_EQ(rows[0][1], "Teil 1");
  EXPECT_EQ(rows[0][2], "1234,56");
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:2 OK:2 Fehler:0")) << MemoDump(Sql());
}

// Without the display the transfer takes the rows of the query it follows: a sequence
// that the query moves is not moved a second time, and DB-2 receives exactly the rows
// the query step counted (kept beyond the first row in the query's spool file).
TEST_F(TransferFb, WithoutTheDisplayTheRowsOfTheOneQueryExecutionGoOver) {
  auto src = OpenFirebird({path_, "SYSDBA", "x"});
  ASSERT_TRUE(src.ok());
  KV_ASSERT_OK((*src)->Execute("create sequence zaehler"));
  // The sequence has to be committed before the query's connection can use it.
  KV_ASSERT_OK((*src)->Commit());
  KV_ASSERT_OK((*src)->Close());
  app_.Session.Opt("OptSqlAnzeige").SetChecked(false);
  // Each row moves the sequence by one, so the first execution yields 1 to 5 and a second one
  // would yield 6 to 10. The table rdb$types only serves as a source of enough rows.
  Query("select first 5 gen_id(zaehler, 1) as nr, 'x' as name from rdb$types");
  ASSERT_TRUE(MemoHas(Sql(), "Zeilen : 5 eingelesen")) << MemoDump(Sql());
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  EXPECT_TRUE(MemoHas(Sql(), " Datensätze-Soll:5 OK:5 Fehler:0")) << MemoDump(Sql());
  // A smallest number of 1 and a largest of 5 prove that the rows come from the first execution.
  EXPECT_EQ(Target("select count(*), min(nr), max(nr) from ziel")[0],
            (std::vector<std::string>{"5", "1", "5"}));
  EXPECT_EQ(app_.ErrorSql, 0);
}

TEST_F(TransferFb, AMariaDbTargetGetsItsOwnQuoting) {
  JobSession& s = app_.Session;
  // The process number in the name keeps test runs going on at the same time apart on one server.
  const std::string db = "kvt_" + std::to_string(::getpid());
  s.Opt("SqlServer2FB").SetChecked(false);
  s.Opt("SqlServer2My").SetChecked(true);
  s.Opt("SqlServer2").SetText(ServerValue("MY_SERVER"));
  s.Opt("SqlUser2").SetText(ServerValue("MY_USER"));
  s.Opt("SqlPass2").SetText(ServerValue("MY_PASSWORD"));
  // The table is named with its database, as in the create statement below.
  s.Opt("SqlTableName").SetText(db + ".ziel");
  auto my = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")));
  ASSERT_TRUE(my.ok()) << my.status().text;
  KV_ASSERT_OK((*my)->Execute("create database " + db));
  KV_ASSERT_OK((*my)->Execute("create table " + db + ".ziel (NR int, NAME varchar(40), PREIS decimal(15,2))"));
  Query("select nr, name, preis from lager order by nr");
  ops_->Transfer().SqlScriptTransferPropertiesButtonClick();
  auto r = (*my)->Query("select name from " + db + ".ziel where nr = 2");
  ASSERT_TRUE(r.ok());
  const auto rows = AllRows(**r);
  // The rows are copied and the result released, so that the connection is free for the drop. The
  // checks on the rows come after it, because a failed ASSERT leaves the test at once and would
  // leave the database behind.
  r->reset();
  (void)(*my)->Execute("drop database " + db);
  ASSERT_EQ(rows.size(), 1u) << MemoDump(Sql());
  EXPECT_EQ(rows[0][0], "O'Neil");
  EXPECT_TRUE(MemoHas(Sql(), "MY-SQL-Transfer :  Datensätze-Soll:3 OK:3 Fehler:0")) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
