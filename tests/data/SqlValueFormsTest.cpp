// The value forms of an assembled statement: expanded in its code, never inside a
// string, a quoted name or a comment, read the way the target's dialect reads them.
#include <gtest/gtest.h>

#include "foundation/sql/SqlLiterals.h"
#include "tasks/data/sql/SqlValueForms.h"

namespace kv::test {
namespace {

// One statement before and after the expansion. The name becomes the suffix of the generated test,
// so it has to be unique in the table and made of letters, digits or underscores.
struct FormCase {
  const char* name;
  // Decides which quotes, escapes and comment marks end or open a stretch of code, so the same
  // text can expand under one dialect and stay under another.
  int dialect;
  const char* in;
  // Equal to the input where nothing may be expanded.
  const char* out;
};

class SqlValueForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(SqlValueForms, ExpandOnlyInTheCode) {
  // Compares the whole text, so a changed blank, quote or line break outside the forms fails too.
  EXPECT_EQ(ExpandSqlValueForms(GetParam().in, GetParam().dialect), GetParam().out) << GetParam().in;
}

constexpr int kFb = kSqlDialectFirebird, kMs = kSqlDialectMsSql, kMy = kSqlDialectMySql;

// In code x_zahl('12') loses its quotes and gives 12, x_euro(1.234,56) drops the thousands dot and
// turns the comma into a point for 1234.56, and x_date gains quotes. An unclosed string or form
// stays as written to the end. Backslashes are doubled here for C++: the input 'a\' is a complete
// string on Firebird, so the x_zahl(1) after it becomes 1, while on MySQL the backslash keeps the
// quote inside the string and the form stays. Brackets enclose a name on SQL Server, with ]] as
// one bracket inside it, but are plain code on Firebird.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlValueForms,
    ::testing::Values(
        FormCase{"CodeFormsExpand", kFb, "VALUES(x_zahl('12'),x_euro(1.234,56),x_date(01.02.2020))",
                 "VALUES(12,1234.56,'01.02.2020')"},
        FormCase{"AnyCase", kFb, "VALUES(X_Zahl(7))", "VALUES(7)"},
        FormCase{"NumberFormInAText", kFb, "VALUES('x_zahl(3,5) Stück')", "VALUES('x_zahl(3,5) Stück')"},
        FormCase{"DateFormInAText", kFb, "VALUES('am x_date(01.02.2020) ok')", "VALUES('am x_date(01.02.2020) ok')"},
        FormCase{"EuroFormInAText", kFb, "VALUES('x_euro(1,5)')", "VALUES('x_euro(1,5)')"},
        FormCase{"DoubledQuotesStayInside", kFb, "VALUES('it''s x_zahl(1)')", "VALUES('it''s x_zahl(1)')"},
        FormCase{"FirebirdQuoteJoin", kFb, "VALUES('O'||ascii_char(39)||'x_zahl(1)')",
                 "VALUES('O'||ascii_char(39)||'x_zahl(1)')"},
        FormCase{"AfterATextTheCodeGoesOn", kFb, "VALUES('x_zahl(1)',x_zahl(2))", "VALUES('x_zahl(1)',2)"},
        FormCase{"TextJoinedToAForm", kFb, "VALUES('a'||x_zahl('7'))", "VALUES('a'||7)"},
        FormCase{"QuotedName", kFb, "INSERT INTO \"x_zahl(1)\"(\"A\")VALUES(1)",
                 "INSERT INTO \"x_zahl(1)\"(\"A\")VALUES(1)"},
        FormCase{"OpenTextRunsToTheEnd", kFb, "VALUES('x_zahl(1)", "VALUES('x_zahl(1)"},
        FormCase{"LineComment", kFb, "VALUES(1)-- x_zahl(1)\r\n,x_zahl(2)", "VALUES(1)-- x_zahl(1)\r\n,2"},
        FormCase{"QuoteInALineCommentOpensNoText", kFb, "-- it's\nx_zahl(2)", "-- it's\n2"},
        FormCase{"BlockComment", kFb, "/* x_zahl(1) ' */x_zahl(2)", "/* x_zahl(1) ' */2"},
        FormCase{"FormWithoutCloseStays", kFb, "VALUES(x_zahl(12", "VALUES(x_zahl(12"},
        FormCase{"MsBracketName", kMs, "INSERT INTO [x_zahl(1)]]]VALUES(x_zahl(2))",
                 "INSERT INTO [x_zahl(1)]]]VALUES(2)"},
        FormCase{"MsQuoteJoin", kMs, "VALUES('O'+char(39)+'x_zahl(1)')", "VALUES('O'+char(39)+'x_zahl(1)')"},
        FormCase{"BracketIsCodeOnFirebird", kFb, "VALUES([x_zahl(1)])", "VALUES([1])"},
        FormCase{"MySqlBackslashQuote", kMy, "VALUES('a\\'x_zahl(1)')", "VALUES('a\\'x_zahl(1)')"},
        FormCase{"MySqlDoubledBackslash", kMy, "VALUES('a\\\\',x_zahl(1))", "VALUES('a\\\\',1)"},
        FormCase{"MySqlBacktickName", kMy, "INSERT INTO `x_zahl(1)`(`A`)VALUES(x_zahl(2))",
                 "INSERT INTO `x_zahl(1)`(`A`)VALUES(2)"},
        // A name under ANSI_QUOTES, a string otherwise: where the two end differs, the
        // rest is read as no code at all.
        FormCase{"MySqlEscapeInDoubleQuotesLeavesTheRestOpen", kMy, "VALUES(\"x_zahl(1)\\\"\",x_zahl(2))",
                 "VALUES(\"x_zahl(1)\\\"\",x_zahl(2))"},
        FormCase{"MySqlDoubleQuotedText", kMy, "VALUES(\"x_zahl(1)\",x_zahl(2))", "VALUES(\"x_zahl(1)\",2)"},
        FormCase{"MySqlHashComment", kMy, "VALUES(1)# x_zahl(1)\nx_zahl(2)", "VALUES(1)# x_zahl(1)\n2"},
        FormCase{"BackslashIsTextOnFirebird", kFb, "VALUES('a\\',x_zahl(1))", "VALUES('a\\',1)"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
