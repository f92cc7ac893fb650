// The script generator: the statement texts with their line breaks and euro forms,
// and the blocks built from a Firebird table and the import buffer, which then run.
#include <unistd.h>

#include "DataOpsTestEnv.h"
#include "foundation/sql/SqlLiterals.h"
#include "tasks/data/import/DataOpsCommon.h"
#include "tasks/data/odbc/OdbcConnection.h"
#include "tasks/data/sql/ConnectionString.h"

namespace kv::test {
namespace {

// Checks the SQL text that the generator writes and then runs some of it against real tables. The
// first tests call GenInsert, GenUpdate and GenSelectInto directly with column lists, such as C1
// to Cn from this helper, whose flag marks a float column and is false here. The later ones set
// the table name in the session, let the generator replace the statement, and pass that statement
// to the script runner. Where rows are to be written, the import buffer has to be filled before
// the block runs.
std::vector<TargetColumn> Columns(int n) {
  std::vector<TargetColumn> c;
  for (int i = 1; i <= n; ++i) c.push_back({"C" + std::to_string(i), false});
  return c;
}

TEST(GeneratedStatements, TwentyFiveColumnsGiveListsOfThreeLines) {
  // A new line starts before C10 and C20, so the 25 names fall into groups of 9, 10 and 6. The
  // value list breaks at the same places, which gives eight lines: the INSERT, three of names,
  // VALUES and three of values.
  const std::string s = GenInsert("t", Columns(25), "", true, kSqlDialectFirebird);
  const auto lines = TextLines(s);
  ASSERT_EQ(lines.size(), 8u) << s;
  EXPECT_EQ(lines[0], "  INSERT INTO \"T\" ");
  EXPECT_EQ(lines[1], "   (\"C1\",\"C2\",\"C3\",\"C4\",\"C5\",\"C6\",\"C7\",\"C8\",\"C9\",");
  EXPECT_EQ(lines[2], "    \"C10\",\"C11\",\"C12\",\"C13\",\"C14\",\"C15\",\"C16\",\"C17\",\"C18\",\"C19\",");
  EXPECT_EQ(lines[3], "    \"C20\",\"C21\",\"C22\",\"C23\",\"C24\",\"C25\")");
  EXPECT_EQ(lines[4], "   VALUES ");
  EXPECT_EQ(lines[7], "    :C20,:C21,:C22,:C23,:C24,:C25);");
}

// The fourth argument of GenInsert tells whether numbers carry a decimal point. When false, the
// value of a flagged column is wrapped in x_euro; PREIS is flagged and ID is not.
TEST(GeneratedStatements, ADecimalCommaWrapsFloatColumnsInTheEuroForm) {
  const std::vector<TargetColumn> c{{"ID", false}, {"PREIS", true}};
  EXPECT_NE(GenInsert("t", c, "", false, kSqlDialectFirebird).find("(:ID,x_euro(:PREIS));"), std::string::npos);
  EXPECT_NE(GenInsert("t", c, "", true, kSqlDialectFirebird).find("(:ID,:PREIS);"), std::string::npos);
  const std::string u = GenUpdate("t", c, true, kSqlDialectFirebird);
  // The first column serves as the key of the UPDATE.
  EXPECT_EQ(TextLines(u).back(), "  WHERE \"ID\"=:ID") << u;
}

// Table and column names are identifiers of the dialect, whatever they hold; the
// value forms stay the row block's parameter names.
struct NamesCase {
  const char* name;
  int dialect;
  const char* table;
  std::vector<TargetColumn> columns;
  const char* insert;  // the first two lines of the INSERT
  const char* update;  // its SET and WHERE
  const char* select;  // the column list and FROM of the SELECT INTO
};

class GeneratedNames : public ::testing::TestWithParam<NamesCase> {};

// Compares selected lines of the three statements with the texts of the case, each line closed by
// a bar.
TEST_P(GeneratedNames, AreQuotedForTheDialect) {
  const NamesCase& c = GetParam();
  // Joins n lines beginning at from and stops at the end of the text, so a statement that is too
  // short fails the comparison instead of reading past the vector.
  const auto lines = [](const std::string& text, std::size_t from, std::size_t n) {
    const auto all = TextLines(text);
    std::string out;
    for (std::size_t i = from; i < from + n && i < all.size(); ++i) out += all[i] + "|";
    return out;
  };
  EXPECT_EQ(lines(GenInsert(c.table, c.columns, "", true, c.dialect), 0, 2), c.insert);
  const std::string update = GenUpdate(c.table, c.columns, true, c.dialect);
  EXPECT_EQ(lines(update, 0, 1) + lines(update, 2, 2), c.update);
  EXPECT_EQ(lines(GenSelectInto(c.table, c.columns, c.dialect), 1, 2), c.select);
}

// A plain name, one with a space, one with a double quote and a reserved word. The flag on the
// last has no effect here, since the test passes true for the decimal point.
const std::vector<TargetColumn> kHostileColumns{{"ID", false}, {"Menge Stk", false}, {"a\"b", false}, {"order", true}};

INSTANTIATE_TEST_SUITE_P(
    Dialects, GeneratedNames,
    ::testing::Values(
        NamesCase{"Firebird", kSqlDialectFirebird, "bestellung", kHostileColumns,
                  "  INSERT INTO \"BESTELLUNG\" |   (\"ID\",\"Menge Stk\",\"a\"\"b\",\"order\")|",
                  "  UPDATE \"BESTELLUNG\"|    \"ID\"=:ID,\"Menge Stk\"=:Menge Stk,\"a\"\"b\"=:a\"b,\"order\"=:order|  WHERE "
                  "\"ID\"=:ID|",
                  "   \"ID\",\"Menge Stk\",\"a\"\"b\",\"order\"|    FROM \"BESTELLUNG\"|"},
        NamesCase{"FirebirdTableQuotedByTheUser", kSqlDialectFirebird, "\"Bestell Pos\"", {{"NR", false}},
                  "  INSERT INTO \"Bestell Pos\" |   (\"NR\")|", "  UPDATE \"Bestell Pos\"|    \"NR\"=:NR|  WHERE \"NR\"=:NR|",
                  "   \"NR\"|    FROM \"Bestell Pos\"|"},
        NamesCase{"MySql", kSqlDialectMySql, "kt.Bestellung", kHostileColumns,
                  "  INSERT INTO `kt`.`Bestellung` |   (`ID`,`Menge Stk`,`a\"b`,`order`)|",
                  "  UPDATE `kt`.`Bestellung`|    `ID`=:ID,`Menge Stk`=:Menge Stk,`a\"b`=:a\"b,`order`=:order|  WHERE `ID`=:ID|",
                  "   `ID`,`Menge Stk`,`a\"b`,`order`|    FROM `kt`.`Bestellung`|"},
        NamesCase{"MsSql", kSqlDialectMsSql, "dbo.Bestellung", {{"ID", false}, {"x]y", false}},
                  "  INSERT INTO [dbo].[Bestellung] |   ([ID],[x]]y])|", "  UPDATE [dbo].[Bestellung]|    [ID]=:ID,[x]]y]=:x]y|  WHERE [ID]=:ID|",
                  "   [ID],[x]]y]|    FROM [dbo].[Bestellung]|"}),
    [](const auto& p) { return std::string(p.param.name); });

class GeneratorFb : public DataOpsFb {};

TEST_F(GeneratorFb, AnInsertBlockIsWrittenForTheTableAndAnEmptyTableIsNamed) {
  app_.Session.Opt("SqlTableName").SetText("lager");
  // Starts from an empty statement, so the text found afterwards comes from the generator.
  Statement("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Insert);
  const std::string s = StatementOf(app_.Session);
  EXPECT_NE(s.find("<kvnBlock>"), std::string::npos) << MemoDump(Sql());
  EXPECT_NE(s.find("  INSERT INTO \"LAGER\" \r\n   (\"NR\",\"NAME\",\"PREIS\",\"MENGE\",\"TAG\")"), std::string::npos) << s;
  // The decimal point option is not set in this test, so the price is wrapped.
  EXPECT_NE(s.find("x_euro(:PREIS)"), std::string::npos) << s;
  EXPECT_NE(s.find("-- Erstellt von Karveno am "), std::string::npos);
  // An empty table gets a remark in the log, yet the block is still written.
  EXPECT_TRUE(MemoHas(Sql(), "Zieltabelle lager enthält noch keine Daten")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "5 Felder verarbeitet."));
}

TEST_F(GeneratorFb, AnExecuteBlockDeclaresBothSidesAndRunsOverTheBuffer) {
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  // The buffer must be filled first: its fields XF001 and XF002 become the XQ_ variables of the
  // block.
  ImportText("p.csv", "41;Nagel\n42;Schraube\n");
  JobSession& s = app_.Session;
  s.Opt("SqlTableName").SetText("LAGER");
  s.Opt("OptSqlImpDecimalPoint").SetChecked(true);
  // Stands in for the assignment of fields. Each pair names the target variable first and the
  // source second; the table's other columns remain without a source.
  ops_->Generator().AssignPairs = [](const StringList&, const StringList&) {
    return std::vector<std::pair<std::string, std::string>>{{"XZ_NR", "XQ_XF001"}, {"XZ_NAME", "XQ_XF002"}};
  };
  Statement("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::ExecuteBlock);
  const std::string block = StatementOf(app_.Session);
  // The length in bytes: four per character in UTF8.
  EXPECT_NE(block.find("DECLARE VARIABLE XZ_NAME VARCHAR(160);"), std::string::npos) << block;
  EXPECT_NE(block.find("DECLARE VARIABLE XZ_MENGE BIGINT;"), std::string::npos) << block;
  EXPECT_NE(block.find("DECLARE VARIABLE XZ_PREIS NUMERIC(15,2);"), std::string::npos) << block;
  EXPECT_NE(block.find("DECLARE VARIABLE XQ_XF002 VARCHAR(1024);"), std::string::npos) << block;
  // The shorter name is padded to the width of XZ_NAME, so the equals signs line up.
  EXPECT_NE(block.find("  XZ_NR   = XQ_XF001;"), std::string::npos) << block;
  ops_->Scripts().sqlScriptPropertiesButtonClick();
  // The buffer held two rows, so both names in the table show that the block ran once for each.
  EXPECT_EQ(Select("select list(name) from lager")[0][0], "Nagel,Schraube") << MemoDump(Sql());
}

// Without a table name the generator leaves a hint in the log. With the name of a table that does
// not exist it counts an error and leaves the statement empty.
TEST_F(GeneratorFb, AMissingTableIsAnErrorAndNoTableOnlyALine) {
  app_.Session.Opt("SqlTableName").SetText("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Update);
  EXPECT_TRUE(MemoHas(Sql(), "Es ist keine Tabelle in Daten - Import - Tabellenname eingetragen"));
  app_.Session.Opt("SqlTableName").SetText("fehlt");
  Statement("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Update);
  // The value is 1 after both calls, so the missing name before it added no error.
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_EQ(StatementOf(app_.Session), "");
}

// A generated INSERT into a table whose name needs quotes runs as a row block over the
// import buffer, on Firebird and on MariaDB.
struct EngineCase {
  const char* name;
  bool maria;
};

// Combines the data fixture with a parameter, so one test body runs on both engines.
class GeneratedInsertRuns : public DataOpsFb, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(GeneratedInsertRuns, IntoATableWhoseNameNeedsQuotes) {
  const bool maria = GetParam().maria;
  std::unique_ptr<DbConnection> db;
  std::string schema, table;
  // The MariaDB connection stays open past this branch, because it later checks the rows and drops
  // the schema. In both branches the columns are named XF001 and XF002 like the fields of the
  // import buffer, so the generated parameters find their values without any assignment.
  if (maria) {
    auto my = OpenOdbc(MySqlConnectionString(ServerValue("MY_SERVER"), ServerValue("MY_USER"), ServerValue("MY_PASSWORD")));
    ASSERT_TRUE(my.ok()) << my.status().text;
    db = std::move(my).value();
    schema = "kvgen_" + std::to_string(::getpid());
    KV_ASSERT_OK(db->Execute("create database " + schema));
    KV_ASSERT_OK(db->Execute("create table " + schema + ".`Bestell Pos` (XF001 int, XF002 varchar(20))"));
    // The name is entered without quotes; the generator has to split it at the dot and quote both
    // parts despite the space.
    table = schema + ".Bestell Pos";
    UseMariaDb(app_.Session);
  } else {
    auto fb = OpenFirebird({path_, "SYSDBA", "x"});
    ASSERT_TRUE(fb.ok()) << fb.status().text;
    KV_ASSERT_OK((*fb)->Execute("create table \"BESTELL POS\" (XF001 integer, XF002 varchar(20))"));
    KV_ASSERT_OK((*fb)->Close());
    // Entered in lower case although the table was created in upper case, which relies on the
    // folding of unquoted names for Firebird.
    table = "bestell pos";
  }
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("p.csv", "41;Nagel\n42;Schraube\n");
  app_.Session.Opt("SqlTableName").SetText(table);
  app_.Session.Opt("OptSqlImpDecimalPoint").SetChecked(true);
  Statement("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Insert);
  const std::string block = StatementOf(app_.Session);
  EXPECT_NE(block.find(maria ? "INSERT INTO `" + schema + "`.`Bestell Pos` \r\n   (`XF001`,`XF002`)"
                             : std::string("INSERT INTO \"BESTELL POS\" \r\n   (\"XF001\",\"XF002\")")),
            std::string::npos)
      << block << MemoDump(Sql());
  ops_->Scripts().sqlScriptPropertiesButtonClick();
  EXPECT_EQ(app_.ErrorSql, 0) << MemoDump(Sql());
  // Ends the program's own connections before the rows are checked and, on MariaDB, the schema is
  // dropped.
  tasks_->Connections().DataBaseDisconnectAll(true);
  if (maria) {
    // The order inside group_concat fixes the sequence, which rows of a table do not have by
    // themselves.
    auto r = db->Query("select group_concat(XF002 order by XF001) from " + schema + ".`Bestell Pos`");
    ASSERT_TRUE(r.ok()) << r.status().text;
    const auto rows = AllRows(**r);
    // The result is released before the same connection drops the schema; the rows have already
    // been copied out.
    r->reset();
    EXPECT_EQ(rows.at(0).at(0), "Nagel,Schraube");
    (void)db->Execute("drop database " + schema);  // the server outlives the test
    (void)db->Close();
  } else {
    EXPECT_EQ(Select("select list(xf002) from \"BESTELL POS\"")[0][0], "Nagel,Schraube") << MemoDump(Sql());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, GeneratedInsertRuns,
                         ::testing::Values(EngineCase{"EmbeddedFirebird", false}, EngineCase{"MariaDb", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
