// The script generator: the statement texts with their line breaks and euro forms,
// and the blocks built from a Firebird table and the import buffer, which then run.
#include "DataOpsTestEnv.h"
#include "tasks/data/import/DataOpsCommon.h"

namespace kv::test {
namespace {

std::vector<TargetColumn> Columns(int n) {
  std::vector<TargetColumn> c;
  for (int i = 1; i <= n; ++i) c.push_back({"C" + std::to_string(i), false});
  return c;
}

TEST(GeneratedStatements, TwentyFiveColumnsGiveListsOfThreeLines) {
  const std::string s = GenInsert("t", Columns(25), "", true);
  const auto lines = TextLines(s);
  ASSERT_EQ(lines.size(), 8u) << s;
  EXPECT_EQ(lines[0], "  INSERT INTO T ");
  EXPECT_EQ(lines[1], "   (C1,C2,C3,C4,C5,C6,C7,C8,C9,");
  EXPECT_EQ(lines[2], "    C10,C11,C12,C13,C14,C15,C16,C17,C18,C19,");
  EXPECT_EQ(lines[3], "    C20,C21,C22,C23,C24,C25)");
  EXPECT_EQ(lines[4], "   VALUES ");
  EXPECT_EQ(lines[7], "    :C20,:C21,:C22,:C23,:C24,:C25);");
}

TEST(GeneratedStatements, ADecimalCommaWrapsFloatColumnsInTheEuroForm) {
  const std::vector<TargetColumn> c{{"ID", false}, {"PREIS", true}};
  EXPECT_NE(GenInsert("t", c, "", false).find("(:ID,x_euro(:PREIS));"), std::string::npos);
  EXPECT_NE(GenInsert("t", c, "", true).find("(:ID,:PREIS);"), std::string::npos);
  const std::string u = GenUpdate("t", c, true);
  EXPECT_EQ(TextLines(u).back(), "  WHERE ID=:ID") << u;
}

class GeneratorFb : public DataOpsFb {};

TEST_F(GeneratorFb, AnInsertBlockIsWrittenForTheTableAndAnEmptyTableIsNamed) {
  app_.Session.Opt("SqlTableName").SetText("lager");
  Statement("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Insert);
  const std::string s = StatementOf(app_.Session);
  EXPECT_NE(s.find("<kvnBlock>"), std::string::npos) << MemoDump(Sql());
  EXPECT_NE(s.find("  INSERT INTO LAGER \r\n   (NR,NAME,PREIS,MENGE,TAG)"), std::string::npos) << s;
  EXPECT_NE(s.find("x_euro(:PREIS)"), std::string::npos) << s;
  EXPECT_NE(s.find("-- Erstellt von Karveno am "), std::string::npos);
  EXPECT_TRUE(MemoHas(Sql(), "Zieltabelle lager enthält noch keine Daten")) << MemoDump(Sql());
  EXPECT_TRUE(MemoHas(Sql(), "5 Felder verarbeitet."));
}

TEST_F(GeneratorFb, AnExecuteBlockDeclaresBothSidesAndRunsOverTheBuffer) {
  app_.Session.Opt("optSqlImpTyp3").SetChecked(true);
  ImportText("p.csv", "41;Nagel\n42;Schraube\n");
  JobSession& s = app_.Session;
  s.Opt("SqlTableName").SetText("LAGER");
  s.Opt("OptSqlImpDecimalPoint").SetChecked(true);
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
  EXPECT_NE(block.find("  XZ_NR   = XQ_XF001;"), std::string::npos) << block;
  ops_->Scripts().sqlScriptPropertiesButtonClick();
  EXPECT_EQ(Select("select list(name) from lager")[0][0], "Nagel,Schraube") << MemoDump(Sql());
}

TEST_F(GeneratorFb, AMissingTableIsAnErrorAndNoTableOnlyALine) {
  app_.Session.Opt("SqlTableName").SetText("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Update);
  EXPECT_TRUE(MemoHas(Sql(), "Es ist keine Tabelle in Daten - Import - Tabellenname eingetragen"));
  app_.Session.Opt("SqlTableName").SetText("fehlt");
  Statement("");
  ops_->Generator().sqlImpGenInsertPropertiesButtonClick(GeneratedScript::Update);
  EXPECT_EQ(app_.ErrorSql, 1);
  EXPECT_EQ(StatementOf(app_.Session), "");
}

}  // namespace
}  // namespace kv::test
