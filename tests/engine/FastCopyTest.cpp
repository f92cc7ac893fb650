/*
 * Runs Copier on small files in a temporary folder and checks the outcome it returns, the chunk
 * events it raises and the files it leaves behind. New bytes go to a temporary file that takes the
 * target's name only at the end, so the failing cases expect the old target untouched and nothing
 * beside it. The fixture hooks a recorder into Copier's handlers before each test; a test then
 * steers the copy through a replaced handler, a cancelling recorder or a CopyIo that fails at a
 * chosen call. The later tests sweep up leftover temporary files and move files, by a rename where
 * that works and otherwise by a copy followed by deleting the source.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <tuple>

#include "CopyFaults.h"
#include "EngineTestUtil.h"
#include "TempLeftovers.h"
#include "engine/walk/Copier.h"
#include "platform/DosAttributes.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"

using namespace kv;
using kv::test::FaultyCopyIo;
using kv::test::Pattern;
using kv::test::ReadFile;
using kv::test::SortedNames;
using kv::test::TempDir;
using kv::test::UserSpaceCopyIo;
using kv::test::WriteFile;

namespace {

using Event = std::tuple<char, std::int64_t, std::int64_t, std::int64_t>;  // kind, len, cnt, size

// Records each handler call as one tuple, so a whole copy can be compared with a list. The
// handlers keep a pointer to this object, which therefore has to stay in place as long as the
// Copier may call them.
struct Progress {
  std::vector<Event> events;
  std::function<bool(const Event&)> cancelAt = [](const Event&) { return false; };
  void Attach(Copier& s) {
    // The read handler gets no chunk size, so its tuple carries 0 there.
    s.OnReadFile = [this](std::int64_t len, std::int64_t cnt, bool& cancel) { Add({'R', len, cnt, 0}, cancel); };
    s.OnCopyFile = [this](std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel) {
      Add({'C', len, cnt, size}, cancel);
    };
    s.OnEndeFile = [this](std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel) {
      Add({'E', len, cnt, size}, cancel);
    };
  }
  void Add(const Event& e, bool& cancel) {
    events.push_back(e);
    // The event is stored before the answer is asked for, so the event that cancels is itself in
    // the list.
    cancel = cancelAt(e);
  }
};

class Copy : public ::testing::Test {
 protected:
  void SetUp() override {
    src = dir.Path("src.bin");
    dst = dir.Path("dst.bin");
    progress.Attach(scan);
  }
  // An empty path means dst. The text resembles no Pattern data, so a target that was even partly
  // overwritten shows.
  void Old(const std::string& path = {}) { WriteFile(path.empty() ? dst : path, "OLD TARGET CONTENT"); }
  // Nothing but the named files is in the folder: no temporary file was left behind.
  void ExpectOnly(std::vector<std::string> names) {
    // SortedNames returns its list sorted; sorting here lets callers name the files in any order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(SortedNames(dir.Root()), names);
  }

  TempDir dir;
  std::string src, dst;
  Copier scan;
  Progress progress;
};

}  // namespace

TEST_F(Copy, ChunkEventsTheSameOnEveryCopyPath) {
  const std::string data = Pattern(2500);
  WriteFile(src, data);
  // 2500 bytes at 1000 a chunk make chunks of 1000, 1000 and 500. R reports the chunk's start, C
  // its middle and E its end: for the last chunk 2000, then 2000 + 500 / 2 = 2250, then 2500.
  const std::vector<Event> expected = {
      {'R', 2500, 0, 0},    {'C', 2500, 500, 1000},  {'E', 2500, 1000, 1000},
      {'R', 2500, 1000, 0}, {'C', 2500, 1500, 1000}, {'E', 2500, 2000, 1000},
      {'R', 2500, 2000, 0}, {'C', 2500, 2250, 500},  {'E', 2500, 2500, 500},
  };
  UserSpaceCopyIo plain;
  // The first round hands over no CopyIo, the second a user-space one; progress must look alike to
  // the caller either way. The second round also replaces the target left by the first.
  for (CopyIo* io : {static_cast<CopyIo*>(nullptr), static_cast<CopyIo*>(&plain)}) {
    scan.SetCopyIo(io);
    scan.BufferSize = 1000;
    // Add only appends, so without this the second round would compare 18 events with 9.
    progress.events.clear();
    const CopyOutcome copied = scan.FastFileCopy(src, dst, AttributeRule{});
    ASSERT_TRUE(copied.ok()) << copied.text;
    EXPECT_EQ(progress.events, expected);
    EXPECT_EQ(ReadFile(dst), data);
    ExpectOnly({"src.bin", "dst.bin"});
  }
}

// BufferSize is left alone here: its default must hold at least these 1000 bytes, or more than
// three events would come.
TEST_F(Copy, SmallFileIsOneChunkWithTheDefaultSize) {
  WriteFile(src, Pattern(1000));
  ASSERT_TRUE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
  EXPECT_EQ(progress.events,
            (std::vector<Event>{{'R', 1000, 0, 0}, {'C', 1000, 500, 1000}, {'E', 1000, 1000, 1000}}));
}

// With no bytes there is no chunk and so no event, yet the copy must still run to its end: the old
// content goes, and the time and the read-only state of the source arrive.
TEST_F(Copy, EmptySourceRaisesNoEvent) {
  WriteFile(src, "");
  kv::test::SetMtime(src, 2019, 1, 2, 3, 4, 6);
  ::chmod(src.c_str(), 0444);
  Old();
  ASSERT_TRUE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
  EXPECT_TRUE(progress.events.empty());
  EXPECT_EQ(ReadFile(dst), "");
  EXPECT_EQ(FileAge(dst), FileAge(src));
  EXPECT_TRUE(GetDosAttributes(dst) & faReadOnly);
}

TEST_F(Copy, CancelKeepsTheOldTargetAndLeavesNoPartialFile) {
  const std::string data = Pattern(3000);
  WriteFile(src, data);
  // With 3000 bytes in three chunks these points lie before the first chunk is written, in the
  // middle of the second, after the first and after the last. The final one proves that the target
  // is replaced only after the last event has been answered.
  struct Case {
    char kind;
    std::int64_t cnt;
  } cases[] = {{'R', 0}, {'C', 1500}, {'E', 1000}, {'E', 3000} /* the last event of a full copy */};
  for (const auto& c : cases) {
    Old();
    scan.BufferSize = 1000;
    // Proves that the chosen point was reached and that a temporary file existed by then, even at
    // the very first read event.
    bool sawTemp = false;
    // Set anew each round, because the lambda holds references to this round's c and sawTemp.
    progress.cancelAt = [&](const Event& e) {
      if (std::get<0>(e) != c.kind || std::get<2>(e) != c.cnt) return false;
      // Mid-way the target's name still holds the old file; the new bytes sit in a temp file.
      EXPECT_EQ(ReadFile(dst), "OLD TARGET CONTENT");
      for (const auto& n : SortedNames(dir.Root())) sawTemp |= IsTempFileName(n);
      return true;
    };
    EXPECT_FALSE(scan.FastFileCopy(src, dst, AttributeRule{}).ok()) << c.kind << c.cnt;
    EXPECT_TRUE(sawTemp);
    EXPECT_EQ(ReadFile(dst), "OLD TARGET CONTENT");
    ExpectOnly({"src.bin", "dst.bin"});
  }
  EXPECT_EQ(ReadFile(src), data);
}

