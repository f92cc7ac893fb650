/*
 * Checks a text made of pieces that are either the job's own text or inserted values. Searching
 * and replacing must see only the own text, so characters inside a value never match. A value
 * stays one unit that counts as one in sizes and limits, until OpenValue turns it into own text.
 * The helpers build a sample and print the pieces, with values in brackets.
 */
#include "foundation/ExpandedText.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {
namespace {

// The pieces as one line: a value as [its text].
std::string Shown(const ExpandedText& t) {
  std::string out;
  // The brackets make a value differ from own text with the same characters, which a plain
  // comparison of the opened text would not show.
  for (const ExpandedText::Piece& p : t.Pieces()) out += p.value ? "[" + p.value->text + "]" : p.text;
  return out;
}

// "a;", the value, ";c": the value holds what the job's own text is
// searched for.
ExpandedText Sample(const ValueRef& v) {
  ExpandedText t("a;");
  t.AddValue(v);
  t.AddText(";c");
  return t;
}

TEST(ExpandedText, SearchesOnlyTheJobsOwnText) {
  const ValueRef v = MakeValue("x;b", "%qdatei%");
  const ExpandedText t = Sample(v);
  const struct {
    const char* name;
    const char* search;
    bool caseSensitive;
    bool found;
  } cases[] = {
      {"BeforeTheValue", "a;", true, true},
      {"AfterTheValue", ";c", true, true},
      {"InsideTheValue", "x;b", true, false},
      {"AcrossTheValue", ";x", true, false},
      {"OtherCase", "A;", false, true},
      {"OtherCaseSensitive", "A;", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Contains(c.search, c.caseSensitive), c.found) << c.name;
  EXPECT_EQ(t.Open(), "a;x;b;c");
  EXPECT_EQ(t.Size(), 5u) << "a value counts as one";
  // The place is piece 2, offset 0, the start of the last own text. The size above is 2 + 1 + 2.
  EXPECT_EQ(t.FindLast(";"), (ExpandedText::Place{2, 0}));
}

TEST(ExpandedText, ReplacesInTheOwnTextAndKeepsTheValues) {
  const ValueRef v = MakeValue("x;b");
  ExpandedText byValue;
  byValue.AddValue(MakeValue("W"));
  // The limit counts the value as one: a-- and --c have 3 each, so the result is 7. It fits a
  // limit of 7 and is refused at 6, although the opened text would have 9 characters.
  const struct {
    const char* name;
    ExpandedText replacement;
    std::size_t limit;
    bool fits;
    std::string shown;
  } cases[] = {
      {"OwnText", ExpandedText("|"), 100, true, "a|[x;b]|c"},
      {"ByAValue", byValue, 100, true, "a[W][x;b][W]c"},
      {"AtTheLimit", ExpandedText("--"), 7, true, "a--[x;b]--c"},
      {"PastTheLimit", ExpandedText("--"), 6, false, ""},
  };
  for (const auto& c : cases) {
    ExpandedText out;
    ASSERT_EQ(ReplaceEachWithin(Sample(v), ";", c.replacement, true, c.limit, out), c.fits) << c.name;
    if (c.fits) {
      EXPECT_EQ(Shown(out), c.shown) << c.name;
    }
  }
}

TEST(ExpandedText, FindsPiecesByTheSameValueNotAnAlikeOne) {
  const ValueRef v = MakeValue("x");
  ExpandedText t("cp ");
  t.AddValue(v);
  t.AddText(" /ziel");
  ExpandedText same(" ");
  same.AddValue(v);
  same.AddText(" /");
  // This search has the same characters, but its value comes from a separate MakeValue call and so
  // must not match.
  ExpandedText alike(" ");
  alike.AddValue(MakeValue("x"));
  alike.AddText(" /");

  const ExpandedText::Span found = t.FindPieces(same, true);
  ASSERT_NE(found.from, t.End());
  // The match may begin and end inside a piece: it takes the space off "cp " and the slash off "
  // /ziel".
  EXPECT_EQ(Shown(t.Slice(found.from, found.to)), " [x] /");
  EXPECT_EQ(Shown(t.Slice(t.Begin(), found.from)), "cp");
  EXPECT_EQ(Shown(t.Slice(found.to, t.End())), "ziel");
  EXPECT_EQ(t.FindPieces(alike, true).from, t.End());
}

TEST(ExpandedText, OpenedValueBecomesOwnTextWhereverItStands) {
  const ValueRef v = MakeValue(";");
  const ValueRef other = MakeValue("o");
  ExpandedText t;
  t.AddValue(v);
  t.AddText("a");
  t.AddValue(other);
  t.AddValue(v);
  // Both places that hold v open, the first and the last, while the other value stays closed.
  t.OpenValue(v);
  EXPECT_EQ(Shown(t), ";a[o];");
  EXPECT_TRUE(t.Contains(";"));
  std::string opened;
  // The opened text has 4 characters, so a limit of 4 is just enough and 3 is refused.
  EXPECT_TRUE(t.OpenWithin(4, opened));
  EXPECT_EQ(opened, ";ao;");
  EXPECT_FALSE(t.OpenWithin(3, opened));
}

}  // namespace
}  // namespace kv::test
