/*
 * Runs DirWatcher against real temporary folders: a test opens the watcher, changes files with
 * ordinary system calls and then reads what was reported. The changes are mostly made before
 * anyone reads, so the kernel's queue holds them in order until then. Several tests make a marker
 * file last; once CollectUntil has met its event, the events of the earlier changes are in the
 * list too, and a missing one is a real finding. The remaining tests cover a removed folder, a
 * stop, a folder that cannot be opened and a queue that runs over.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/DirWatcher.h"
#include "TempDir.h"

using namespace kv;

namespace {

constexpr unsigned kAll = kWatchFileNames | kWatchDirNames | kWatchAttributes | kWatchContent;

// The stream is a temporary, so the file is written and closed when the statement ends, before the
// next change begins. An empty text creates the file but writes nothing, so such a marker is
// awaited as Added and not as Modified.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool Has(const std::vector<DirEvent>& evs, DirChange c, const std::string& name) {
  return std::any_of(evs.begin(), evs.end(),
                     [&](const DirEvent& e) { return e.change == c && e.name == name; });
}

// Reads events until the wanted one came. A guard thread stops the watcher should it never
// come, so a broken watcher fails the test instead of hanging it.
std::vector<DirEvent> CollectUntil(DirWatcher& w, DirChange c, const std::string& name,
                                   DirWatcher::WaitResult* last = nullptr) {
  std::atomic<bool> done{false};
  std::thread guard([&] {
    // Waits at most about 10 seconds (1000 times 10 ms). The short naps let the join below return
    // soon after done is set.
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) w.RequestStop();
  });
  std::vector<DirEvent> all, batch;
  Status err;
  DirWatcher::WaitResult r = DirWatcher::WaitResult::Events;
  // The list is searched after a whole batch was added, so events behind the wanted one may be
  // returned as well. Whatever is still unread is left for the next call.
  while (!Has(all, c, name)) {
    r = w.Wait(batch, err);
    if (r != DirWatcher::WaitResult::Events) break;
    all.insert(all.end(), batch.begin(), batch.end());
  }
  // Must come before the join: otherwise the guard would use up its full time and then stop a
  // watcher that the test may still need.
  done = true;
  guard.join();
  if (last) *last = r;
  return all;
}

}  // namespace

TEST(DirWatcher, ReportsChangesInFolderAndSubFolder) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("sub"));
  // Made before the watcher is opened, so only the later rename and removal of these files are
  // reported.
  WriteFile(dir.Path("old.txt"), "x");
  WriteFile(dir.Path("sub/gone.txt"), "x");
  DirWatcher w;
  ASSERT_TRUE(w.Open(dir.Root(), kAll, true).ok());

  WriteFile(dir.Path("a.txt"), "one");
  WriteFile(dir.Path("sub/b.txt"), "two");
  ASSERT_EQ(std::rename(dir.Path("old.txt").c_str(), dir.Path("new.txt").c_str()), 0);
  ASSERT_EQ(std::rename(dir.Path("sub/b.txt").c_str(), dir.Path("sub/c.txt").c_str()), 0);
  ASSERT_EQ(::unlink(dir.Path("sub/gone.txt").c_str()), 0);
  WriteFile(dir.Path("end"), "");

  const auto evs = CollectUntil(w, DirChange::Added, "end");
  EXPECT_TRUE(Has(evs, DirChange::Added, "a.txt"));
  EXPECT_TRUE(Has(evs, DirChange::Modified, "a.txt"));
  EXPECT_TRUE(Has(evs, DirChange::Added, "sub/b.txt"));
  EXPECT_TRUE(Has(evs, DirChange::Removed, "sub/gone.txt"));
  // A rename is its old name followed at once by its new one.
  for (const auto& [from, to] : {std::pair{"old.txt", "new.txt"}, std::pair{"sub/b.txt", "sub/c.txt"}}) {
    auto it = std::find(evs.begin(), evs.end(), DirEvent{DirChange::RenamedOld, from, false});
    ASSERT_NE(it, evs.end()) << from;
    // The pair's second half is read through it + 1, so the list must not end at the first.
    ASSERT_NE(it + 1, evs.end());
    EXPECT_EQ(*(it + 1), (DirEvent{DirChange::RenamedNew, to, false}));
  }
}

TEST(DirWatcher, WatchesFoldersCreatedAndRenamedAfterTheStart) {
  test::TempDir dir;
  DirWatcher w;
  ASSERT_TRUE(w.Open(dir.Root(), kAll, true).ok());
  // An inotify watch covers one folder without its subfolders. Both folders and the file are made
  // before the watcher reads anything, so it has to look into a new folder for what was there
  // before its watch.
  ASSERT_TRUE(dir.MakeDir("new"));
  ASSERT_TRUE(dir.MakeDir("new/deep"));
  WriteFile(dir.Path("new/deep/f.txt"), "x");
  // Whether the file came before or after the watch of its folder, it is reported.
  auto evs = CollectUntil(w, DirChange::Added, "new/deep/f.txt");
  EXPECT_TRUE(Has(evs, DirChange::Added, "new"));

  // The moved folder's watch follows its new name.
  ASSERT_EQ(std::rename(dir.Path("new").c_str(), dir.Path("moved").c_str()), 0);
  // Two levels down, the folder "deep" was not renamed itself, yet its events must now carry
  // "moved/deep" and no longer "new/deep".
  WriteFile(dir.Path("moved/deep/g.txt"), "x");
  evs = CollectUntil(w, DirChange::Added, "moved/deep/g.txt");
  EXPECT_TRUE(Has(evs, DirChange::RenamedOld, "new"));
  EXPECT_TRUE(Has(evs, DirChange::RenamedNew, "moved"));
}

TEST(DirWatcher, MovesAcrossTheTreeBorderAreRemovedAndAdded) {
  // rename works only within one file system, so both temporary folders must lie on the same one.
  test::TempDir outside;
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("sub"));
  WriteFile(dir.Path("leaves.txt"), "x");
  WriteFile(outside.Path("comes.txt"), "x");
  DirWatcher w;
  ASSERT_TRUE(w.Open(dir.Root(), kAll, true).ok());
  // The kernel reports only one half of a move across the border. With no partner to pair it with,
  // it is a removal or an addition and not a rename.
  ASSERT_EQ(std::rename(dir.Path("leaves.txt").c_str(), outside.Path("leaves.txt").c_str()), 0);
  ASSERT_EQ(std::rename(outside.Path("comes.txt").c_str(), dir.Path("comes.txt").c_str()), 0);
  // A folder moved out is no longer watched.
  ASSERT_EQ(std::rename(dir.Path("sub").c_str(), outside.Path("sub").c_str()), 0);
  auto evs = CollectUntil(w, DirChange::Removed, "sub");
  EXPECT_TRUE(Has(evs, DirChange::Removed, "leaves.txt"));
  EXPECT_TRUE(Has(evs, DirChange::Added, "comes.txt"));
  // Written only after the removal of "sub" was read, and before the marker: a watch still alive
  // on the moved folder would put this name ahead of "end" in the list.
  WriteFile(outside.Path("sub/later.txt"), "x");
  WriteFile(dir.Path("end"), "");
  evs = CollectUntil(w, DirChange::Added, "end");
  for (const auto& e : evs) EXPECT_EQ(e.name.find("later"), std::string::npos) << e.name;
}

TEST(DirWatcher, FlagsChooseWhatIsReported) {
  struct Case {
    unsigned flags;
    bool subtree;
    bool addFile, modified, subFolderFile;
  } cases[] = {
      {kWatchFileNames, true, true, false, true},
      {kWatchContent, true, false, true, true},
      {kWatchFileNames | kWatchContent, false, true, true, false},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    ASSERT_TRUE(dir.MakeDir("sub"));
    DirWatcher w;
    ASSERT_TRUE(w.Open(dir.Root(), c.flags, c.subtree).ok());
    // The file in the subfolder comes first, so its events, if it has any, lie before the
    // marker's.
    WriteFile(dir.Path("sub/s.txt"), "x");
    WriteFile(dir.Path("f.txt"), "x");
    // The marker ends every case: a name change and a write in the top folder.
    WriteFile(dir.Path("z"), "z");
    // With content watched, the marker's write is the event to wait for: it follows the creation,
    // which is not reported at all when only content is chosen.
    const DirChange markerKind = (c.flags & kWatchContent) ? DirChange::Modified : DirChange::Added;
    const auto evs = CollectUntil(w, markerKind, "z");
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(Has(evs, DirChange::Added, "f.txt"), c.addFile);
    EXPECT_EQ(Has(evs, DirChange::Modified, "f.txt"), c.modified);
    // Either kind will do, since the flags decide which of the two a new file gives.
    EXPECT_EQ(Has(evs, DirChange::Added, "sub/s.txt") || Has(evs, DirChange::Modified, "sub/s.txt"),
              c.subFolderFile);
  }
}

TEST(DirWatcher, RemovedFolderFailsOnceAndStopAnswersAtOnce) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("w"));
  DirWatcher w;
  ASSERT_TRUE(w.Open(dir.Path("w"), kAll, true).ok());
  ASSERT_EQ(::rmdir(dir.Path("w").c_str()), 0);
  DirWatcher::WaitResult r{};
  // No file of this name is made, so the loop ends only when Wait returns something other than
  // events; r tells a failure from the guard's stop.
  CollectUntil(w, DirChange::Added, "never", &r);
  EXPECT_EQ(r, DirWatcher::WaitResult::Failed);
  std::vector<DirEvent> evs;
  Status err;
  // The failure lasts: a further Wait gives it again, with a text saying that the folder was
  // removed ("entfernt").
  EXPECT_EQ(w.Wait(evs, err), DirWatcher::WaitResult::Failed);
  EXPECT_NE(err.text.find("entfernt"), std::string::npos) << err.text;

  DirWatcher idle;
  ASSERT_TRUE(idle.Open(dir.Root(), kAll, false).ok());
  // The stop may come before Wait is entered or while it blocks; both must end in Stopped, so an
  // early request may not be lost.
  std::thread stopper([&] { idle.RequestStop(); });
  EXPECT_EQ(idle.Wait(evs, err), DirWatcher::WaitResult::Stopped);
  stopper.join();
}

TEST(DirWatcher, MissingOrPlainFileCannotBeOpened) {
  test::TempDir dir;
  WriteFile(dir.Path("file"), "x");
  DirWatcher w;
  // The code is the errno value, which tells a missing folder from a path that is a plain file.
  EXPECT_EQ(w.Open(dir.Path("missing"), kAll, true).code, ENOENT);
  EXPECT_EQ(w.Open(dir.Path("file"), kAll, true).code, ENOTDIR);
}

TEST(DirWatcher, QueueRunOverIsReportedAsLost) {
  long maxQueued = 0;
  if (FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (std::fscanf(f, "%ld", &maxQueued) != 1) maxQueued = 0;
    std::fclose(f);
  }
  // The test makes one file more than the limit, so a very large limit is skipped, as is one that
  // could not be read.
  if (maxQueued <= 0 || maxQueued > 65536) GTEST_SKIP() << "queue limit " << maxQueued;
  test::TempDir dir;
  DirWatcher w;
  ASSERT_TRUE(w.Open(dir.Root(), kWatchFileNames, false).ok());
  // Nobody reads while these come, so the kernel's queue runs over.
  for (long i = 0; i <= maxQueued; ++i) {
    // A new name each time matters: inotify merges an event with an identical one just before it,
    // and the queue would not fill. With a limit of 16384 this makes 16385 files, one more than
    // fits.
    const int fd = ::open(dir.Path("f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  // The loss belongs to no particular file, so its name is empty.
  const auto evs = CollectUntil(w, DirChange::Lost, "");
  EXPECT_TRUE(Has(evs, DirChange::Lost, ""));
}
