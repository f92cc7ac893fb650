/*
 * Checks that a long sleep ends early once another thread notifies termination, with and without
 * the wake pipe, and that the request lasts until cleared.
 */
#include "platform/Termination.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kv {
namespace {

TEST(Termination, ASleepEndsWhenTerminationIsNotified) {
  // The round without the pipe comes first, because nothing here undoes PrepareTerminationWake.
  for (const bool withPipe : {false, true}) {
    SCOPED_TRACE(withPipe ? "woken through the pipe" : "without the pipe");
    if (withPipe) PrepareTerminationWake();
    EXPECT_FALSE(SleepUnlessTerminated(1));
    std::thread notifier([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      NotifyTermination();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SleepUnlessTerminated(600000));  // ten minutes, unless woken
    notifier.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(TerminationRequested());
    EXPECT_TRUE(SleepUnlessTerminated(600000));  // and every later sleep at once
    // Without this the request would stay set and the next round's first sleep would return true.
    ClearTerminationForTesting();
    EXPECT_FALSE(TerminationRequested());
    EXPECT_FALSE(SleepUnlessTerminated(1));
  }
}

}  // namespace
}  // namespace kv
