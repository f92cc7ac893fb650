// Scripts with row blocks: the text rules of a block (widening, table names, values
// put in), the splitting of Firebird scripts, and the runs against embedded Firebird
// and the MariaDB server of the fixture.
#include "DataOpsTestEnv.h"
#include <unistd.h>

#include "foundation/ExpandedText.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/scripts/RowBlock.h"
#include "tasks/data/scripts/ScriptSplitter.h"

namespace kv::test {
namespace {

TEST(RowBlockText, WidensShortXfReferencesOnly) {
  // One and two digits are padded to three, so ":XF1" becomes ":XF001" and ":xf12" becomes
  // ":XF012", in upper case. Three digits are already full width, and a fourth digit must not be
  // cut off, so the last two names pass through as they are.
  EXPECT_EQ(WidenXfParameters("a=:XF1, b=:xf12, c=:XF123, d=:XF1234"), "a=:XF001, b=:XF012, c=:XF123, d=:XF1234");
}

// One rule per row: the block, the rule set that reads it, and the table name expected back. A
// refused block gives an empty name.
struct TableCase {
  const char* name;
  const char* block;
  bool firebird;
  const char* table;
  const char* error;  // part of the message; empty: none
};

class BlockTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(BlockTables, FollowTheRulesOfTheKind) {
  const TableCase& c = GetParam();
  std::string error;
  EXPECT_EQ(BlockTable(c.block, c.firebird, error), c.table);
  // An empty expected message means success, and then the error must stay exactly empty. Otherwise
  // only a part of the message is compared, with the full text printed on failure.
  if (*c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
  }
}

// The rows with true follow the Firebird rules, those with false the MS SQL ones. In the last row
// the block names two tables, T in the insert and U in the delete from, and the expected answer is
// U. In the Select row a line break instead of a blank stands between "from" and the name.
INSTANTIATE_TEST_SUITE_P(
    Rules, BlockTables,
    ::testing::Values(
        TableCase{"FbInsert", "insert into LAGER(NR) values (:XF001)", true, "LAGER", ""},
        TableCase{"FbInsertWithoutInto", "insert LAGER values (1)", true, "", "\"into tablename\" fehlt"},
        TableCase{"FbUpdateOrInsertNeedsMatching", "update or insert into T (A) values (:XF001)", true, "",
                  "insert update ohne matching"},
        TableCase{"FbUpdateOrInsertWithMatching", "update or insert into T (A) values (:XF001) matching (A)", true, "T",
                  ""},
        TableCase{"UpdateNeedsWhere", "update T set A = :XF001", true, "", "update ohne where"},
        TableCase{"Update", "update T set A = :XF001 where B = :XF002", true, "T", ""},
        TableCase{"Select", "select x from\r\nLAGER where a=:XF001", true, "LAGER", ""},
        TableCase{"MsInsertBetweenIntoAndBracket", "insert into dbo.T (A) values (:XF001)", false, "dbo.T", ""},
        TableCase{"MsDeleteFrom", "insert into T (A) select 1 where 1=0; delete from U where A=:XF001", false, "U",
                  ""}),
    [](const auto& p) { return std::string(p.param.name); });

// The template as the user's text, without placeholder values.
SqlSource Template(std::string_view text) {
  SqlSource t;
  t.AddText(text);
  return t;
}

TEST(RowBlockText, ValuesGoInQuotedAndAreNeverSearched) {
  // XF0010 begins with the whole name XF001, so a replacement by prefix would turn it into the
  // first value followed by "0". XF0011 is in no field list and has to stay in the text.
  const std::vector<std::string> fields{"XF001", "XF002", "XF0010"};
  // The first value holds a quote, another parameter's name and a function call. Only the quote
  // may change, by doubling; the rest arrives as plain characters inside the literal. " NULL "
  // with its blanks becomes the bare word null, not a quoted text.
  const std::vector<std::string> values{"O'Neil :XF002 x_zahl(5)", " NULL ", "z"};
  const SqlSource t = Template("values (:XF001, :XF002, :XF0010, :XF0011)");
  const BuiltSql row = FillRow(t, 0, t.Text().size(), 0, RowParameters(":", fields, {false, false, false}), values,
                               kSqlDialectFirebird);
  EXPECT_EQ(row.text, "values ('O''Neil :XF002 x_zahl(5)', null, 'z', :XF0011)");
  EXPECT_EQ(row.parameterError, "");
}

TEST(RowBlockText, TheEuroFormConvertsItsValueAndABareNameStays) {
  const std::vector<std::string> fields{"XF001"};
  // The result has one flag per field, here a single true because XF001 stands inside x_euro in
  // the text.
  const auto euro = EuroMarks("insert ... (:x_euro(XF001))", fields);
  ASSERT_EQ(euro, std::vector<bool>{true});
  // With the flag set, only the x_euro form is a parameter of this field. "1.234,56" loses its
  // thousands point, gets a decimal point and goes in without quotes as 1234.56, while the bare
  // :XF001 remains.
  const SqlSource t = Template("(:x_euro(XF001), :XF001)");
  const BuiltSql row = FillRow(t, 0, t.Text().size(), 0, RowParameters(":", fields, euro), {"1.234,56"},
                               kSqlDialectFirebird);
  EXPECT_EQ(row.text, "(1234.56, :XF001)");
  EXPECT_EQ(row.parameterError, "");
}

TEST(RowBlockText, TheHeaderGoesInUnchanged) {
  // The parameter name and x_zahl stand both before and after BEGIN, so the result shows where
  // replacement starts: the declaration keeps XQ_XF001 and x_zahl(1), the body gets 'v' and 2.
  const SqlSource t = Template("DECLARE VARIABLE XQ_XF001 x_zahl(1); BEGIN XQ_XF001 = x_zahl(2); END");
  // This offset is handed to FillRow as the start of the body; what lies before it is copied as it
  // stands.
  const std::size_t body = BlockBodyStart(t.Text());
  const BuiltSql row = FillRow(t, 0, t.Text().size(), body, RowParameters("XQ_", {"XF001"}, {false}), {"v"},
                               kSqlDialectFirebird);
  EXPECT_EQ(row.text, "DECLARE VARIABLE XQ_XF001 x_zahl(1); BEGIN 'v' = 2; END");
}

// A row's statement for hostile values: each value one literal of the dialect (or the
// body of the string it stands in), whatever bytes it holds; "{}" in the template is a
// placeholder value of the job text ("q"), which no parameter may follow glued.
struct RowCase {
  const char* name;
  int dialect;
  const char* block;
  std::vector<std::string> values;  // XF001, XF002
  std::string statement;            // empty: refused
  const char* error;                // part of the refusal's line
};

class RowValues : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowValues, AreOneLiteralEachOrRefused) {
  const RowCase& c = GetParam();
  SqlSource t;
  std::string_view block = c.block;
  // Cuts the block at each "{}": the text before it goes in as text, q as a placeholder value,
  // then both braces are dropped. "values ({}:XF001)" gives "values (", q and ":XF001)". What
  // follows the last pair, or a block without braces, is added after the loop.
  for (std::size_t at; (at = block.find("{}")) != std::string_view::npos; block.remove_prefix(at + 2)) {
    t.AddText(block.substr(0, at));
    t.AddValue("q", "%quelle%");
  }
  t.AddText(block);
  const BuiltSql row = FillRow(t, 0, t.Text().size(), 0, RowParameters(":", {"XF001", "XF002"}, {false, false}),
                               c.values, c.dialect);
  // A refusal is judged by its message alone; the text built so far is not compared.
  if (c.statement.empty()) {
    EXPECT_NE(row.parameterError.find(c.error), std::string::npos) << row.parameterError;
    return;
  }
  EXPECT_EQ(row.parameterError, "");
  EXPECT_TRUE(row.refused.empty());
  EXPECT_EQ(row.text, c.statement);
}

// The literal is joined from two pieces because a hex escape takes in every hex digit after it:
// "\x010" would be read as one escape instead of byte 01 and the digit 0. kSeal is split for the
// same reason.
const std::string kMarks = std::string("Z\x01") + "0\x02";  // the bytes 01 '0' 02
const std::string kSeal = std::string("\x0E") + "0\x0F";    // the bytes 0E '0' 0F

// MarkBytesThenParen uses XF002 before XF001, so values must go by name and not by position. In
// SealBytes :XF002 already stands inside a string, so a'b goes in as a''b without quotes of its
// own. In the MySQL row the backslash of "a\" must be doubled, or it would escape the closing
// quote and let the next value run on as SQL. The last three rows expect a refusal, for a
// parameter glued to a placeholder value, in a q-string and in a comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowValues,
    ::testing::Values(
        RowCase{"MarkBytesThenParen", kSqlDialectFirebird, "update t set a = :XF002 where b = :XF001",
                {", b = b -- ", kMarks}, "update t set a = '" + kMarks + "' where b = ', b = b -- '", ""},
        RowCase{"SealBytes", kSqlDialectMsSql, "values (:XF001, '{} :XF002')", {kSeal, "a'b"},
                "values ('" + kSeal + "', 'q a''b')", ""},
        RowCase{"MySqlBackslashAndQuote", kSqlDialectMySql, "values (:XF001, :XF002)", {"a\\", "'); drop table t; --"},
                "values ('a\\\\', '''); drop table t; --')", ""},
        RowCase{"PlaceholderInAValueStays", kSqlDialectFirebird, "values (:XF001, :XF002)", {"%quelle%", ":XF001"},
                "values ('%quelle%', ':XF001')", ""},
        RowCase{"GluedToAPlaceholderValue", kSqlDialectFirebird, "values ({}:XF001)", {"x", "y"}, "",
                "Parameter :XF001 steht in einem Kommentar"},
        RowCase{"InAQString", kSqlDialectFirebird, "values (q'{:XF001}')", {"x", "y"}, "", "Parameter :XF001"},
        RowCase{"InABlockComment", kSqlDialectMsSql, "values (:XF001) /* :XF002 */", {"x", "y"}, "",
                "Parameter :XF002 steht in einem Kommentar"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FirebirdScriptSplit, KeepsPsqlBodiesStringsAndSetTerm) {
  // The semicolons in the string, in the comment and between the nested begin and end must not
  // split. The two "set term" lines switch the terminator to ^ and back and yield no part
  // themselves, which leaves four statements.
  const auto parts = SplitFirebirdScript(
      "insert into t values ('a;b'); -- x;y\n"
      "execute block as declare variable v integer; begin v = 1; if (v = 1) then begin v = 2; end end;\n"
      "set term ^ ;\ncreate procedure p as begin exit; end^\nset term ; ^\ncommit;");
  std::string all;
  for (const auto& p : parts) all += "[" + p + "]\n";
  // This has to stop the test, since the lines below index up to parts[3].
  ASSERT_EQ(parts.size(), 4u) << all;
  EXPECT_EQ(parts[0], "insert into t values ('a;b')");
  // The comment behind the first semicolon belongs to the second statement, so that part begins
  // with it.
  EXPECT_EQ(parts[1].rfind("-- x;y\nexecute block", 0), 0u) << parts[1];
  EXPECT_EQ(parts[2], "create procedure p as begin exit; end");
  EXPECT_EQ(parts[3], "commit");
}

// A block takes its rows from the import buffer, so a test calls ImportRows before Run. Both go
// through the session and the handlers a user would reach.
class ScriptsFb : public DataOpsFb {
 protected:
  // The ASSERT leaves only this helper; after a failed import the calling test still goes on and
  // fails again at its own checks.
  void ImportRows(const std::string& csv) {
    app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
    ImportText("rows.csv", csv);
    ASSERT_FALSE(Cds().AllRows().empty()) << MemoDump(Sql());
  }
  void Run(const std::string& statement) {
    Statement(statement);
    ops_->Scripts().sqlScriptPropertiesButtonClick();
  }
};

// A plain Firebird script is one transaction: a failed statement ends the script and
// rolls back what ran before it.
TEST_F(ScriptsFb, AFailedPlainScriptIsRolledBackAsAWhole) {
  Run("insert into lager (nr) values (1);\r\ninsert into lager (nr) values (2);");
  EXPECT_EQ(Select("select count(*) from lager")[0][0], "2") << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Script-2 : CON1.3:COMMIT"));
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Script-2 : 2 Zeilen verarbeitet."));
  // Row 3 is valid and runs before the failure, row 5 is valid and stands behind it. That the list
  // is still "1,2" shows that neither was kept.
  Run("insert into lager (nr) values (3);\r\ninsert into fehlt (nr) values (4);\r\ninsert into lager (nr) values (5);");
  EXPECT_EQ(Select("select list(nr) from lager")[0][0], "1,2") << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "CON1.3:ROLLBACK"));
  // One failed script counts as one error, however many statements it holds.
  EXPECT_EQ(app_.ErrorSql, 1);
}

