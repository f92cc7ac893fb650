/*
 * Checks how a command line is split into words and how a text is quoted for the shell, with a
 * table of exact word lists and a few single cases.
 */
#include "foundation/shell/ShellWords.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

struct WordsRow {
  const char* name;
  const char* text;
  std::vector<std::string> words;
};

class Words : public ::testing::TestWithParam<WordsRow> {};

TEST_P(Words, SplitLikeAShell) {
  Result<std::vector<std::string>> w = SplitShellWords(GetParam().text);
  // Fatal, since a failed result has no words to compare.
  ASSERT_TRUE(w.ok()) << w.status().text;
  EXPECT_EQ(*w, GetParam().words);
}

// A backslash escapes a blank or a double quote but stays in C:\Daten\x and inside single quotes.
// Empty quotes give an empty word, blanks alone give none.
INSTANTIATE_TEST_SUITE_P(
    Rows, Words,
    ::testing::Values(WordsRow{"Blanks", "  a  b\tc ", {"a", "b", "c"}},
                      WordsRow{"DoubleQuotesKeepBlanks", "\"a b\" c", {"a b", "c"}},
                      WordsRow{"SingleQuotesLiteral", "'a \"b\" \\' c", {"a \"b\" \\", "c"}},
                      WordsRow{"QuotesJoinNeighbours", "x\"a b\"y", {"xa by"}},
                      WordsRow{"EscapedQuoteInDouble", "\"a\\\"b\"", {"a\"b"}},
                      WordsRow{"WindowsPathStays", "C:\\Daten\\x", {"C:\\Daten\\x"}},
                      WordsRow{"EscapedBlank", "a\\ b", {"a b"}}, WordsRow{"EmptyQuotes", "\"\" ''", {"", ""}},
                      WordsRow{"Nothing", "   ", {}}),
    [](const ::testing::TestParamInfo<WordsRow>& i) { return i.param.name; });

TEST(ShellWords, UnterminatedQuoteIsAnError) {
  EXPECT_FALSE(SplitShellWords("a \"b").ok());
  EXPECT_FALSE(SplitShellWords("'b").ok());
}

TEST(ShellWords, QuoteForTheShell) {
  EXPECT_EQ(ShellQuote(""), "''");
  // The single quote closes the string, follows as \' and opens a new one; $(x) stays literal.
  EXPECT_EQ(ShellQuote("a'b $(x)"), "'a'\\''b $(x)'");
  EXPECT_TRUE(IsShellProgram("/bin/sh"));
  EXPECT_TRUE(IsShellProgram("bash"));
  // A name that merely starts with "sh" does not count.
  EXPECT_FALSE(IsShellProgram("/usr/bin/shasum"));
}

}  // namespace
}  // namespace kv::test
