/*
 * Checks the SQL highlighter's scanner and the word tables behind it, dialect by dialect. The
 * scanner takes one line at a time and hands out tokens, each with a kind and its text; what is
 * still open at the end of a line, such as a comment or a string, is carried to the next as its
 * range. Word kinds come from a table that belongs to the chosen dialect, so each test sets the
 * dialect before it scans or looks up. Table names can be added on top of that table, but don't
 * displace its words.
 */
#include "foundation/sql/SqlSyntax.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using K = SqlTokenKind;
using Tokens = std::vector<std::pair<K, std::string>>;

// The tokens of some lines (spaces left out), the range carried from line to line.
Tokens Scan(TSynSQLSyn& syn, const std::vector<std::string>& lines) {
  Tokens out;
  // Starts with nothing open. This is done once and not per line, since a reset inside the loop
  // would lose a string or comment that runs on to the next line.
  syn.ResetRange();
  int n = 0;
  for (const std::string& line : lines) {
    // SetLine already stands on the first token, so the body reads a token before Next moves on.
    // An empty line is at its end at once and adds nothing.
    for (syn.SetLine(line, n++); !syn.GetEol(); syn.Next())
      if (syn.GetTokenKind() != K::Space) out.emplace_back(syn.GetTokenKind(), syn.GetToken());
  }
  return out;
}

// The input is a list of lines because several cases need a string or comment left open at a
// line's end.
struct ScanCase {
  const char* name;
  TSQLDialect dialect;
  std::vector<std::string> lines;
  Tokens tokens;
};
// Prints the case's name in failure reports in place of the bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class SqlScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SqlScanTest, SplitsIntoTokens) {
  // A new scanner for each case keeps an open range or the words of another dialect from reaching
  // the next one.
  const ScanCase& c = GetParam();
  TSynSQLSyn syn;
  syn.SetSQLDialect(c.dialect);
  // Kind and text are compared as pairs and in order, so a token cut at the wrong place fails even
  // if its kind is right.
  EXPECT_EQ(Scan(syn, c.lines), c.tokens);
}

const auto fb = TSQLDialect::sqlFirebird2;