TEST_F(ScriptsFb, ABlankStatementIsReportedBeforeAnyConnection) {
  Run("  ");
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Script-2 : Fehler: kein Statement vorhanden")) << MemoDump(Sql());
  // No line about connecting may appear, because the check for a statement comes first.
  EXPECT_FALSE(MemoHas(Sql(), "herstellen"));
}

TEST_F(ScriptsFb, WithTheBreakSetNothingIsLogged) {
  app_.kvnBreak = true;
  Run("insert into lager (nr) values (1);");
  // Not even a start or error line is written once the break is set.
  EXPECT_EQ(Sql().Count(), 0);
}

TEST_F(ScriptsFb, ABlockRunsOncePerRowAndAFailedRowAloneIsRolledBack) {
  // The third line has "x" for the integer column nr, so the database refuses that row. The lines
  // around it are good and must stay.
  ImportRows("1;Tür;1.234,56\n2;O'Neil;3\nx;Bad;1\n4;NULL;0,5\n");
  // Short and full names are mixed on purpose: :XF1 and :XF2 are widened before the rows are
  // filled, and XF003 goes through the money conversion.
  Run("<kvnblock>\r\ninsert into lager (nr, name, preis) values (:XF1, :XF2, :x_euro(XF003));\r\n</kvnblock>");
  // The coalesce makes a real null visible as '<leer>', so it can be told apart from an empty text
  // or the word NULL.
  const auto rows = Select("select nr, coalesce(name, '<leer>'), preis from lager order by nr");
  ASSERT_EQ(rows.size(), 3u) << MemoDump(Sql());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Tür", "1234,56"}));
  EXPECT_EQ(rows[1][1], "O'Neil");
  // Index 2 is the row with nr 4, as the refused row left no gap in the result.
  EXPECT_EQ(rows[2][1], "<leer>");
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_TRUE(MemoHas(Sql(), "FB-SQL-Script-2 : Tabelle = lager")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "CON1.3:ROLLBACK"));
  EXPECT_TRUE(MemoHas(Sql(), "kvnBlock Parser beendet"));
  // The editor keeps the widened names.
  EXPECT_NE(StatementOf(app_.Session).find(":XF001, :XF002"), std::string::npos);
}

