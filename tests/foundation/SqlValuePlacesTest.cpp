// Placeholder values in SQL text: by where they stand they go in as the body of a string
// literal, as a quoted name, as they are (program constants, plain numbers and names),
// or they are refused.
#include <gtest/gtest.h>

#include "foundation/sql/SqlLiterals.h"
#include "foundation/sql/SqlStatement.h"
#include "foundation/sql/SqlValuePlaces.h"
#include "support/ValueText.h"

namespace kv {
namespace {

// The statement built from an expansion's text with its values.
BuiltSql Place(const SqlSource& source, int dialect) {
  // The dialect is the only setting the cases change; the other build settings keep their
  // defaults.
  SqlBuild how;
  how.dialect = dialect;
  // The range runs from 0 to the text's size, so the whole expansion is built as one statement.
  return BuildSql(source, 0, source.Text().size(), how);
}

// The value's source matters as well as its place: the program's own dates and times may stand
// outside quotes.
struct PlaceCase {
  const char* name;
  int dialect;
  const char* text;  // "{}" stands for the value
  const char* value;
  ValueSource source;
  const char* expected;  // nullptr: refused
};

class SqlPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SqlPlaces, PutTheValueByWhereItStands) {
  const PlaceCase& c = GetParam();
  // Each "{}" in the text is replaced, so one value can stand at several places. In q'{{}}' the
  // inner pair is the placeholder, and the outer braces stay as the delimiters of the q-string.
  const SqlSource source(test::WithValue(c.text, "{}", MakeValue(c.value, "%quelle%", c.source)));
  const BuiltSql placed = Place(source, c.dialect);
  if (!c.expected) {
    // Checked with ASSERT because the next line reads the first element, which mustn't happen on
    // an empty list.
    ASSERT_EQ(placed.refused.size(), 1u) << placed.text;
    EXPECT_EQ(placed.refused[0].index, 0u);
    const auto lines = SqlRefusalTexts(source, placed.refused);
    ASSERT_EQ(lines.size(), 1u);
    // The message has to name the placeholder the value came from, in quotes, so that the user can
    // find it in the job's text.
    EXPECT_NE(lines[0].find("%quelle%"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("'%quelle%'"), std::string::npos) << lines[0];
    // A refused case has no expected statement; going on would compare the text with a null
    // pointer.
    return;
  }
  // The streamed message is evaluated only when the check fails. That matters here, as with
  // nothing refused there would be no first text to read.
  EXPECT_TRUE(placed.ok()) << SqlRefusalTexts(source, placed.refused)[0];
  EXPECT_EQ(placed.text, c.expected);
}

constexpr int kFb = kSqlDialectFirebird, kMs = kSqlDialectMsSql, kMy = kSqlDialectMySql;
constexpr ValueSource kOut = ValueSource::Outside, kProg = ValueSource::Program;

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlPlaces,
    ::testing::Values(
        // The quote of a folder name closes nothing.
        PlaceCase{"FbQuoteInString", kFb, "values ('{}')", "s'); insert into t (name) values ('X", kOut,
                  "values ('s''); insert into t (name) values (''X')"},
        PlaceCase{"MsQuoteInString", kMs, "values ('{}')", "O'Brien", kOut, "values ('O''Brien')"},
        PlaceCase{"MyQuoteAndBackslashInString", kMy, "values ('{}')", "a\\'b\\", kOut, "values ('a\\\\''b\\\\')"},
        PlaceCase{"FbBackslashStaysOne", kFb, "values ('{}')", "C:\\temp\\", kOut, "values ('C:\\temp\\')"},
        PlaceCase{"UnicodeAndPercent", kMy, "values ('{} ok')", "ä ß 😀 100%", kOut, "values ('ä ß 😀 100% ok')"},
        // Outside quotes: plain words and the program's own values only.
        PlaceCase{"PlainNumberOutside", kFb, "values ({})", "42", kOut, "values (42)"},
        PlaceCase{"PlainNameOutside", kMy, "select * from {}", "db_1.t", kOut, "select * from db_1.t"},
        PlaceCase{"HostileOutside", kFb, "values ({})", "1); drop table t; --", kOut, nullptr},
        PlaceCase{"BlankOutside", kMs, "where a = {}", "a b", kOut, nullptr},
        PlaceCase{"ProgramDateOutside", kFb, "where d = '{}' or t = {}", "17.12.2026", kProg,
                  "where d = '17.12.2026' or t = 17.12.2026"},
        PlaceCase{"ProgramTimeOutside", kFb, "select {} from rdb$database", "12:00:00", kProg,
                  "select 12:00:00 from rdb$database"},
        // Quotes inside comments and names do not open strings.
        PlaceCase{"QuoteInLineComment", kFb, "-- it's\ninsert into t values ('{}')", "x'y", kOut,
                  "-- it's\ninsert into t values ('x''y')"},
        PlaceCase{"QuoteInBlockComment", kMs, "/* it's */ values ('{}')", "x'y", kOut, "/* it's */ values ('x''y')"},
        PlaceCase{"MsNestedComment", kMs, "/* a /* b */ ' */ values ({})", "x'y", kOut, nullptr},
        PlaceCase{"ValueInComment", kFb, "-- {}\nselect 1 from rdb$database", "a\nb", kOut, nullptr},
        PlaceCase{"FbQuotedName", kFb, "select \"{}\" from t", "a\"b", kOut, "select \"a\"\"b\" from t"},
        PlaceCase{"MyBacktickName", kMy, "select `{}` from t", "a`b", kOut, "select `a``b` from t"},
        PlaceCase{"MsBracketName", kMs, "select [{}] from t", "a]b", kOut, "select [a]]b] from t"},
        PlaceCase{"NameTakesNoLineBreak", kFb, "select \"{}\" from t", "a\nb", kOut, nullptr},
        // MySQL: "..." is a string or a name by the server's mode.
        PlaceCase{"MyDoubleQuotedInert", kMy, "values (\"{}\")", "O'Brien", kOut, "values (\"O'Brien\")"},
        PlaceCase{"MyDoubleQuotedQuote", kMy, "values (\"{}\")", "a\"b", kOut, nullptr},
        PlaceCase{"MyHashComment", kMy, "# '\nvalues ('{}')", "x'y", kOut, "# '\nvalues ('x''y')"},
        PlaceCase{"MyDashWithoutBlankIsNoComment", kMy, "select 1 --1 ,'{}'", "x'y", kOut,
                  "select 1 --1 ,'x''y'"},
        PlaceCase{"MyExecutedComment", kMy, "/*! select '{}' */", "x'y", kOut, "/*! select 'x''y' */"},
        // Where the text leaves its reading open, only inert values go in.
        PlaceCase{"MyEscapedQuoteBefore", kMy, "values ('a\\'', '{}')", "x'y", kOut, nullptr},
        PlaceCase{"MyRightAfterBackslash", kMy, "values ('a\\{}')", "'x", kOut, nullptr},
        PlaceCase{"MyPlainAfterEscapedQuote", kMy, "values ('a\\'', {})", "7", kOut, "values ('a\\'', 7)"},
        PlaceCase{"BareCrInComment", kFb, "-- a\rvalues ('{}')", "x'y", kOut, nullptr},
        PlaceCase{"FbQString", kFb, "values (q'{{}}')", "a}'b", kOut, nullptr},
        PlaceCase{"FbQStringPlain", kFb, "values (q'[{}]')", "abc", kOut, "values (q'[abc]')"},
        PlaceCase{"EveryOccurrencePlaced", kFb, "values ('{}', '{}')", "a'b", kOut, "values ('a''b', 'a''b')"}),
    [](const auto& p) { return std::string(p.param.name); });

// A plain value that makes the next string a q-string: the value there is refused.
TEST(SqlPlacesCheck, AValueThatTurnsTheNextStringIntoAQStringIsRefused) {
  // The text reads select q'{ and so on. The q is a plain word by itself, yet together with the
  // apostrophe after it, it opens a q-string. The second value holds the closing pair }' and would
  // end that string early.
  ExpandedText text("select ");
  text.AddValue("q", "%a%");
  text.AddText("'{");
  text.AddValue("x}' or 1=1 --", "%b%");
  text.AddText("}' from rdb$database");
  const BuiltSql placed = Place(SqlSource(text), kFb);
  ASSERT_EQ(placed.refused.size(), 1u) << placed.text;
  // Values are numbered from 0 in the order they were added, so 1 is the second; the q itself is
  // accepted.
  EXPECT_EQ(placed.refused[0].index, 1u);
}

TEST(SqlPlacesCheck, SqlStringBodyOfEachDialect) {
  // The apostrophe is doubled for each of the three dialects, the backslash for MySQL only.
  // SqlStringBody returns the text without the outer quotes, which SqlQuoted adds.
  EXPECT_EQ(SqlStringBody("a'b\\c", kFb), "a''b\\c");
  EXPECT_EQ(SqlStringBody("a'b\\c", kMs), "a''b\\c");
  EXPECT_EQ(SqlStringBody("a'b\\c", kMy), "a''b\\\\c");
  // With a single backslash MySQL would read the closing apostrophe as part of the text and the
  // string would stay open.
  EXPECT_EQ(SqlQuoted("x\\", kMy), "'x\\\\'");
  EXPECT_EQ(SqlQuoted("x\\", kFb), "'x\\'");
  EXPECT_EQ(SqlQuoted(" NULL ", kMy), "null");
  EXPECT_EQ(SqlQuoteForDialect("O'Neil\\", kMy), "'O''Neil\\\\'");
}

TEST(SqlPlacesCheck, AMySqlNulByteIsEscaped) {
  // The length 3 keeps the zero byte in the value, as a plain char pointer would end there.
  const BuiltSql placed = Place(SqlSource(test::WithValue("values ('@')", "@", MakeValue(std::string("a\0b", 3), "%quelle%"))), kMy);
  EXPECT_TRUE(placed.ok());
  EXPECT_EQ(placed.text, "values ('a\\0b')");
}

TEST(SqlPlacesCheck, PlainWords) {
  EXPECT_TRUE(IsPlainSqlWord("db_1.T"));
  // An empty value counts as plain, since it adds nothing to the statement. A hyphen, a trailing
  // blank or a letter outside ASCII is enough to make a word not plain.
  EXPECT_TRUE(IsPlainSqlWord(""));
  EXPECT_FALSE(IsPlainSqlWord("a-b"));
  EXPECT_FALSE(IsPlainSqlWord("ä"));
  EXPECT_FALSE(IsPlainSqlWord("1 "));
}

}  // namespace
}  // namespace kv
