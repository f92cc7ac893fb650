// What the copy's progress events leave for the window: the progress item's phase, bytes
// and bar, the remaining time, the stop of a copy by a halt or a closed release window,
// and the bound on how often a copy repaints the window.
#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "engine/CopyDisplay.h"

namespace kv::test {
namespace {

// Drives the engine's read, copy and end events by hand, without copying a file, and compares the
// display state and the host's repaint count afterwards. An event gets the file length, a byte
// position and a cancel flag by reference; a stop request comes back through that flag. Display
// state carries over from one event to the next, so a chunk's events are raised in the order read,
// copy, end. The text and throttle helpers are tested without an engine, the throttle with times
// passed in as plain numbers.
constexpr std::int64_t MiB = 1024 * 1024;

TEST(CopyDisplayText, PrefixKeepsTheLastEightyCharacters) {
  struct Case {
    const char* what;
    std::string name, prefix;
  };
  const std::string hundred = std::string(20, 'a') + std::string(80, 'b');
  const std::string umlauts = std::string(10, 'x');
  std::string eightyUmlauts;
  // Each umlaut takes two bytes in UTF-8, so this is 80 characters in 160 bytes; a cut counted in
  // bytes would keep only 40 of them.
  for (int i = 0; i < 80; ++i) eightyUmlauts += "ä";
  const Case cases[] = {
      {"100 characters", hundred, std::string(80, 'b')},
      {"short name", "/q/a.txt", "/q/a.txt"},
      {"empty", "", ""},
      {"exactly 80", std::string(80, 'c'), std::string(80, 'c')},
      {"two-byte characters count once", umlauts + eightyUmlauts, eightyUmlauts},
      {"a cut never splits a character", "ö" + std::string(80, 'z'), std::string(80, 'z')},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressPrefix(c.name), c.prefix) << c.what;
}

TEST(CopyDisplayText, CaptionShowsTheBytesWithThousandsSeparators) {
  EXPECT_EQ(CopyProgressCaption("/q/a.bin", 41943040), "/q/a.bin = 41.943.040 ");
  EXPECT_EQ(CopyProgressCaption("", 0), " = 0 ");
}

TEST(CopyDisplayThrottle, LetsThroughOncePerIntervalAndAlwaysWhenForced) {
  DisplayThrottle t(200);
  EXPECT_TRUE(t.Due(1000, false));
  EXPECT_FALSE(t.Due(1100, false));
  // A forced call also restarts the interval: 1349 is 349 after the first pass but only 199 after
  // this one, so it is refused, and 1350 is let through because exactly 200 have gone by.
  EXPECT_TRUE(t.Due(1150, true));
  EXPECT_FALSE(t.Due(1349, false));
  EXPECT_TRUE(t.Due(1350, false));
}

class CopyProgressTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    Check("OptFortschritt");
    Check("OptAnzeige", false);
    app.A_Halt.Tag = 0;
  }
  // The halt tag is cleared before the base teardown, so a test that ended halted does not tear
  // down in that state.
  void TearDown() override {
    app.A_Halt.Tag = 0;
    EngineTest::TearDown();
  }
  struct Shown {
    int image;
    std::int64_t cnt, barMax, barPos;
    bool operator==(const Shown&) const = default;
  };
  // Copies the values out of the engine's live display, so that looks recorded earlier stay as
  // they were when later events change it.
  Shown Current() const {
    const RunDisplay& d = engine.Shown();
    return {d.CopyImage, d.CopyCnt, d.CopyBarMax, d.CopyBarPos};
  }
};

TEST_F(CopyProgressTest, FortyMebibytesInSixteenMebibyteChunks) {
  // The events as the copier raises them: before, while and after each chunk.
  const std::int64_t len = 40 * MiB;
  const std::int64_t chunks[] = {16 * MiB, 16 * MiB, 8 * MiB};
  std::vector<Shown> reading, writing, written;
  std::int64_t done = 0;
  bool cancel = false;
  for (std::int64_t size : chunks) {
    engine.FileScan1ReadFile(len, done, cancel);
    reading.push_back(Current());
    // The position lies in the middle of the chunk: the third chunk starts at 32 MiB and is 8 MiB
    // long, so its copy event reports 36 MiB.
    engine.FileScan1CopyFile(len, done + size / 2, size, cancel);
    writing.push_back(Current());
    done += size;
    engine.FileScan1EndeFile(len, done, size, cancel);
    written.push_back(Current());
    ASSERT_FALSE(cancel);
  }
  // The bar counts units of 64 KiB: 40 MiB give a maximum of 640, and 16 MiB done give position
  // 256. Image 78 stands while reading, 77 while writing.
  EXPECT_EQ(reading, (std::vector<Shown>{{78, 0, 640, 0}, {78, 16 * MiB, 640, 256}, {78, 32 * MiB, 640, 512}}));
  EXPECT_EQ(writing,
            (std::vector<Shown>{{77, 8 * MiB, 640, 128}, {77, 24 * MiB, 640, 384}, {77, 36 * MiB, 640, 576}}));
  EXPECT_EQ(written.back(), (Shown{19, 40 * MiB, 1, 0}));  // finished: image 19, bar back to 1/0
  EXPECT_FALSE(engine.Shown().CopyTimeLeft.empty());
}

