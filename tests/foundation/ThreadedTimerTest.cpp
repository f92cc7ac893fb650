/*
 * Runs a timer with a real worker thread and checks when it ticks, on which thread, and how it
 * stops. Handlers report to a counter that the test thread waits on, so most checks depend on
 * events and not on exact timing. Where the GUI thread matters, a queue takes the posted calls and
 * the test runs them itself, which lets it stop the timer between the posting and the running of a
 * tick. The error tests read what a failing worker wrote to the global DebugInfo list.
 */
#include "foundation/ThreadedTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/FoundationLists.h"
#include "foundation/GuiThread.h"
#include "foundation/Identity.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

// Counts ticks and lets a test wait for them (with a generous limit, never for speed).
class TickCounter {
 public:
  // Called by the handler, possibly on the worker thread, so the count and the thread id change
  // together under the lock.
  void Tick() {
    std::lock_guard<std::mutex> lock(m_);
    ++count_;
    thread_ = std::this_thread::get_id();
    cv_.notify_all();
  }
  // The condition looks at the count itself, so ticks that came before the call are not missed.
  // False means that ten seconds passed without reaching n.
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, 10s, [&] { return count_ >= n; });
  }
  int Count() {
    std::lock_guard<std::mutex> lock(m_);
    return count_;
  }
  std::thread::id Thread() {
    std::lock_guard<std::mutex> lock(m_);
    return thread_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int count_ = 0;
  std::thread::id thread_;
};

// A GUI thread stand-in: posted calls queue up until the test runs them.
class QueuedGui {
 public:
  // The poster is global and holds a pointer to this object. The destructor has to remove it, and
  // a timer that posts through it should be destroyed first, so tests declare the queue before the
  // timer.
  QueuedGui() {
    SetGuiPoster([this](GuiCall call) {
      std::lock_guard<std::mutex> lock(m_);
      calls_.push_back(std::move(call));
      cv_.notify_all();
    });
  }
  ~QueuedGui() { SetGuiPoster({}); }
  QueuedGui(const QueuedGui&) = delete;
  QueuedGui& operator=(const QueuedGui&) = delete;
  bool WaitForCall() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, 10s, [&] { return !calls_.empty(); });
  }
  // Needs a queued call, because front() on an empty deque is undefined; tests therefore assert
  // WaitForCall first. The call runs after the lock is released, since a handler may cause another
  // post, which takes the same mutex.
  void RunOne() {
    GuiCall call;
    {
      std::lock_guard<std::mutex> lock(m_);
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<GuiCall> calls_;
};

// Polls for at most about ten seconds and returns without a result, so callers check the timer's
// state afterwards.
void WaitUntilStopped(const TThreadedTimer& t) {
  for (int i = 0; i < 1000 && t.Running(); ++i) std::this_thread::sleep_for(10ms);
}

TEST(ThreadedTimer, StartsDisabledWithItsDefaults) {
  TThreadedTimer t;
  EXPECT_FALSE(t.Enabled());
  EXPECT_EQ(t.Interval(), 1000);
  EXPECT_EQ(t.Priority(), ThreadPriority::Idle);
  EXPECT_FALSE(t.HasOnTimer());
  EXPECT_FALSE(t.Running());
}

TEST(ThreadedTimer, FirstTickComesAtOnce) {
  TickCounter ticks;
  TThreadedTimer t;
  t.SetInterval(600000);  // a second tick would come after ten minutes
  t.SetOnTimer([&](TThreadedTimer* sender) {
    EXPECT_EQ(sender, &t);
    ticks.Tick();
  });
  t.SetEnabled(true);
  EXPECT_TRUE(ticks.WaitFor(1));
  // Switching off from outside returns only when the worker has ended, so Running can be checked
  // at once and no further tick can change the count.
  t.SetEnabled(false);  // interrupts the long sleep
  EXPECT_FALSE(t.Running());
  EXPECT_EQ(ticks.Count(), 1);
}

// Zero means "no ticks": the timer counts as enabled, but no worker is started.
TEST(ThreadedTimer, IntervalZeroDoesNotTick) {
  TThreadedTimer t;
  t.SetInterval(0);
  t.SetEnabled(true);
  EXPECT_TRUE(t.Enabled());
  EXPECT_FALSE(t.Running());
}

TEST(ThreadedTimer, TicksAgainAndAgain) {
  TickCounter ticks;
  TThreadedTimer t;
  t.SetInterval(1);
  t.SetOnTimer([&](TThreadedTimer*) { ticks.Tick(); });
  t.SetEnabled(true);
  EXPECT_TRUE(ticks.WaitFor(3));
}

TEST(ThreadedTimer, ARestartWaitsForTheInterruptedSleep) {
  TickCounter ticks;
  TThreadedTimer t;
  t.SetInterval(600000);
  t.SetOnTimer([&](TThreadedTimer*) { ticks.Tick(); });
  t.SetEnabled(true);
  ASSERT_TRUE(ticks.WaitFor(1));
  t.SetEnabled(false);
  // Unlike the first start, this one does not tick at once.
  t.SetEnabled(true);
  EXPECT_TRUE(t.Running());
  // Leaves time for an unwanted immediate tick to show up; the regular one is ten minutes away.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(ticks.Count(), 1);
}

TEST(ThreadedTimer, TicksRunOnTheGuiThread) {
  QueuedGui gui;
  TickCounter ticks;
  TThreadedTimer t;
  t.SetOnTimer([&](TThreadedTimer*) { ticks.Tick(); });
  t.SetEnabled(true);
  ASSERT_TRUE(gui.WaitForCall());
  EXPECT_EQ(ticks.Count(), 0);  // nothing happens until the GUI thread takes it
  gui.RunOne();
  EXPECT_EQ(ticks.Count(), 1);
  EXPECT_EQ(ticks.Thread(), std::this_thread::get_id());
  t.SetEnabled(false);
}

// A posted call cannot be taken back from the queue, so it has to notice for itself that the timer
// was stopped in the meantime.
TEST(ThreadedTimer, StoppingWhileAHandOverWaitsDropsIt) {
  QueuedGui gui;
  TickCounter ticks;
  TThreadedTimer t;
  t.SetOnTimer([&](TThreadedTimer*) { ticks.Tick(); });
  t.SetEnabled(true);
  ASSERT_TRUE(gui.WaitForCall());
  t.SetEnabled(false);  // the worker waits for the GUI thread, which is here: no deadlock
  EXPECT_FALSE(t.Running());
  gui.RunOne();  // the late hand-over fires nothing
  EXPECT_EQ(ticks.Count(), 0);
}

// Stopping from inside the handler cannot wait for that same handler to finish. Both ways are
// tried, without a poster and through the queue. With an interval of 1, a second tick would follow
// quickly if the stop were lost.
TEST(ThreadedTimer, DisablingFromInsideTheHandler) {
  for (bool queued : {false, true}) {
    std::unique_ptr<QueuedGui> gui;
    if (queued) gui = std::make_unique<QueuedGui>();
    TickCounter ticks;
    TThreadedTimer t;
    t.SetInterval(1);
    t.SetOnTimer([&](TThreadedTimer* sender) {
      ticks.Tick();
      sender->SetEnabled(false);
    });
    t.SetEnabled(true);
    if (queued) {
      ASSERT_TRUE(gui->WaitForCall());
      gui->RunOne();
    }
    ASSERT_TRUE(ticks.WaitFor(1));
    // The tick is counted before the handler switches the timer off, so the worker may still be
    // running at this point.
    WaitUntilStopped(t);
    EXPECT_FALSE(t.Running()) << queued;
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(ticks.Count(), 1);
  }
}

// The name and the list are global, and logged errors need both. They are cleared afterwards so
// that other tests start without them.
class TimerErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramBaseName = "karveno";
    CreateList(DebugInfo);
  }
  void TearDown() override {
    FreeList(DebugInfo);
    ProgramBaseName.clear();
  }
};