TEST_F(Copy, InjectedFaultsFailTheCopyAndKeepTheOldTarget) {
  WriteFile(src, Pattern(3000));
  struct Case {
    const char* what;
    // A pointer to member lets each row name the FaultyCopyIo counter it sets. The value is the
    // index of the failing call, counted from 0: failRead 1 hits the second chunk's read,
    // failWrite 2 the write of the third and last chunk.
    int FaultyCopyIo::*field;
    int at;
    int error;
  } cases[] = {
      {"read error", &FaultyCopyIo::failRead, 1, EIO},
      {"disk full", &FaultyCopyIo::failWrite, 2, ENOSPC},
      {"flush", &FaultyCopyIo::failFsync, 0, EIO},
      {"rename", &FaultyCopyIo::failRename, 0, EACCES},
  };
  for (const auto& c : cases) {
    Old();
    // A new object each round starts its call counts at zero; scan must be given its address again
    // before it copies.
    FaultyCopyIo io;
    io.*(c.field) = c.at;
    io.error = c.error;
    scan.SetCopyIo(&io);
    scan.BufferSize = 1000;
    const CopyOutcome outcome = scan.FastFileCopy(src, dst, AttributeRule{});
    EXPECT_EQ(outcome.result, CopyResult::Failed) << c.what;
    EXPECT_EQ(outcome.error, c.error) << c.what;
    EXPECT_EQ(outcome.text, SysFailureText(c.error)) << c.what;
    EXPECT_EQ(ReadFile(dst), "OLD TARGET CONTENT") << c.what;
    ExpectOnly({"src.bin", "dst.bin"});
  }
  // The loop compares texts only with SysFailureText itself, so the wording a user reads, error
  // number first, is pinned down here.
  EXPECT_EQ(SysFailureText(ENOSPC),
            "Systemfehler: 28 Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden. Geben Sie Platz "
            "auf dem Ziel frei oder wählen Sie ein anderes Ziel.");
}