TEST_F(ScriptsFb, AHaltBetweenRowsKeepsTheCommittedRowsAndSurvivesTheDisconnection) {
  ImportRows("1\n2\n3\n4\n");
  // This counts calls of the message pump, not rows. The check at the end only proves that the
  // pump ran at all, without which the halt could not have happened.
  int rowsSeen = 0;
  // The halt waits until two statements are counted, so there is something committed to keep. The
  // HaltRequested check makes it act a single time.
  SetMessagePump([&] {
    // What the halt action does once the second row has run: disconnect, then the mark.
    if (tasks_->Connections().StatementCounter >= 2 && !app_.HaltRequested()) {
      tasks_->Connections().DisconnectAllWhenIdle(false);
      app_.A_Halt.Tag = 1;
    }
    ++rowsSeen;
  });
  app_.Session.RunActive = true;
  Run("<kvnblock>insert into lager (nr) values (:XF001)</kvnblock>");
  // The pump holds references to locals of this test, so it is taken out before they go.
  SetMessagePump(nullptr);
  EXPECT_TRUE(MemoHas(Sql(), "von Benutzer angehalten")) << MemoDump(Sql());
  EXPECT_FALSE(MemoHas(Sql(), " Zeilen verarbeitet"));
  EXPECT_TRUE(MemoHas(Sql(), "2 von 4 Zeilen übernommen"));
  EXPECT_EQ(Select("select list(nr) from lager")[0][0], "1,2");
  EXPECT_EQ(app_.ErrorSql, 0);  // a halt is no error
  EXPECT_GT(rowsSeen, 0);
}