TEST_F(TimerErrorTest, AThrowingHandlerEndsTheWorker) {
  TickCounter ticks;
  {
    TThreadedTimer t;
    t.SetInterval(1);
    t.SetOnTimer([&](TThreadedTimer*) {
      ticks.Tick();
      throw std::runtime_error("kaputt");
    });
    t.SetEnabled(true);
    ASSERT_TRUE(ticks.WaitFor(1));
    WaitUntilStopped(t);
    EXPECT_FALSE(t.Running());
    // A failure ends the worker but does not switch the timer off, so Enabled and Running differ
    // from here on.
    EXPECT_TRUE(t.WorkerFailed());
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(ticks.Count(), 1);
  }
  // Read after the block has destroyed the timer.
  ASSERT_EQ(DebugInfo.Count(), 1);
  EXPECT_EQ(DebugInfo[0], "karveno . fu . Exception - 0x0 : kaputt");
}

TEST_F(TimerErrorTest, AnIntervalBeyond32BitsEndsTheWorker) {
  // One value below zero and 2^32, which is one more than 32 unsigned bits can hold.
  for (std::int64_t bad : {std::int64_t{-5}, std::int64_t{4294967296}}) {
    TThreadedTimer t;
    t.SetInterval(bad);
    t.SetEnabled(true);
    WaitUntilStopped(t);
    EXPECT_TRUE(t.WorkerFailed()) << bad;
    // A good interval starts it again.
    TickCounter ticks;
    t.SetOnTimer([&](TThreadedTimer*) { ticks.Tick(); });
    // The timer is still enabled after the failure, so a valid interval is enough to start a new
    // worker, with its first tick at once.
    t.SetInterval(1000);
    EXPECT_TRUE(ticks.WaitFor(1));
  }
  EXPECT_EQ(DebugInfo.Count(), 2);
}

}  // namespace
}  // namespace kv