TEST_F(Copy, ExceptionInAHandlerIsCaught) {
  WriteFile(src, Pattern(100));
  Old();
  // Replaces the recorder's handler for the middle of a chunk. FastFileCopy must turn the
  // exception into a Failed outcome that carries its message, and drop the temporary file;
  // MoveFile, tested further down, lets such an exception through.
  scan.OnCopyFile = [](std::int64_t, std::int64_t, std::int64_t, bool&) {
    throw std::runtime_error("Fehler im Handler");
  };
  const CopyOutcome outcome = scan.FastFileCopy(src, dst, AttributeRule{});
  EXPECT_EQ(outcome.result, CopyResult::Failed);
  EXPECT_EQ(outcome.text, "Fehler im Handler");
  EXPECT_EQ(ReadFile(dst), "OLD TARGET CONTENT");
  ExpectOnly({"src.bin", "dst.bin"});
}

TEST_F(Copy, SourceAndTargetAlike) {
  WriteFile(src, "keep me");
  const CopyOutcome missing = scan.FastFileCopy(dir.Path("missing"), dst, AttributeRule{});
  EXPECT_EQ(missing.stage, CopyStage::Source);
  EXPECT_EQ(missing.text,
            "Systemfehler: 2 Das System kann die angegebene Datei nicht finden. Prüfen Sie, ob Datei und Ordner "
            "vorhanden sind und das Laufwerk oder die Freigabe eingehängt ist.");
  const CopyOutcome same = scan.FastFileCopy(src, src, AttributeRule{});
  EXPECT_EQ(same.result, CopyResult::Refused);  // equal texts: nothing happens at all
  EXPECT_EQ(same.text, "");
  // The same file under another name is refused too.
  EXPECT_FALSE(scan.FastFileCopy(src, dir.Path("./src.bin"), AttributeRule{}).ok());
  // A hard link has a different path but is the same file, so comparing texts cannot detect it;
  // the refusal has to rest on the file's identity.
  ASSERT_EQ(::link(src.c_str(), dir.Path("hard.bin").c_str()), 0);
  EXPECT_FALSE(scan.FastFileCopy(src, dir.Path("hard.bin"), AttributeRule{}).ok());
  EXPECT_EQ(ReadFile(src), "keep me");
  // Covers all the calls above: neither the missing source nor a refusal gets as far as reading a
  // chunk.
  EXPECT_TRUE(progress.events.empty());
  ExpectOnly({"src.bin", "hard.bin"});
}

