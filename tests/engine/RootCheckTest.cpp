/*
 * Checks path and memo helpers against fixed cases. The root test builds real folders and a link
 * in a temporary directory, then asks of each pair whether one root contains the other and whether
 * both are the same. The memo test feeds strings with line breaks into a list and checks the
 * entries that result.
 */
#include "engine/RootCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/MemoText.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

TEST(RootCheck, NestedSameAndApart) {
  test::TempDir t;
  t.MakeDir("a");
  t.MakeDir("a/b");
  t.MakeDir("c");
  ASSERT_EQ(::symlink(t.Path("a").c_str(), t.Path("link").c_str()), 0);
  struct Case {
    std::string x, y;
    bool overlap, same;
  };
  // Roots that are the same also overlap; an empty root does not overlap a real one.
  const Case cases[] = {
      {t.Path("a"), t.Path("a/b"), true, false},
      {t.Path("a/b"), t.Path("a"), true, false},
      {t.Path("a"), t.Path("a/"), true, true},
      {t.Path("a"), t.Path("link"), true, true},             // through a link
      {t.Path("link/b/new"), t.Path("a"), true, false},       // not there yet, below a link
      {t.Path("a/../c"), t.Path("c/x"), true, false},         // dot-dot resolved
      {t.Path("a"), t.Path("c"), false, false},
      {t.Path("a"), t.Path("ab"), false, false},              // a name prefix is not a folder
      {t.Path("missing/x/../y"), t.Path("missing/y"), true, true},
      {"", t.Path("a"), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RootsOverlap(c.x, c.y), c.overlap) << c.x << " / " << c.y;
    EXPECT_EQ(SameRoot(c.x, c.y), c.same) << c.x << " / " << c.y;
  }
  EXPECT_TRUE(RootsOverlap("/", t.Path("a")));  // everything lies inside the root
}

TEST(MemoText, EntriesWithLineBreaksBecomeLines) {
  StringList m;
  MemoAdd(m, "eins\r\nzwei\ndrei");
  MemoAdd(m, "");
  MemoAdd(m, "\r\nx\r\n");
  // The first call gives three entries, the empty string one, and the last call three, as its
  // outer breaks each leave an empty entry: 3 + 1 + 3 = 7.
  ASSERT_EQ(m.Count(), 7);
  EXPECT_EQ(m[0], "eins");
  EXPECT_EQ(m[2], "drei");
  EXPECT_EQ(m[3], "");
  EXPECT_EQ(m[4], "");
  EXPECT_EQ(m[5], "x");
  EXPECT_EQ(m[6], "");
  EXPECT_EQ(MinusLine().size(), 78u);
  MemoAdd(m, RunBanner());
  EXPECT_EQ(m[m.Count() - 1], ColonLine());
  EXPECT_EQ(m[m.Count() - 5], ColonLine());
}

}  // namespace
}  // namespace kv
