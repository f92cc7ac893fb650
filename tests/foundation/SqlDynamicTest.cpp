// Values inside a string that the server runs as SQL of its own (EXECUTE STATEMENT,
// PREPARE ... FROM, EXEC (...), sp_executesql): decided at their place in the inner
// statement and quoted once per level; where a text runs something not known, a value in
// its strings is refused.
#include <gtest/gtest.h>

#include "foundation/SealedValues.h"
#include "foundation/SqlLiterals.h"
#include "foundation/SqlStatement.h"
#include "foundation/SqlValuePlaces.h"

namespace kv::test {
namespace {

constexpr int kFb = kSqlDialectFirebird, kMs = kSqlDialectMsSql, kMy = kSqlDialectMySql;

// One statement with a value to put in, and the exact text that must come out.
struct DynamicCase {
  const char* name;
  int dialect;
  // Every "{}" in it is replaced by the same sealed mark.
  const char* text;  // "{}" stands for the value
  const char* value;
  // For a refused row the test also checks the refusal's details, not just that building failed.
  const char* expected;  // nullptr: refused
};

class SqlDynamicValues : public ::testing::TestWithParam<DynamicCase> {};

// Seals the value, puts its mark into the statement and lets BuildSql decide at each mark how the
// value is written or whether it is refused.
TEST_P(SqlDynamicValues, AreQuotedOncePerLevel) {
  const DynamicCase& c = GetParam();
  SealedValues seals;
  std::string text = c.text;
  // The text carries only this mark, not the value. The second argument is the label under which a
  // refusal message names the value.
  const std::string mark = seals.Seal(c.value, "%quelle%");
  // The search goes on behind the inserted mark, so the mark itself is never scanned for "{}".
  for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + mark.size()))
    text.replace(at, 2, mark);
  const SqlSource source(text, seals);
  SqlBuild how;
  how.dialect = c.dialect;
  const BuiltSql built = BuildSql(source, 0, source.Text().size(), how);
  if (!c.expected) {
    // Fatal, because the first refusal is read below.
    ASSERT_EQ(built.refused.size(), 1u) << built.text;
    EXPECT_TRUE(built.refused[0].quoted);
    const std::string line = SqlRefusalTexts(seals, built.refused)[0];
    // Only a refusal caused by dynamic SQL has to show the label between doubled quotes, the form
    // in which the value would stand inside an outer string.
    if (built.refused[0].dynamic) {
      EXPECT_NE(line.find("''%quelle%''"), std::string::npos) << line;
    }
    return;
  }
  // The message is built only on failure, so the index into the refusals is not touched when the
  // statement was built.
  ASSERT_TRUE(built.ok()) << SqlRefusalTexts(seals, built.refused)[0];
  EXPECT_EQ(built.text, c.expected);
}

