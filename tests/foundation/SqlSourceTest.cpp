// The comments of a job's SQL text are those of the user's own text: a value never opens
// or closes one, a value in a comment goes with it, and every other value stays where it
// stood when the comments are taken out after the expansion.
#include "foundation/sql/SqlSource.h"

#include <gtest/gtest.h>

#include "support/ValueText.h"

namespace kv {
namespace {

// The source's text with each value as [its text]: where the values stand.
std::string Shown(const SqlSource& source) {
  std::string out;
  for (std::size_t i = 0; i < source.Text().size(); ++i) {
    const std::size_t value = source.ValueAt(i);
    out += value == SqlSource::npos ? std::string(1, source.Text()[i]) : "[" + source.Value(value).text + "]";
  }
  return out;
}

TEST(SqlSource, CommentsOutAfterTheExpansionKeepTheValuesInPlace) {
  const struct {
    const char* name;
    const char* text;  // "{}" stands for the value
    const char* value;
    const char* shown;
  } cases[] = {
      {"ValueHoldsCommentMarks", "select {} from t", "-- x /* y", "select [-- x /* y] from t"},
      {"ValueInABlockComment", "select 1 /* {} */ from t", "v", "select 1  from t"},
      {"ValueAfterALineComment", "select {} -- {}\nfrom t", "v", "select [v]\r\nfrom t"},
      {"ValueOnACommentLineOnly", "-- {}\nselect {}", "v", "select [v]"},
      {"UsersOwnStandInIsText", "select '~', {} -- c\nfrom t", "v", "select '~', [v]\r\nfrom t"},
      {"ValueAtTheEdgesOfTheTrim", "  {} /* c */ {}  ", "v", "[v]  [v]"},
      {"ValueInAStringBesideADash", "select '{}--', {}", "v", "select '[v]--', [v]"},
  };
  for (const auto& c : cases) {
    const SqlSource source(test::WithValue(c.text, "{}", MakeValue(c.value, "%quelle%")));
    EXPECT_EQ(Shown(source.WithoutComments()), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace kv
