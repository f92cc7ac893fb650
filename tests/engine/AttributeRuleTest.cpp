// The attribute bits a copy gives its target of the source's: taken over, set, and
// cleared last by what the target may carry.
#include <gtest/gtest.h>

#include "engine/walk/AttributeRule.h"
#include "platform/DosAttributes.h"

namespace kv::test {
namespace {

TEST(AttributeRule, GivesTheTargetItsBits) {
  constexpr int kAllFour = faReadOnly | faHidden | faSysFile | faArchive;
  struct Case {
    const char* name;
    AttributeRule rule;
    int source;
    int target;
  };
  const Case cases[] = {
      {"unchanged by default", AttributeRule{}, faHidden | faArchive, faHidden | faArchive},
      {"unchanged, nothing set", AttributeRule{}, 0, 0},
      {"keep none", AttributeRule{.AttrKeepMask = 0}, kAllFour, 0},
      {"keep all but hidden", AttributeRule{.AttrKeepMask = 0xFFFF & ~faHidden}, faHidden | faSysFile, faSysFile},
      {"set read-only", AttributeRule{.AttrSetMask = faReadOnly}, faArchive, faReadOnly | faArchive},
      {"set what is not taken over", AttributeRule{.AttrKeepMask = 0, .AttrSetMask = faArchive}, faHidden,
       faArchive},
      {"AND clears hidden", AttributeRule{.AttrAndMask = 0xFFFF & ~faHidden}, faHidden | faReadOnly, faReadOnly},
      {"AND clears a bit that was set",
       AttributeRule{.AttrSetMask = faReadOnly, .AttrAndMask = 0xFFFF & ~faReadOnly}, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule.Apply(c.source), c.target) << c.name;
}

}  // namespace
}  // namespace kv::test
