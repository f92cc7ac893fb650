/*
 * Tests the run time limit read from the command line, the process part of log file names, and the
 * timer log with its histogram of seconds. A clock set by hand makes the times exact: a test moves
 * g_now, and the code under test sees it through the installed function.
 */
#include "foundation/MaxRunTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FoundationLists.h"
#include "foundation/LogFiles.h"
#include "foundation/TimerStats.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

// Global because the clock hook takes a plain function, which cannot carry state.
TDateTime g_now = 0;
TDateTime TestNow() { return g_now; }

class MovingClock {
 public:
  MovingClock() {
    g_now = EncodeDateTime(2026, 12, 14, 15, 4, 5);
    SetClockForTesting(&TestNow);
  }
  // Puts the real clock back, so that later tests do not run on the frozen time.
  ~MovingClock() { SetClockForTesting(nullptr); }
  MovingClock(const MovingClock&) = delete;
  MovingClock& operator=(const MovingClock&) = delete;
};

TEST(MaxRunTime, MinutesAndStatus) {
  MovingClock clock;
  TMaxRunTime m("karveno /start /MaxRunTimeMinutes=90 /stop");
  EXPECT_EQ(m.Minutes(), 90);
  EXPECT_EQ(m.Status(),
            "MaxRunTime.Start   : 14.12.2026 15:04:05\r\n"
            "MaxRunTime.Stopp   : 14.12.2026 16:34:05\r\n"
            "MaxRunTime.Minutes : 90\r\n"
            "MaxRunTime.Reached : Nein\r\n");
  // The limit is 15:04:05 plus 90 minutes, so 91 minutes after the start it has passed.
  g_now += 91 * kOneMinute;
  EXPECT_TRUE(m.Reached());
}

TEST(MaxRunTime, WithoutMinutesItIsNeverReached) {
  MovingClock clock;
  // No option, zero and a value that is no number all mean that there is no limit.
  for (const std::string cmd : {"karveno", "karveno /MaxRunTimeMinutes=0", "karveno /MaxRunTimeMinutes=x"}) {
    TMaxRunTime m(cmd);
    g_now += 1000;
    EXPECT_EQ(m.Minutes(), 0) << cmd;
    EXPECT_FALSE(m.Reached()) << cmd;
  }
}

TEST(LogFileNames, ProcessPart) {
  // The address is read from the high byte down, 0x0A000007 being 10.0.0.7. The number is padded
  // to five digits, and a longer one is not cut.
  EXPECT_EQ(LogProcessPart(0x0A000007u, 123), "010_000_000_007_00123_Process");
  EXPECT_EQ(LogProcessPart(0xC0A80114u, 4711), "192_168_001_020_04711_Process");
  EXPECT_EQ(LogProcessPart(0xFFFFFFFFu, 1234567), "255_255_255_255_1234567_Process");
}

class TimerStatsTest : public ::testing::Test {
 protected:
  // The timer list, histogram and load count are globals, so they are reset for the next test.
  void TearDown() override {
    FreeList(TimerInfo);
    TimerSecondsHistogram.fill(0);
    TimerInfoLoadCount = 0;
  }
  test::TempDir dir;
  MovingClock clock;
};

TEST_F(TimerStatsTest, NothingIsWrittenWithoutNewLines) {
  const std::string file = dir.Path("log/Timer.Log");
  timerInit(TimerInfo, file);
  // A filled histogram alone is no reason to write; only lines added since timerInit are.
  TimerSecondsHistogram[3] = 5;
  timerFinal(TimerInfo, file);
  EXPECT_FALSE(FileExists(file));
}

TEST_F(TimerStatsTest, TheHistogramFollowsTheNewLines) {
  const std::string file = dir.Path("log/Timer.Log");
  ASSERT_TRUE(dir.MakeDir("log"));
  StringList old({"frueher"});
  ASSERT_TRUE(old.SaveToFile(file).ok());
  timerInit(TimerInfo, file);
  EXPECT_EQ(TimerInfoLoadCount, 1);
  TimerInfo.Add(file);
  TimerSecondsHistogram[0] = 12;
  TimerSecondsHistogram[60] = 3;
  timerFinal(TimerInfo, file);
  StringList saved;
  ASSERT_TRUE(saved.LoadFromFile(file).ok());
  // One old line, one added line and two histogram lines. Empty slots are left out; slot 0 is
  // shown as below 1 second, slot 60 as above 60.
  ASSERT_EQ(saved.Count(), 4);
  EXPECT_EQ(saved[0], "frueher");
  EXPECT_EQ(saved[2], "2026.12.14-15:04:05:000\t        0\t  0\t       12\t<\t 1\tSek.");
  EXPECT_EQ(saved[3], "2026.12.14-15:04:05:000\t        0\t  0\t        3\t>\t60\tSek.");
}

}  // namespace
}  // namespace kv