// The same characters are read differently by dialect: ":name" is a symbol and a name in Firebird
// but one variable in Oracle, and square brackets delimit a name only for SQL Server. A string
// left open gives one token per line; if the next line begins with the closing quote, that quote
// is a token of its own. In "1..2" the number stops before the two points, whereas "1.5" is one
// number. The two bytes of an umlaut stay together as one unknown token.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlScanTest,
    ::testing::Values(
        ScanCase{"select_with_x_euro",
                 fb,
                 {"select x_euro(betrag) from buchung"},
                 {{K::Key, "select"}, {K::Function, "x_euro"}, {K::Symbol, "("}, {K::Identifier, "betrag"},
                  {K::Symbol, ")"}, {K::Key, "from"}, {K::Identifier, "buchung"}}},
        ScanCase{"kvnblock_tag", fb, {"<kvnblock>"}, {{K::Symbol, "<"}, {K::Key, "kvnblock"}, {K::Symbol, ">"}}},
        ScanCase{"colon_in_firebird", fb, {":name"}, {{K::Symbol, ":"}, {K::Identifier, "name"}}},
        ScanCase{"colon_in_oracle", TSQLDialect::sqlOracle, {":name"}, {{K::Variable, ":name"}}},
        ScanCase{"string_over_two_lines",
                 fb,
                 {"x = 'ab", "cd' from"},
                 {{K::Identifier, "x"}, {K::Symbol, "="}, {K::String, "'ab"}, {K::String, "cd'"}, {K::Key, "from"}}},
        ScanCase{"quote_first_on_continued_line", fb, {"'ab", "' x"}, {{K::String, "'ab"}, {K::String, "'"}, {K::Identifier, "x"}}},
        ScanCase{"dashes_inside_string", fb, {"'a -- b' c"}, {{K::String, "'a -- b'"}, {K::Identifier, "c"}}},
        ScanCase{"line_comment", fb, {"a -- select"}, {{K::Identifier, "a"}, {K::Comment, "-- select"}}},
        ScanCase{"block_comment_over_lines",
                 fb,
                 {"a /* one", "two */ b"},
                 {{K::Identifier, "a"}, {K::Comment, "/* one"}, {K::Comment, "two */"}, {K::Identifier, "b"}}},
        ScanCase{"mysql_conditional_comment",
                 TSQLDialect::sqlMySQL,
                 {"/*! x */ y"},
                 {{K::ConditionalComment, "/*! x */"}, {K::Identifier, "y"}}},
        ScanCase{"mysql_hash_comment", TSQLDialect::sqlMySQL, {"# note"}, {{K::Comment, "# note"}}},
        ScanCase{"hash_elsewhere", fb, {"#a"}, {{K::Unknown, "#"}, {K::Identifier, "a"}}},
        ScanCase{"mysql_escaped_quote", TSQLDialect::sqlMySQL, {"'a\\'b' c"}, {{K::String, "'a\\'b'"}, {K::Identifier, "c"}}},
        ScanCase{"number_and_range", fb, {"1.5 1..2"}, {{K::Number, "1.5"}, {K::Number, "1"}, {K::Symbol, "."}, {K::Symbol, "."}, {K::Number, "2"}}},
        ScanCase{"delimited_identifier", fb, {"\"a\"\"b\" x"}, {{K::DelimitedIdentifier, "\"a\"\"b\""}, {K::Identifier, "x"}}},
        ScanCase{"brackets_in_mssql", TSQLDialect::sqlMSSQL7, {"[Kunden Nr]"}, {{K::DelimitedIdentifier, "[Kunden Nr]"}}},
        ScanCase{"brackets_elsewhere", fb, {"[a]"}, {{K::Symbol, "["}, {K::Identifier, "a"}, {K::Symbol, "]"}}},
        ScanCase{"mssql_at_variable", TSQLDialect::sqlMSSQL2K, {"@@ERROR @x"}, {{K::Function, "@@ERROR"}, {K::Identifier, "@x"}}},
        ScanCase{"at_variable_in_firebird", fb, {"@x"}, {{K::Variable, "@x"}}},
        // "<>" is two symbols: "<" takes only "=" or "<".
        ScanCase{"two_character_symbols",
                 fb,
                 {"<= <<= >= <> != || += &&"},
                 {{K::Symbol, "<="}, {K::Symbol, "<<="}, {K::Symbol, ">="}, {K::Symbol, "<"}, {K::Symbol, ">"}, {K::Symbol, "!="},
                  {K::Symbol, "||"}, {K::Symbol, "+="}, {K::Symbol, "&&"}}},
        ScanCase{"oracle_rem_comment", TSQLDialect::sqlOracle, {"REM select this"}, {{K::Comment, "REM select this"}}},
        ScanCase{"umlaut_is_one_token", fb, {"\xC3\xA4x"}, {{K::Unknown, "\xC3\xA4"}, {K::Identifier, "x"}}}));

TEST(SqlSyntaxTest, EveryDialectBuildsItsTable) {
  // A word twice in one dialect's lists would raise; each dialect knows a common word.
  for (TSQLDialect d : {TSQLDialect::sqlStandard, TSQLDialect::sqlInterbase6, TSQLDialect::sqlFirebird2,
                        TSQLDialect::sqlMSSQL7, TSQLDialect::sqlMySQL, TSQLDialect::sqlOracle, TSQLDialect::sqlSybase,
                        TSQLDialect::sqlIngres, TSQLDialect::sqlMSSQL2K}) {
    // Built anew per dialect, so each table is set up from the scanner's initial state and not
    // from the dialect tested before.
    TSynSQLSyn syn;
    ASSERT_NO_THROW(syn.SetSQLDialect(d)) << static_cast<int>(d);
    // The number in the message is the enum value, which tells which dialect failed.
    EXPECT_TRUE(syn.IsKeyword("select")) << static_cast<int>(d);
    // The sample is wrapped in a std::string so that its text is compared with the empty string.
    EXPECT_NE(std::string(SqlDialectSample(d)), "");
  }
}

