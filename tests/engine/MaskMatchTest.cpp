#include <gtest/gtest.h>

#include "engine/walk/FileScan.h"
#include "engine/walk/MaskMatch.h"

using namespace kv;

TEST(MaskMatch, ParseMasks) {
  struct Case {
    const char* text;
    std::vector<std::string> masks;
  } cases[] = {
      {"", {"*"}},
      {";", {""}},  // one empty mask: matches no file
      {"*.TXT , readme", {"*.txt", "readme"}},
      {"a;b;", {"a", "b"}},
      {"a;;b", {"a", "", "b"}},
      {" *.Doc ,*.PDF;", {"*.doc", "*.pdf"}},
      {"\xC3\x84rger*.txt", {"\xC3\xA4rger*.txt"}},  // Latin-1 letters fold too
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMasks(c.text), c.masks) << c.text;
}

TEST(MaskMatch, OwnRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "makefile", true},
      {"*.*", "makefile", false},  // needs a dot
      {"*.*", "a.b", true},
      {"*.*", ".profile", true},
      {"*.txt", "a.txt", true},
      {"*.txt", "a.txt.txt", false},  // first occurrence only, no backtracking
      {"a*c", "abcbc", false},
      {"a*b*c", "axbyc", true},
      {"a?", "a", false},
      {"a?*", "a", true},  // "?" steps past the end without testing
      {"*?a", "ba", true},
      {"*?a", "a", false},
      {"??", "ab", true},
      {"??", "abc", false},
      {"?", "\xC3\xA4", true},  // one character, two bytes
      {"readme", "readme", true},
      {"readme", "readme.txt", false},
      {"", "a", false},
      {"*.t?t", "a.txt", true},
      {"*x", "abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.mask << " / " << c.name;
}

TEST(MaskMatch, IncludeAndExcludeLists) {
  TFileScan s;
  EXPECT_EQ(s.IncludeMasks(), std::vector<std::string>{"*.*"});
  EXPECT_FALSE(s.IsIncluded("Makefile"));  // the default "*.*" needs a dot

  s.SetIncludeMasks("*.TXT , readme");
  EXPECT_TRUE(s.MatchesMasks("a.txt"));
  EXPECT_TRUE(s.MatchesMasks("README"));
  EXPECT_FALSE(s.MatchesMasks("a.doc"));

  s.SetIncludeMasks("");
  EXPECT_TRUE(s.IsIncluded("Makefile"));

  s.SetIncludeMasks(";");
  EXPECT_FALSE(s.IsIncluded("a.txt"));
  EXPECT_TRUE(s.IsIncluded(""));  // an empty name is included

  s.SetIncludeMasks("*");
  s.SetExcludeMasks("*.BAK;~*");
  EXPECT_FALSE(s.MatchesMasks("x.bak"));
  EXPECT_FALSE(s.MatchesMasks("~tmp"));
  EXPECT_TRUE(s.MatchesMasks("x.txt"));
  EXPECT_FALSE(s.IsExcluded("  "));  // blank names are never excluded

  s.SetExcludeMasks("   ");
  EXPECT_TRUE(s.ExcludeMasks().empty());
  EXPECT_TRUE(s.MatchesMasks("x.bak"));

  s.SetExcludeMasks(";");  // not blank: one empty mask, which excludes nothing real
  EXPECT_EQ(s.ExcludeMasks().size(), 1u);
  EXPECT_TRUE(s.MatchesMasks("x.bak"));
}