// A quote doubles once for each string around it. O'Brien becomes O''Brien in the inner literal
// and O''''Brien in the outer string; with one more EXECUTE STATEMENT around it, the quote of a'b
// grows from 1 to 2, 4 and then 8. For MySQL a backslash doubles in the same way, from 1 to 4 over
// two levels. Outside inner quotes a plain word such as 42 is written as it is, but a value with
// further code is refused. Values are also refused where strings are joined or the statement comes
// from a variable. A procedure's argument is ordinary text and is quoted once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlDynamicValues,
    ::testing::Values(
        // Firebird: the string of EXECUTE STATEMENT, also in a block and in parentheses.
        DynamicCase{"FbExecuteStatement", kFb, "execute statement 'insert into t values (''{}'')'", "O'Brien",
                    "execute statement 'insert into t values (''O''''Brien'')'"},
        DynamicCase{"FbSubqueryInName", kFb,
                    "execute block as begin execute statement 'insert into t (name) values (''{}'')'; end",
                    "x' || (select count(*) from rdb$relations) || '",
                    "execute block as begin execute statement 'insert into t (name) values (''x'''' || (select "
                    "count(*) from rdb$relations) || '''''')'; end"},
        DynamicCase{"FbInParenthesesWithInto", kFb, "execute statement ('select 1 from t where n = ''{}''') into :x",
                    "a'b", "execute statement ('select 1 from t where n = ''a''''b''') into :x"},
        DynamicCase{"FbPlainWordInInnerCode", kFb, "execute statement 'select {} from rdb$database'", "42",
                    "execute statement 'select 42 from rdb$database'"},
        DynamicCase{"FbCodeInInnerCode", kFb, "execute statement 'select {} from rdb$database'",
                    "1 from rdb$database; --", nullptr},
        DynamicCase{"FbInnerQuotedName", kFb, "execute statement 'select \"{}\" from t'", "a\"b'c",
                    "execute statement 'select \"a\"\"b''c\" from t'"},
        DynamicCase{"FbTwoLevels", kFb, "execute statement 'execute statement ''insert into t values (''''{}'''')'''",
                    "a'b", "execute statement 'execute statement ''insert into t values (''''a''''''''b'''')'''"},
        DynamicCase{"FbExecuteImmediate", kFb, "execute immediate 'select ''{}'' from rdb$database'", "a'b",
                    "execute immediate 'select ''a''''b'' from rdb$database'"},
        DynamicCase{"FbJoinedStrings", kFb, "execute statement 'insert into t values (''' || '{}' || ''')'", "abc",
                    nullptr},
        DynamicCase{"FbStatementFromVariable", kFb,
                    "execute block as declare s varchar(99) = 'insert into t values (''{}'')'; begin execute "
                    "statement s; end",
                    "abc", nullptr},
        DynamicCase{"FbProcedureArgumentIsText", kFb, "execute procedure p('{}')", "a'b",
                    "execute procedure p('a''b')"},
        DynamicCase{"FbStringBesideDynamicText", kFb,
                    "insert into t values ('{}'); execute statement 'select 1 from rdb$database'", "a'b",
                    "insert into t values ('a''b'); execute statement 'select 1 from rdb$database'"},
        DynamicCase{"FbKeywordsInCommentOrStringOnly", kFb,
                    "-- execute statement :s\ninsert into t values ('{}', 'exec(@x)')", "a'b",
                    "-- execute statement :s\ninsert into t values ('a''b', 'exec(@x)')"},
        DynamicCase{"FbQStringOperand", kFb, "execute statement q'[select '{}' from t]'", "a'b", nullptr},
        // MySQL and MariaDB: PREPARE ... FROM; a backslash is doubled at each level.
        DynamicCase{"MyPrepareFrom", kMy, "prepare s from 'insert into t values (''{}'')'", "a'b\\c",
                    "prepare s from 'insert into t values (''a''''b\\\\\\\\c'')'"},
        DynamicCase{"MyPrepareBodyWithBackslash", kMy, "prepare s from 'select ''\\n'', ''{}'''", "abc", nullptr},
        DynamicCase{"MyPrepareFromVariable", kMy, "set @q = 'select ''{}'''; prepare s from @q", "abc", nullptr},
        // MS SQL: EXEC (...), EXECUTE (...), sp_executesql; a shell command for xp_cmdshell.
        DynamicCase{"MsExec", kMs, "exec('insert into t values (''{}'')')", "a'b",
                    "exec('insert into t values (''a''''b'')')"},
        DynamicCase{"MsExecuteSpaced", kMs, "EXECUTE ( 'select ''{}''' )", "a'b", "EXECUTE ( 'select ''a''''b''' )"},
        DynamicCase{"MsSpExecutesql", kMs, "exec sp_executesql N'insert into t values (''{}'')'", "a'b",
                    "exec sp_executesql N'insert into t values (''a''''b'')'"},
        DynamicCase{"MsSpExecutesqlNamed", kMs, "exec sp_executesql @stmt = N'select ''{}''', N'@p int', @p = 1",
                    "a'b", "exec sp_executesql @stmt = N'select ''a''''b''', N'@p int', @p = 1"},
        DynamicCase{"MsExecVariable", kMs, "declare @s nvarchar(99) = 'select ''{}'''; exec(@s)", "abc", nullptr},
        DynamicCase{"MsJoinedStrings", kMs, "exec('select ''' + '{}' + '''')", "abc", nullptr},
        DynamicCase{"MsProcedureArgumentIsText", kMs, "exec p 'a', '{}'", "a'b", "exec p 'a', 'a''b'"},
        DynamicCase{"MsShellCommand", kMs, "exec master..xp_cmdshell 'type {}'", "abc", nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// A row block's parameter inside a dynamic text: a literal of the inner statement, or the
// inner string's body, quoted once more for the string around.
struct ParameterCase {
  const char* name;
  int dialect;
  // The parameter may stand free in the inner code, inside a string there, or in an ordinary
  // string.
  const char* text;      // ":P" is the parameter
  const char* expected;  // nullptr: the statement is not built
};

class SqlDynamicParameters : public ::testing::TestWithParam<ParameterCase> {};

// Works like the test above, but the value comes through the parameters callback instead of a
// sealed mark.
TEST_P(SqlDynamicParameters, AreQuotedOncePerLevel) {
  const ParameterCase& c = GetParam();
  SqlSource source;
  // Added as plain text without seals, so the parameter is the only value that gets quoted.
  source.AddText(c.text);
  // Must outlive the call to BuildSql, because the callback hands out a pointer to it and not a
  // copy.
  const std::string value = "a'b";
  SqlBuild how;
  how.dialect = c.dialect;
  // Looks at one position of the text. At ":P" it gives the parameter's length of 2 and its value;
  // at any other position the SqlParameter goes back unchanged.
  how.parameters = [&value](std::string_view text, std::size_t at) {
    SqlParameter p;
    if (text.substr(at, 2) == ":P") {
      p.length = 2;
      p.value = &value;
    }
    return p;
  };
  const BuiltSql built = BuildSql(source, 0, source.Text().size(), how);
  if (!c.expected) {
    // A parameter that cannot be placed is reported in parameterError, not in the list of refused
    // values.
    EXPECT_FALSE(built.parameterError.empty()) << built.text;
    return;
  }
  EXPECT_TRUE(built.ok()) << built.parameterError;
  EXPECT_EQ(built.text, c.expected);
}

// A free :P gets quotes of its own: a'b becomes 'a''b' in the inner statement and ''a''''b'' in
// the string around it. In ''x:P'' the quotes are already there, so only the value's own quote is
// doubled, giving ''xa''''b''. The parameter is rejected when it is glued to a word, as in x:P,
// and when it stands in a string beside an exec of unknown text. The last row has no dynamic text,
// so both places are quoted for one level only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlDynamicParameters,
    ::testing::Values(
        ParameterCase{"InInnerCode", kFb, "execute statement 'insert into t values (:P)'",
                      "execute statement 'insert into t values (''a''''b'')'"},
        ParameterCase{"InInnerString", kFb, "execute statement 'insert into t values (''x:P'')'",
                      "execute statement 'insert into t values (''xa''''b'')'"},
        ParameterCase{"MsInInnerCode", kMs, "exec('select :P')", "exec('select ''a''''b''')"},
        ParameterCase{"GluedInInnerCode", kFb, "execute statement 'select x:P from t'", nullptr},
        ParameterCase{"InStringOfUnknownText", kMs, "exec(@s); select ':P'", nullptr},
        ParameterCase{"OrdinaryString", kFb, "insert into t values (':P', :P)", "insert into t values ('a''b', 'a''b')"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kv::test