// Every dialect's lists have the sizes the keyword table is laid out for, with the words
// of the dialect's own keyword tables.
TEST(SqlSyntaxTest, EveryDialectHasItsFullWordLists) {
  // The sizes stand in the order in which the dialect hands out its lists, for vectors compare
  // element by element. Firebird, for instance, starts with data types and MySQL with keys;
  // reordering the lists breaks this test even if no word changes.
  const struct {
    const char* name;
    TSQLDialect dialect;
    std::vector<std::pair<K, int>> sizes;
  } cases[] = {
      {"standard", TSQLDialect::sqlStandard, {{K::Key, 306}}},
      {"interbase6", TSQLDialect::sqlInterbase6, {{K::DataType, 13}, {K::Function, 8}, {K::Key, 251}}},
      {"firebird", fb, {{K::DataType, 14}, {K::Function, 72}, {K::Key, 274}}},
      {"mssql7", TSQLDialect::sqlMSSQL7, {{K::Key, 197}, {K::DataType, 24}, {K::Function, 139}}},
      {"mysql", TSQLDialect::sqlMySQL, {{K::Key, 181}, {K::DataType, 29}, {K::Function, 149}}},
      {"mssql2000", TSQLDialect::sqlMSSQL2K, {{K::Key, 171}, {K::DataType, 30}, {K::Function, 168}}},
      {"oracle",
       TSQLDialect::sqlOracle,
       {{K::Key, 617}, {K::DataType, 46}, {K::Exception, 20}, {K::Function, 371}, {K::Comment, 4},
        {K::DefaultPackage, 181}, {K::PLSQL, 163}, {K::SQLPlus, 184}}},
      {"sybase", TSQLDialect::sqlSybase, {{K::Key, 373}}},
      {"ingres", TSQLDialect::sqlIngres, {{K::DataType, 23}, {K::Key, 315}, {K::Function, 102}}},
  };
  for (const auto& c : cases) {
    // Adds the dialect's name to a failure in this pass of the loop, since the sizes alone
    // wouldn't tell which one it was.
    SCOPED_TRACE(c.name);
    std::vector<std::pair<K, int>> sizes;
    for (const SqlWordList& list : SqlDialectWordLists(c.dialect)) {
      // The words of a list are one text parted by white space. Reading with >> skips runs of
      // blanks and line breaks, so the layout of the list doesn't affect the count, while a word
      // listed twice counts twice.
      std::istringstream words(list.words);
      int n = 0;
      for (std::string w; words >> w;) ++n;
      sizes.emplace_back(list.kind, n);
    }
    // Compared as a whole, so a list too many or too few is noticed as well as a wrong count.
    EXPECT_EQ(sizes, c.sizes);
  }
}

TEST(SqlSyntaxTest, WordsOfTheDialects) {
  // Words that tell neighbouring dialects apart: BIGINT is a data type for sqlMSSQL2K but a plain
  // identifier for sqlMSSQL7, and SERIALIZABLE is a key only in the latter of these two. Upper and
  // lower case are mixed because the lookup ignores case. A word that the dialect doesn't know
  // comes back as Identifier.
  const struct {
    TSQLDialect dialect;
    const char* word;
    K kind;
  } cases[] = {
      {TSQLDialect::sqlStandard, "lateral", K::Key},        {TSQLDialect::sqlStandard, "RECURSIVE", K::Key},
      {TSQLDialect::sqlStandard, "ROLLUP", K::Key},         {TSQLDialect::sqlStandard, "constructor", K::Identifier},
      {TSQLDialect::sqlMSSQL7, "SERIALIZABLE", K::Key},     {TSQLDialect::sqlMSSQL7, "sysname", K::DataType},
      {TSQLDialect::sqlMSSQL7, "bigint", K::Identifier},    {TSQLDialect::sqlMSSQL7, "IS_MEMBER", K::Function},
      {TSQLDialect::sqlMSSQL2K, "SERIALIZABLE", K::Identifier}, {TSQLDialect::sqlMSSQL2K, "BIGINT", K::DataType},
      {TSQLDialect::sqlMSSQL2K, "scope_identity", K::Function}, {TSQLDialect::sqlMSSQL2K, "@@ROWCOUNT", K::Function},
      {TSQLDialect::sqlMySQL, "ELSEIF", K::Key},            {TSQLDialect::sqlMySQL, "binary", K::Key},
      {TSQLDialect::sqlMySQL, "MEDIUMINT", K::DataType},    {TSQLDialect::sqlMySQL, "uuid", K::Function},
      {TSQLDialect::sqlInterbase6, "WEEKDAY", K::Key},      {TSQLDialect::sqlInterbase6, "returning", K::Identifier},
      {TSQLDialect::sqlSybase, "holdlock", K::Key},         {TSQLDialect::sqlSybase, "SYB_IDENTITY", K::Key},
      {TSQLDialect::sqlSybase, "openquery", K::Identifier},  {TSQLDialect::sqlIngres, "ENDLOOP", K::Key},
      {TSQLDialect::sqlIngres, "count", K::Function},       {TSQLDialect::sqlIngres, "_date", K::Function},
      {TSQLDialect::sqlIngres, "INTEGER4", K::DataType},
      {TSQLDialect::sqlOracle, "connect", K::Key},          {TSQLDialect::sqlOracle, "NVL2", K::Function},
      {TSQLDialect::sqlOracle, "dbms_output", K::DefaultPackage}, {TSQLDialect::sqlOracle, "PIPELINED", K::PLSQL},
      {TSQLDialect::sqlOracle, "serveroutput", K::SQLPlus}, {TSQLDialect::sqlOracle, "BINARY_DOUBLE", K::DataType},
      {TSQLDialect::sqlOracle, "ZERO_DIVIDE", K::Exception},
  };
  for (const auto& c : cases) {
    TSynSQLSyn syn;
    syn.SetSQLDialect(c.dialect);
    EXPECT_EQ(syn.LookupWord(c.word), c.kind) << c.word << " in " << static_cast<int>(c.dialect);
  }
}