TEST_F(Copy, SpecialSourcesFailAtOnce) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. The copy
  // must therefore find out the kind of source without waiting on it.
  ASSERT_EQ(::mkfifo(src.c_str(), 0600), 0);  // reading it would block the run
  EXPECT_FALSE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
  EXPECT_FALSE(scan.FastFileCopy(dir.Root(), dst, AttributeRule{}).ok());
  EXPECT_FALSE(FileExists(dst));
}

TEST_F(Copy, TwoTargetsFromOneRead) {
  const std::string data = Pattern(2500);
  WriteFile(src, data);
  kv::test::SetMtime(src, 2021, 7, 8, 9, 10, 12);
  const std::string dst2 = dir.Path("ver.bin");
  FaultyCopyIo io;
  scan.SetCopyIo(&io);
  scan.BufferSize = 1000;
  ASSERT_TRUE(scan.FastFileCopy3(src, dst, dst2, AttributeRule{}).ok());
  // 2500 bytes give three chunks, so three reads and 3 * 2 = 6 writes. The events stay at three a
  // chunk, 9 in all, and do not double with the second target.
  EXPECT_EQ(io.reads, 3);  // read once, written twice
  EXPECT_EQ(io.writes, 6);
  EXPECT_EQ(progress.events.size(), 9u);
  EXPECT_EQ(ReadFile(dst), data);
  EXPECT_EQ(ReadFile(dst2), data);
  EXPECT_EQ(FileAge(dst), FileAge(src));
  EXPECT_EQ(FileAge(dst2), FileAge(src));

  // Two equal targets, or a target equal to the source, are refused as in the copy to one target.
  EXPECT_FALSE(scan.FastFileCopy3(src, dst, dst, AttributeRule{}).ok());
  EXPECT_FALSE(scan.FastFileCopy3(src, src, dst2, AttributeRule{}).ok());
}

TEST_F(Copy, TwoTargetsFailTogether) {
  WriteFile(src, Pattern(2500));
  const std::string dst2 = dir.Path("ver.bin");
  Old();
  Old(dst2);
  FaultyCopyIo io;
  // Calls 0 and 1 write the first chunk to both targets, 2 and 3 the second. When call 3 fails,
  // the first target's new file already holds two good chunks and must be dropped all the same:
  // neither target is replaced unless both are complete.
  io.failWrite = 3;  // the second target's write of the second chunk
  scan.SetCopyIo(&io);
  scan.BufferSize = 1000;
  EXPECT_FALSE(scan.FastFileCopy3(src, dst, dst2, AttributeRule{}).ok());
  EXPECT_EQ(ReadFile(dst), "OLD TARGET CONTENT");
  EXPECT_EQ(ReadFile(dst2), "OLD TARGET CONTENT");
  ExpectOnly({"src.bin", "dst.bin", "ver.bin"});
}