TEST_F(CopyProgressTest, AFileBelowOneUnitShowsMaximumZeroWhileCopied) {
  bool cancel = false;
  engine.FileScan1ReadFile(1000, 0, cancel);
  // 1000 bytes are less than one 64 KiB unit, so the division leaves maximum and position at 0,
  // while the byte count is still exact.
  EXPECT_EQ(Current(), (Shown{78, 0, 0, 0}));
  engine.FileScan1CopyFile(1000, 500, 1000, cancel);
  EXPECT_EQ(Current(), (Shown{77, 500, 0, 0}));
}

TEST_F(CopyProgressTest, HaltOrClosedReleaseWindowStopsTheCopyAtTheNextEvent) {
  struct Case {
    const char* what;
    std::function<void()> stop;
    int event;  // 0 read, 1 copy, 2 ende
  };
  auto halt = [this] { app.A_Halt.Tag = 1; };
  auto closeWindow = [this] {
    Check("OptMonat");
    // With all twelve months unchecked the window is closed whatever month the test runs in. The
    // loop below opens it again by switching OptMonat off, not by checking the months.
    for (int m = 0; m < 12; ++m) Opt("OptMonatFreigabe").SetItemChecked(m, false);
  };
  const Case cases[] = {
      {"halt before a read", halt, 0},
      {"halt before a write", halt, 1},
      {"halt after a write", halt, 2},
      {"release window closed before a read", closeWindow, 0},
  };
  for (const Case& c : cases) {
    app.A_Halt.Tag = 0;
    Check("OptMonat", false);
    bool cancel = false;
    engine.FileScan1ReadFile(40 * MiB, 0, cancel);
    engine.FileScan1CopyFile(40 * MiB, 8 * MiB, 16 * MiB, cancel);
    ASSERT_FALSE(cancel) << c.what;
    c.stop();
    // Counted after the stop is set, so that only the stopping event can raise it. The events just
    // before may have painted less than an interval ago, so this repaint must not wait for the
    // throttle.
    const int before = host.refreshCopyProgressCalls;
    if (c.event == 0) engine.FileScan1ReadFile(40 * MiB, 16 * MiB, cancel);
    if (c.event == 1) engine.FileScan1CopyFile(40 * MiB, 24 * MiB, 16 * MiB, cancel);
    if (c.event == 2) engine.FileScan1EndeFile(40 * MiB, 16 * MiB, 16 * MiB, cancel);
    EXPECT_TRUE(cancel) << c.what;
    // Shown as finished with the bytes of the event; the window is told at once.
    EXPECT_EQ(engine.Shown().CopyImage, 19) << c.what;
    EXPECT_EQ(engine.Shown().CopyBarMax, 1) << c.what;
    EXPECT_EQ(engine.Shown().CopyBarPos, 0) << c.what;
    // The copy case passes 24 MiB as its position and the other two 16 MiB; a stopped copy keeps
    // that count although its bar is reset as for a finished one.
    EXPECT_EQ(engine.Shown().CopyCnt, c.event == 1 ? 24 * MiB : 16 * MiB) << c.what;
    EXPECT_GT(host.refreshCopyProgressCalls, before) << c.what;
  }
}

TEST_F(CopyProgressTest, ManyChunksRepaintAtABoundedRate) {
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t chunk = 64 * 1024;
  const std::int64_t len = 5000 * chunk;
  bool cancel = false;
  engine.FileScan1ReadFile(len, 0, cancel);
  const int afterFirst = host.refreshCopyProgressCalls;
  EXPECT_GE(afterFirst, 1);  // the first chunk is always shown
  std::int64_t done = 0;
  for (int i = 0; i < 5000; ++i) {
    // The first chunk's read event was already raised before the loop.
    if (i > 0) engine.FileScan1ReadFile(len, done, cancel);
    engine.FileScan1CopyFile(len, done + chunk / 2, chunk, cancel);
    done += chunk;
    // Taken after the last copy event, so the one extra repaint can only come from the end event.
    const int beforeLast = host.refreshCopyProgressCalls;
    engine.FileScan1EndeFile(len, done, chunk, cancel);
    if (i == 4999) {
      EXPECT_EQ(host.refreshCopyProgressCalls, beforeLast + 1);  // the end is always shown
    }
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // At most one paint per 200 ms besides the forced first and last.
  EXPECT_LE(host.refreshCopyProgressCalls, 3 + ms / 200) << ms << " ms";
  EXPECT_EQ(engine.Shown().CopyImage, 19);
}

}  // namespace
}  // namespace kv::test
