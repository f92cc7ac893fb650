/*
 * Checks that comparing two check lists notices a changed item state and a changed item text.
 */
#include <gtest/gtest.h>

#include "platform/CheckList.h"

using namespace kv;

TEST(CheckList, ComparesItemsTextsAndStates) {
  CheckList a;
  a.Name = "JobList";
  a.Add("x", CheckState::Checked);
  CheckList b = a;
  EXPECT_EQ(a, b);
  b.SetState(0, CheckState::Grayed);
  EXPECT_NE(a, b);
  b = a;
  b.Items[0].text = "y";
  EXPECT_NE(a, b);
}