// The target gets the source's modification time to the nanosecond (this file system
// keeps it), also at an odd second, after 2043 and without a packed form.
TEST_F(Copy, ExactModificationTime) {
  WriteFile(src, "t");
  struct Case {
    const char* name;
    TDateTime when;
    long nsec;
  };
  // Times that a packed DOS time cannot carry well: it counts in steps of two seconds, starts in
  // 1980, and from 2044 on sets the top bit of its 32 (2050 - 1980 = 70, past 63). None of these
  // rows would survive a detour through it with its nanoseconds.
  const Case cases[] = {
      {"odd second", EncodeDateTime(2024, 3, 5, 10, 0, 1), 123456789},
      {"after 2043", EncodeDateTime(2050, 6, 7, 8, 9, 11), 999999999},
      {"whole second", EncodeDateTime(2024, 3, 5, 10, 0, 2), 0},
      {"before 1980", EncodeDateTime(1975, 6, 1, 12, 0, 3), 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // UTIME_OMIT leaves the access time alone; only the modification time is set.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(DateTimeToUnix(c.when)), c.nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    ASSERT_TRUE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
    struct stat s {}, d {};
    ASSERT_EQ(::stat(src.c_str(), &s), 0);
    ASSERT_EQ(::stat(dst.c_str(), &d), 0);
    EXPECT_EQ(d.st_mtim.tv_sec, s.st_mtim.tv_sec);
    // Compared with the number asked for, not with the source's, so a file system that rounds the
    // source's time shows up too.
    EXPECT_EQ(d.st_mtim.tv_nsec, c.nsec);
  }
}

TEST_F(Copy, AttributesFromTheThreeMasks) {
  WriteFile(src, "a");
  ASSERT_TRUE(SetDosAttributes(src, faSysFile | faHidden | faArchive).ok());
  // The system attribute has to be read back before it can be tested; where the file system does
  // not store it, the rest would fail for no fault of the copy.
  if ((GetDosAttributes(src) & faSysFile) == 0) GTEST_SKIP() << "no extended attributes here";
  ::chmod(src.c_str(), 0444);

  ASSERT_TRUE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
  EXPECT_EQ(GetDosAttributes(dst), faReadOnly | faHidden | faSysFile | faArchive);

  ::chmod(src.c_str(), 0644);
  // Hidden and archive not taken from the source, read-only set on the target, system stays.
  const AttributeRule rule{.AttrKeepMask = 0xFFFF & ~(faHidden | faArchive), .AttrSetMask = faReadOnly};
  ASSERT_TRUE(scan.FastFileCopy(src, dst, rule).ok());
  EXPECT_EQ(GetDosAttributes(dst), faReadOnly | faSysFile);
}

// The new bytes arrive in another file that takes over the name, so the old target's mode has to
// be carried to it: 0640 stays, neither the source's 0600 nor a default for new files.
TEST_F(Copy, ReplacedTargetKeepsItsPermissions) {
  WriteFile(src, "new");
  ::chmod(src.c_str(), 0600);
  Old();
  ::chmod(dst.c_str(), 0640);
  ASSERT_TRUE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
  struct stat st {};
  ::stat(dst.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(dst), "new");
}

TEST_F(Copy, NullTargetReadsThrough) {
  WriteFile(src, Pattern(1500));
  scan.BufferSize = 1000;
  // Both spellings mean the null target: the source is read and reported, two chunks and so six
  // events, but nothing is written. In particular no file called NUL may appear in the working
  // folder.
  for (const char* nul : {"NUL", "/dev/null"}) {
    progress.events.clear();
    EXPECT_TRUE(scan.FastFileCopy(src, nul, AttributeRule{}).ok());
    EXPECT_EQ(progress.events.size(), 6u);
  }
  ExpectOnly({"src.bin"});
  EXPECT_FALSE(PathExists("NUL"));
}

TEST_F(Copy, RefreshLetsEventsRunAndPauseWaits) {
  int pumped = 0;
  SetMessagePump([&] { ++pumped; });
  WriteFile(src, Pattern(3000));
  scan.ReFresh = true;
  scan.Pause = 1;
  scan.BufferSize = 1000;
  EXPECT_TRUE(scan.FastFileCopy(src, dst, AttributeRule{}).ok());
  // The pump is global and refers to the local pumped, so it must be taken out before the test
  // ends. The copy above is checked with EXPECT for that reason: a failing ASSERT would return
  // before this line.
  SetMessagePump(nullptr);
  EXPECT_GT(pumped, 0);
}

TEST_F(Copy, LongTargetName) {
  // Linux file systems commonly allow 255 bytes in a name. A dot in front and a suffix such as
  // .kvtmp-Ab12Cd would make 250 + 14 = 264, so the temporary name cannot simply carry the whole
  // target name.
  const std::string name(250, 'n');
  WriteFile(src, "x");
  const CopyOutcome copied = scan.FastFileCopy(src, dir.Path(name), AttributeRule{});
  ASSERT_TRUE(copied.ok()) << copied.text;
  EXPECT_EQ(ReadFile(dir.Path(name)), "x");
}

TEST(CopyPause, AHaltEndsAPauseOfWeeks) {
  TempDir dir;
  WriteFile(dir.Path("a.bin"), "data");
  Copier scan;
  // The pause is in milliseconds: 2147483647 / 86400000 is about 24.8 days. The test ends only if
  // the copier keeps asking StopQuery while it waits.
  scan.Pause = 0x7fffffff;  // 24 days after each chunk
  int asked = 0;
  scan.StopQuery = [&] { return ++asked >= 3; };  // the halt comes during the pause
  EXPECT_TRUE(scan.FastFileCopy(dir.Path("a.bin"), dir.Path("b.bin"), AttributeRule{}).ok());
  // The third question gets the answer to halt, and after that nothing is asked again.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(ReadFile(dir.Path("b.bin")), "data");  // the chunk before it is kept whole
}

TEST(CopyTempFiles, NamesAndCleanUp) {
  const std::string own = ExtractFileName(NewTempFilePath("a.txt"));
  std::string forged = own;
  // The character is always changed, to 2 if it was 1 and to 1 otherwise, so the forged name never
  // equals the real one.
  forged[forged.size() - 14] = forged[forged.size() - 14] == '1' ? '2' : '1';  // another owner, same check
  // The refused names lack the leading dot, have five characters at the end instead of six,
  // contain an underscore there, or have no file name before the suffix. The last look-alike has
  // the full shape and is refused as well: shape alone never makes a file ours to delete.
  const std::pair<std::string, bool> names[] = {
      {own, true}, {ExtractFileName(NewTempFilePath("x")), true},
      {ExtractFileName(test::UnmarkedTempPath("a.txt")), true}, {ExtractFileName(test::LeftoverTempPath("a")), true},
      {"a.txt.kvtmp-Ab12Cd", false}, {".a.txt.kvtmp-Ab12C", false}, {".a.txt.kvtmp-Ab_2Cd", false},
      {"..kvtmp-Ab12Cd", false}, {".a.txt.kvtmp-Ab12Cd", false},  // a look-alike is the user's
      {forged, false},
  };
  for (const auto& [n, is] : names) EXPECT_EQ(IsTempFileName(n), is) << n;

  TempDir dir;
  ASSERT_TRUE(dir.MakeDir("sub"));
  const std::string running = NewTempFilePath(dir.Path("r"));
  WriteFile(running, "this process's: it is still running");
  WriteFile(test::LeftoverTempPath(dir.Path("g")), "a killed run's");
  WriteFile(test::LeftoverTempPath(dir.Path("sub/h")), "a killed run's");
  WriteFile(test::UnmarkedTempPath(dir.Path("a")), "stale");
  WriteFile(test::UnmarkedTempPath(dir.Path("sub/b")), "stale");
  WriteFile(dir.Path(".c.kvtmp-Zz99Yy"), "a user's");
  WriteFile(dir.Path("keep.txt"), "data");
  // A killed run's go at once, however young; unmarked ones only once they are old.
  EXPECT_EQ(RemoveStaleTempFiles(dir.Root(), false, 3600), 1);
  // The second argument includes subfolders, the third is the least age for unmarked files. The
  // four sweeps take g, then sub/h, then a, then sub/b, one each. The running process's file and
  // the user's look-alike outlast even an age of 0.
  EXPECT_EQ(RemoveStaleTempFiles(dir.Root(), true, 3600), 1);  // too young: may be a running copy
  EXPECT_EQ(RemoveStaleTempFiles(dir.Root(), false, 0), 1);
  EXPECT_EQ(RemoveStaleTempFiles(dir.Root(), true, 0), 1);
  EXPECT_EQ(SortedNames(dir.Root()),
            (std::vector<std::string>{".c.kvtmp-Zz99Yy", ExtractFileName(running), "keep.txt", "sub"}));
  EXPECT_TRUE(SortedNames(dir.Path("sub")).empty());
}

TEST(CopyTempFiles, EveryFolderOfAWideAndDeepTreeIsSweptAndNoLinkFollowed) {
  TempDir dir;
  TempDir outside;
  WriteFile(test::LeftoverTempPath(outside.Path("far")), "stale, but not in the tree");
  // The linked folder holds a file that would be swept at once if it lay in the tree; following
  // the link would delete it and raise the count.
  ASSERT_EQ(::symlink(outside.Root().c_str(), dir.Path("link").c_str()), 0);
  // 40 folders of 5 levels each beside one another, a stale file and a kept one in each.
  int stale = 0;
  for (int i = 0; i < 40; ++i) {
    // The path grows by one level each time, w0, then w0/d1, then w0/d1/d2, so each parent exists
    // before its child. In the end 40 * 5 = 200 stale files lie in the tree.
    std::string folder = "w" + std::to_string(i);
    for (int depth = 0; depth < 5; ++depth) {
      if (depth > 0) folder += "/d" + std::to_string(depth);
      ASSERT_TRUE(dir.MakeDir(folder));
      WriteFile(test::LeftoverTempPath(dir.Path(folder + "/f")), "stale");
      WriteFile(dir.Path(folder + "/keep"), "data");
      ++stale;
    }
  }
  EXPECT_EQ(RemoveStaleTempFiles(dir.Root(), true, 0), stale);
  EXPECT_EQ(SortedNames(dir.Path("w17/d1/d2/d3/d4")), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(SortedNames(dir.Path("w39")), (std::vector<std::string>{"d1", "keep"}));
  EXPECT_EQ(SortedNames(outside.Root()).size(), 1u);
  EXPECT_EQ(RemoveStaleTempFiles(dir.Root(), true, 0), 0);
}

// ---- moves ----------------------------------------------------------------------

TEST_F(Copy, MoveWithinAFileSystemRenames) {
  WriteFile(src, "moving");
  Old();
  struct stat before {};
  ::stat(src.c_str(), &before);
  // A rename carries no attributes rule of its own, so read-only has to be set on the moved file
  // in a separate step.
  const CopyOutcome moved = scan.MoveFile(src, dst, AttributeRule{.AttrSetMask = faReadOnly});
  ASSERT_TRUE(moved.ok()) << moved.text;
  EXPECT_FALSE(PathExists(src));
  EXPECT_EQ(ReadFile(dst), "moving");
  EXPECT_TRUE(GetDosAttributes(dst) & faReadOnly);
  struct stat after {};
  ::stat(dst.c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);  // a rename keeps the exact time
  EXPECT_TRUE(progress.events.empty());
}

TEST_F(Copy, MoveAcrossFileSystemsCopiesThenDeletes) {
  const std::string data = Pattern(2500);
  WriteFile(src, data);
  kv::test::SetMtime(src, 2023, 1, 1, 10, 0, 1);
  Old();
  FaultyCopyIo io;
  // Makes the rename of src fail as it does between two file systems. The copy's last step renames
  // the temporary file, not src, and still works.
  io.exdevFrom = src;
  scan.SetCopyIo(&io);
  scan.BufferSize = 1000;
  const CopyOutcome moved = scan.MoveFile(src, dst, AttributeRule{});
  ASSERT_TRUE(moved.ok()) << moved.text;
  EXPECT_FALSE(PathExists(src));
  EXPECT_EQ(ReadFile(dst), data);
  EXPECT_EQ(progress.events.size(), 9u);
  EXPECT_GE(io.fsyncs, 2);  // the file and its folder, before the source went
  FileTimesInfo t;
  ASSERT_TRUE(GetFileTimes(dst, t).ok());
  // An odd second shows that the time was not squeezed into two-second steps.
  EXPECT_EQ(FormatDateTime("hh:nn:ss", t.write), "10:00:01");  // the source's own time
  ExpectOnly({"dst.bin"});
}

TEST_F(Copy, FailedMoveAcrossFileSystemsKeepsTheSource) {
  const std::string data = Pattern(2500);
  struct Case {
    const char* what;
    std::function<void(FaultyCopyIo&)> setUp;
  } cases[] = {
      {"source grows while copied",
       [&](FaultyCopyIo&) {
         progress.cancelAt = [&](const Event& e) {
           // Appends once, at the first read event, and does not cancel: the move itself must
           // notice that the source changed. Deleting it would lose the four bytes added after the
           // copy began.
           if (std::get<0>(e) == 'R' && std::get<2>(e) == 0) {
             std::ofstream f(src, std::ios::app);
             f << "more";
           }
           return false;
         };
       }},
      {"cancel", [&](FaultyCopyIo&) { progress.cancelAt = [](const Event& e) { return std::get<0>(e) == 'C'; }; }},
      {"read error", [](FaultyCopyIo& io) { io.failRead = 1; }},
      {"flush", [](FaultyCopyIo& io) { io.failFsync = 0; }},
  };
  for (const auto& c : cases) {
    WriteFile(src, data);
    Old();
    FaultyCopyIo io;
    io.exdevFrom = src;
    // Takes out the cancelling function of the case before; it has to come before setUp, which may
    // install a new one.
    progress.cancelAt = [](const Event&) { return false; };
    c.setUp(io);
    scan.SetCopyIo(&io);
    scan.BufferSize = 1000;
    EXPECT_FALSE(scan.MoveFile(src, dst, AttributeRule{}).ok()) << c.what;
    EXPECT_TRUE(FileExists(src)) << c.what;
    // Only the beginning is compared, since the growing source ends up four bytes longer than
    // data.
    EXPECT_EQ(ReadFile(src).substr(0, data.size()), data) << c.what;
    EXPECT_EQ(ReadFile(dst), "OLD TARGET CONTENT") << c.what;
    ExpectOnly({"src.bin", "dst.bin"});
  }
}

TEST_F(Copy, MoveLetsAHandlerExceptionThroughAndCleansUp) {
  WriteFile(src, Pattern(1500));
  FaultyCopyIo io;
  io.exdevFrom = src;
  scan.SetCopyIo(&io);
  scan.BufferSize = 1000;
  // Throws after the first of two chunks, when a partly written temporary file exists. The
  // exception reaches the caller, but the file must be gone and the source still there.
  scan.OnEndeFile = [](std::int64_t, std::int64_t, std::int64_t, bool&) { throw std::runtime_error("x"); };
  EXPECT_THROW((void)scan.MoveFile(src, dst, AttributeRule{}), std::runtime_error);
  ExpectOnly({"src.bin"});
}

TEST_F(Copy, MoveRefusals) {
  WriteFile(src, "stay");
  EXPECT_FALSE(scan.MoveFile(src, src, AttributeRule{}).ok());
  // POSIX rename does nothing and reports success when both names are links to one file. A move
  // relying on it would claim success with the source still in place, so this case must be refused
  // beforehand.
  ASSERT_EQ(::link(src.c_str(), dst.c_str()), 0);  // two names of one file
  EXPECT_FALSE(scan.MoveFile(src, dst, AttributeRule{}).ok());
  EXPECT_FALSE(scan.MoveFile(src, dir.Path("no/such/folder/x"), AttributeRule{}).ok());
  EXPECT_EQ(scan.MoveFile(dir.Path("missing"), dir.Path("x"), AttributeRule{}).error, ENOENT);
  EXPECT_EQ(ReadFile(src), "stay");
  ExpectOnly({"src.bin", "dst.bin"});
}

TEST_F(Copy, MoveToAnotherRealFileSystem) {
  struct stat a {}, b {};
  // Different device numbers prove that a plain rename between the two folders cannot work, so the
  // real copy and delete are run without a faked error.
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir.Root().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system at hand";
  std::string tmpl = "/dev/shm/kvtest-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string target = tmpl + "/moved.bin";
  const std::string data = Pattern(5000);
  WriteFile(src, data);
  scan.BufferSize = 4096;
  const CopyOutcome moved = scan.MoveFile(src, target, AttributeRule{});
  // Read and cleaned up before the first ASSERT, which would otherwise return early and leave the
  // folder behind in /dev/shm.
  const std::string got = ReadFile(target);
  ::unlink(target.c_str());
  ::rmdir(tmpl.c_str());
  ASSERT_TRUE(moved.ok()) << moved.text;
  EXPECT_EQ(got, data);
  EXPECT_FALSE(PathExists(src));
}