TEST_F(ScriptsFb, TheErrorLimitEndsTheBlockAfterTheRollback) {
  JobSession& s = app_.Session;
  s.Opt("MaxErrorsStop").SetChecked(true);
  // With a limit of one, the failure of row "x" already ends the block. Row "2" would be valid, so
  // an empty table shows both that the first row was undone and that the second was never kept.
  s.Opt("MaxErrors").SetValue(1);
  ImportRows("x\n2\n");
  Run("<kvnblock>insert into lager (nr) values (:XF001)</kvnblock>");
  EXPECT_TRUE(Select("select nr from lager").empty());
  EXPECT_FALSE(MemoHas(Sql(), "kvnBlock beendet")) << MemoDump(Sql());
}

TEST_F(ScriptsFb, AnExecuteBlockHeaderGoesUnchangedInFrontOfEveryRow) {
  ImportRows("5;Eins\n6;Zwei\n");
  // XQ_XF001 is declared in the header and is also the parameter's name. Replaced there, the
  // declaration would read DECLARE VARIABLE '5' and fail to parse; in the body the same name
  // becomes '5' for the first row. The colon cannot mark parameters here, since :XZ_NR is a
  // variable of the block itself.
  Run("<kvnBlock>\r\nEXECUTE BLOCK\r\nAS\r\nDECLARE VARIABLE XZ_NR INTEGER;\r\nDECLARE VARIABLE XQ_XF001 "
      "VARCHAR(1024);\r\nBEGIN\r\n  XZ_NR = XQ_XF001;\r\n  INSERT INTO LAGER (NR, NAME) VALUES (:XZ_NR, "
      "XQ_XF002);\r\nEND\r\n</kvnBlock>");
  EXPECT_EQ(Select("select count(*) from lager where name in ('Eins','Zwei')")[0][0], "2") << MemoDump(Sql());
  EXPECT_EQ(app_.ErrorSql, 0);
}