TEST(SqlSyntaxTest, TableNameThatIsAReservedWordStaysReserved) {
  TSynSQLSyn syn;
  syn.SetSQLDialect(fb);
  // One name collides with a reserved word and one doesn't. The dialect's own word wins, so SELECT
  // stays a key and a table of that name can't change how statements are coloured.
  syn.SetTableNames({"select", "KUNDEN"});
  EXPECT_EQ(syn.LookupWord("SELECT"), K::Key);
  EXPECT_EQ(syn.LookupWord("kunden"), K::TableName);
  // A table name is found by the lookup but doesn't count as a keyword.
  EXPECT_FALSE(syn.IsKeyword("kunden"));
  // A new list replaces the old one.
  syn.SetTableNames({"ARTIKEL"});
  // With the old list gone, the word falls back to a plain identifier.
  EXPECT_EQ(syn.LookupWord("kunden"), K::Identifier);
  EXPECT_EQ(syn.LookupWord("artikel"), K::TableName);
}

TEST(SqlSyntaxTest, DigitsHashAndDollarCompareEqualInTheLookup) {
  TSynSQLSyn syn;
  syn.SetSQLDialect(fb);
  // LOG10 is a function; LOG99 and LOG#$ have the same length and hash.
  EXPECT_EQ(syn.LookupWord("LOG10"), K::Function);
  // At the last two places the digits 9 and 9 stand against 1 and 0 and still match, because the
  // comparison treats digits, the hash sign and the dollar sign as one character. Letters get no
  // such treatment, so LOGAB below isn't found.
  EXPECT_EQ(syn.LookupWord("log99"), K::Function);
  EXPECT_EQ(syn.LookupWord("LOG#$"), K::Function);
  EXPECT_EQ(syn.LookupWord("LOGAB"), K::Identifier);
}

TEST(SqlSyntaxTest, DialectChangeRebuildsTheWords) {
  TSynSQLSyn syn;
  // A new scanner starts with the standard dialect, which doesn't know x_euro. The same word
  // becomes a function once the Firebird table replaces the standard one.
  EXPECT_EQ(syn.SQLDialect(), TSQLDialect::sqlStandard);
  EXPECT_EQ(syn.LookupWord("x_euro"), K::Identifier);
  syn.SetSQLDialect(fb);
  EXPECT_EQ(syn.LookupWord("x_euro"), K::Function);
  EXPECT_EQ(syn.LookupWord("varchar"), K::DataType);
  TSynSQLSyn other;
  // Assign carries the dialect over to a scanner that was never set up itself.
  other.Assign(syn);
  EXPECT_EQ(other.SQLDialect(), fb);
}

TEST(SqlSyntaxTest, RangeStaysOpenUntilTheCommentEnds) {
  TSynSQLSyn syn;
  syn.SetSQLDialect(fb);
  // The comment is opened but not closed here; the range shows it only after the line has been
  // read to its end, hence the loop before each check of it.
  syn.SetLine("a /* open", 0);
  while (!syn.GetEol()) syn.Next();
  // The range is 1 while a block comment is open and 0 when nothing is. It's the only thing that
  // links one line to the next.
  EXPECT_EQ(syn.GetRange(), 1);
  syn.SetLine("still", 1);
  // The line has no comment mark of its own: its first token is a comment purely because of the
  // range left by the line before.
  EXPECT_EQ(syn.GetTokenKind(), K::Comment);
  while (!syn.GetEol()) syn.Next();
  EXPECT_EQ(syn.GetRange(), 1);
  syn.SetLine("*/ x", 2);
  // The comment's last token ends right behind the closing mark, so the x after it is ordinary
  // text again and the range returns to 0.
  EXPECT_EQ(syn.GetToken(), "*/");
  while (!syn.GetEol()) syn.Next();
  EXPECT_EQ(syn.GetRange(), 0);
}

}  // namespace
}  // namespace kv
