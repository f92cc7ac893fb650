#include "foundation/Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/Waits.h"
#include "platform/DateTime.h"
#include "platform/EventPump.h"

namespace kv {
namespace {

// A clock the test moves by hand.
class FakeClock {
 public:
  FakeClock() {
    ResetStopwatches();
    SetStopwatchClockForTesting([this] { return now_; });
  }
  ~FakeClock() {
    SetStopwatchClockForTesting(nullptr);
    ResetStopwatches();
  }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  void Advance(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_ = 1000000;
};

TEST(Stopwatch, HaltAndResumeLeaveThePauseOut) {
  FakeClock c;
  StartUhr(4);
  c.Advance(2000);
  HaltUhr(4);
  c.Advance(5000);
  StartUhr(4);
  c.Advance(1000);
  EXPECT_EQ(StopUhr(4), 3000);
}

TEST(Stopwatch, StopOnAHaltedSlotCountsTheHaltToo) {
  FakeClock c;
  StartUhr(2);
  c.Advance(2000);
  HaltUhr(2);
  c.Advance(5000);
  EXPECT_EQ(StopUhr(2), 7000);
  EXPECT_FALSE(StopwatchState(2).running);
  EXPECT_EQ(StopwatchState(2).starts, 0);
}

TEST(Stopwatch, SecondStartMeasuresFromItAndCountsStarts) {
  FakeClock c;
  StartUhr(1);
  c.Advance(4000);
  StartUhr(1);
  EXPECT_EQ(StopwatchState(1).starts, 2);
  c.Advance(1500);
  EXPECT_EQ(StopUhr(1), 1500);
}

TEST(Stopwatch, NeverStartedStopsAtZeroAndSlotNumbersWrap) {
  FakeClock c;
  EXPECT_EQ(StopUhr(9), 0);
  StartUhr(17);  // slot 1
  c.Advance(3000);
  EXPECT_EQ(StopUhrSek(1), 3);
  EXPECT_TRUE(StopwatchState(1).running);  // reading keeps it running
}

TEST(Stopwatch, SecondsOfAHaltedSlotStayAtTheHalt) {
  FakeClock c;
  StartUhr(3);
  c.Advance(2500);
  HaltUhr(3);
  c.Advance(60000);
  EXPECT_EQ(StopUhrSek(3), 2);
}

TEST(Stopwatch, DayTexts) {
  FakeClock c;
  StartUhr(0);
  c.Advance(((24 + 1) * 60 + 1) * 60000LL + 1000 + 7);
  EXPECT_EQ(StopUhrDHMS(0), "001:01:01:01");
  EXPECT_EQ(StopUhrDHMST(0), "001:01:01:01:007");
  EXPECT_EQ(DayTimeText(86400000, false), "001:00:00:00");
  EXPECT_EQ(DayTimeText(0, true), "000:00:00:00:000");
}

TEST(Stopwatch, RemainingTimeAndRates) {
  FakeClock c;
  StartUhr(5);
  c.Advance(10000);
  EXPECT_EQ(StopUhrRestzeit(5, 1, 3), "000:00:00:10");
  StartUhr(6);
  c.Advance(999);
  EXPECT_EQ(StopUhrProMin(6, 120), "0");
  c.Advance(30000 - 999);
  EXPECT_EQ(StopUhrProMin(6, 120), "240");
  EXPECT_EQ(StopUhrProSek(6, 120), "4");
  EXPECT_EQ(StopUhrProStd(6, 120), "14.400");
}

TEST(Waits, WaitMSecRunsPendingMessagesAndEnds) {
  int pumped = 0;
  SetMessagePump([&] { ++pumped; });
  WaitMSec(30);
  SetMessagePump(nullptr);
  EXPECT_GT(pumped, 0);
  WaitMSec(0);  // returns at once
}

TEST(Waits, WaitMSecEndsWhenTheApplicationEnds) {
  SetTerminatingQuery([] { return true; });
  const auto t0 = std::chrono::steady_clock::now();
  WaitMSec(60000);
  SetTerminatingQuery(nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
}

}  // namespace
}  // namespace kv