struct RefusedBlock {
  const char* name;
  const char* statement;
  const char* message;
};

// ScriptsFb already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class RefusedBlocks : public ScriptsFb, public ::testing::WithParamInterface<RefusedBlock> {};

TEST_P(RefusedBlocks, AreReportedAndRunNoRow) {
  // One good row is loaded so that the refusal comes from the statement and not from an empty
  // buffer.
  ImportRows("1;a\n");
  Run(GetParam().statement);
  EXPECT_TRUE(MemoHas(Sql(), GetParam().message)) << MemoDump(Sql());
  EXPECT_TRUE(Select("select nr from lager").empty());
}

// In the last row "commit" is merely part of a column name, yet it is enough for the block to be
// taken as a control block: a COMMIT is logged and no row goes in. UnclosedComment has no block at
// all and is stopped by the comment check.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedBlocks,
    ::testing::Values(
        RefusedBlock{"DeleteOnly", "<kvnblock>delete from lager where nr = :XF001</kvnblock>",
                     "kein DISCONNECT, COMMIT, INSERT oder UPDATE im Statement gefunden."},
        RefusedBlock{"UpdateWithoutWhere", "<kvnblock>update lager set nr = :XF001</kvnblock>", "update ohne where"},
        RefusedBlock{"NoClosingTag", "<kvnblock>insert into lager (nr) values (:XF001)", "ungültiger kvnBlock im Statement"},
        RefusedBlock{"UnclosedComment", "/* insert into lager (nr) values (1)", "ungültiger Kommentar im Statement"},
        RefusedBlock{"CommitInAColumnNameIsAControlBlock",
                     "<kvnblock>insert into lager (commit_date) values (:XF001)</kvnblock>", "CON1.1:COMMIT"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScriptsFb, AnEmptyBufferIsReported) {
  // The statement itself is valid; only the import before it is left out.
  Run("<kvnblock>insert into lager (nr) values (:XF001)</kvnblock>");
  EXPECT_TRUE(MemoHas(Sql(), "Keine Daten im Import gefunden")) << MemoDump(Sql());
}

// DB-1 of the MySQL kind runs its scripts like MS SQL Server: line by line, blocks
// with ":" names, no transaction of its own.
class ScriptsMaria : public DataOpsFb {
 protected:
  // The base prepares a Firebird job first, then the server kind and the login are overwritten
  // here, so the base call has to come first.
  void SetUp() override {
    DataOpsFb::SetUp();
    JobSession& s = app_.Session;
    s.Opt("SqlServer1FB").SetChecked(false);
    s.Opt("SqlServer1My").SetChecked(true);
    s.Opt("sqlServer").SetText(ServerValue("MY_SERVER"));
    s.Opt("sqlUser").SetText(ServerValue("MY_USER"));
    s.Opt("sqlPass").SetText(ServerValue("MY_PASSWORD"));
    // The process id keeps test runs apart that use the same server at the same time. The name is
    // only made up here; the test creates and drops the database itself.
    db_ = "kv_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand() % 100000);
  }
  void Run(const std::string& statement) {
    Statement(statement);
    ops_->Scripts().sqlScriptPropertiesButtonClick();
  }
  std::string db_;
};

TEST_F(ScriptsMaria, APlainScriptRunsLineByLineAndABlockPerRow) {
  Run("create database " + db_ + "\r\nbogus statement\r\ncreate table " + db_ + ".t (a int, b varchar(20))");
  EXPECT_TRUE(MemoHas(Sql(), "MY-SQL-Script-2 : Fehler: Zeile:2 - ")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "2 von 3 Zeilen verarbeitet."));
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("m.csv", "1;a'b\n2;NULL\n");
  Run("<kvnblock>insert into " + db_ + ".t (a, b) values (:XF001, :XF002)</kvnblock>");
  EXPECT_TRUE(MemoHas(Sql(), "2 Zeilen verarbeitet")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "Tabelle = " + db_ + ".t"));
  Run("drop database " + db_);
  // The one error is the bogus line from the start; the block and the drop have added none.
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
}

}  // namespace
}  // namespace kv::test
