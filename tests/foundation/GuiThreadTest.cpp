/*
 * Checks that posted calls are refused and dropped without a poster, and queued but not run when
 * one is set.
 */
#include "foundation/GuiThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

TEST(GuiThread, TryPostQueuesThroughThePosterAndDropsWithoutOne) {
  int ran = 0;
  EXPECT_FALSE(HasGuiPoster());
  EXPECT_FALSE(TryPostToGuiThread([&] { ++ran; }));
  EXPECT_EQ(ran, 0);

  std::vector<GuiCall> queued;
  SetGuiPoster([&](GuiCall c) { queued.push_back(std::move(c)); });
  EXPECT_TRUE(TryPostToGuiThread([&] { ++ran; }));
  EXPECT_EQ(ran, 0);
  ASSERT_EQ(queued.size(), 1u);
  queued[0]();
  EXPECT_EQ(ran, 1);
  // The poster refers to the local queue, so it must be removed before the test returns.
  SetGuiPoster({});
}

}  // namespace
}  // namespace kv
