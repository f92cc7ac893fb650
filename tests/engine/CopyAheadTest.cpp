// A first copy whose small new files are copied ahead on worker threads: the same
// targets as the copier makes on its own, and a source changed or replaced after its copy
// was made ahead is copied as it is when the walk comes to it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "CopyFaults.h"
#include "engine/walk/CopyAhead.h"
#include "EngineFixture.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv::test {
namespace {

class CopyAheadRun : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    for (const char* n : {"APVD1", "APND1", "OptArchivBit2", "OptDirLeer"}) Check(n, false);
    Check("OptEmptyFolderCopy");
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
  }
  void RunJob() {
    engine.Run(PassMode::ResetCounters);
    engine.Run(PassMode::JobStart);
    engine.JobRun();
  }
  // Runs the job into `target`, through the given copier (nullptr: the system's). The walk
  // enters each folder only when the workers have read it, as they mostly have on a
  // larger tree: copies are made ahead only in folders read ahead.
  void CopyTo(const std::string& target, CopyIo* io) {
    Set("ZielPfad", tmp.Path(target));
    engine.SetCopyIo(io);
    const tFileEvent chkDir = engine.FileScan1.OnChkDir;
    engine.FileScan1.OnChkDir = [&](const std::string& n, bool& skip) {
      auto read = [&] {
        if (!engine.FileScan1.FolderIsReadAhead(n)) return false;
        for (const std::string& f : readFirst_)
          if (n != f && !engine.FileScan1.FolderIsReadAhead(f)) return false;
        readFirst_.clear();  // only before the walk's first folder
        return true;
      };
      for (int i = 0; i < 5000 && !read(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      chkDir(n, skip);
    };
    RunJob();
    engine.FileScan1.OnChkDir = chkDir;
    engine.SetCopyIo(nullptr);
  }
  // Calls `step` at the walk's file event of `rel`, before the file's own handling; it
  // may cancel the walk.
  void AtFile(const std::string& rel, std::function<void(bool& cancel)> step) {
    if (!own_) own_ = engine.FileScan1.OnDoitFile;
    const std::string path = tmp.Path(rel);
    engine.FileScan1.OnDoitFile = [this, path, step](const std::string& folder, const FindRecord& d, bool& cancel) {
      if (folder + d.Name == path) step(cancel);
      if (!cancel) own_(folder, d, cancel);
    };
  }
  void OwnFileEvent() {
    if (own_) engine.FileScan1.OnDoitFile = own_;
  }
  // The names of a folder in the order of its listing, which is the walk's.
  std::vector<std::string> ListingOrder(const std::string& rel) {
    std::vector<std::string> names;
    DIR* d = ::opendir(tmp.Path(rel).c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
    return names;
  }
  // Waits until a worker has made the copy of `rel` (it takes milliseconds; the bound is
  // for a machine too busy to give the workers a CPU for a long while).
  bool WaitForCopyAhead(const std::string& rel) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (engine.FileScan1.CopyIsMadeAhead(tmp.Path(rel))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  struct Look {
    bool exists = false;
    std::string data;
    mode_t mode = 0;
    std::int64_t mtime = 0;  // ns
    int attrs = 0;
    bool operator==(const Look&) const = default;
  };
  Look LookOf(const std::string& rel) {
    struct stat st {};
    if (::lstat(tmp.Path(rel).c_str(), &st) != 0) return {};
    return {true, ReadFile(tmp.Path(rel)), st.st_mode,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            GetDosAttributes(tmp.Path(rel))};
  }

  // After a copy of folder f whose target `kept` someone else wrote meanwhile: that file
  // stays as written and is the run's one error; every other target equals its source,
  // and no temporary name is left.
  void ExpectOnlyTheFileWrittenMeanwhileKept(const std::vector<std::string>& order, const std::string& kept) {
    EXPECT_EQ(ReadFile(tmp.Path("dst/f/" + kept)), "written meanwhile");
    EXPECT_EQ(app.ErrorCount, 1);
    EXPECT_NE(app.Log.dxMemoErr.Text().find("Die Zieldatei wurde während des Kopierens geändert: " +
                                             tmp.Path("dst/f/" + kept)),
              std::string::npos)
        << app.Log.dxMemoErr.Text();
    for (const std::string& n : order) {
      if (n == kept) continue;
      EXPECT_EQ(ReadFile(tmp.Path("dst/f/" + n)), ReadFile(tmp.Path("src/f/" + n))) << n;
    }
    for (const std::string& n : SortedNames(tmp.Path("dst/f"))) EXPECT_FALSE(IsTempFileName(n)) << n;
  }

  const TDateTime t0 = EncodeDateTime(2024, 3, 1, 10, 0, 1);
  tScanEvent own_;
  std::vector<std::string> readFirst_;  // folders read ahead before the walk enters its first
};

TEST_F(CopyAheadRun, TheTargetsAreThoseOfTheCopierAlone) {
  struct Source {
    const char* name;
    std::string data;
    mode_t mode;
  };
  const Source files[] = {
      {"small.txt", "small", 0644},
      {"empty.txt", "", 0644},                                      // nothing to copy ahead
      {"readonly.txt", "read only", 0444},                          // given its bits by name
      {"large.bin", std::string((1 << 20) + 1, 'L'), 0644},         // above the limit
      {"private.txt", "private", 0600},
  };
  std::vector<std::string> rels;
  for (int d = 0; d < 4; ++d) {
    for (const Source& f : files) {
      const std::string rel = "d" + std::to_string(d) + "/" + f.name;
      ASSERT_EQ(::chmod(Make("src/" + rel, f.data, t0).c_str(), f.mode), 0);
      rels.push_back(rel);
    }
    for (int i = 0; i < 30; ++i) {
      const std::string rel = "d" + std::to_string(d) + "/n" + std::to_string(i);
      Make("src/" + rel, std::string(static_cast<std::size_t>(100 + i), 'a' + static_cast<char>(i % 26)), t0 + i);
      rels.push_back(rel);
    }
  }
  const bool bits = SetDosAttributes(tmp.Path("src/d1/n3"), faHidden | faArchive).ok() &&
                    (GetDosAttributes(tmp.Path("src/d1/n3")) & faHidden) != 0;
  ASSERT_EQ(::symlink("n4", tmp.Path("src/d2/link").c_str()), 0);
  rels.push_back("d2/link");
  Make("dst-ahead/d3/n5", "an older target", t0 - 10);
  Make("dst-alone/d3/n5", "an older target", t0 - 10);

  UserSpaceCopyIo alone;  // a copier of its own: nothing is copied ahead
  CopyTo("dst-alone", &alone);
  EXPECT_EQ(engine.FileScan1.CopiesTakenAhead(), 0u);
  // The walk waits at its first file until a worker has copied a later one: a walk that
  // gets the CPUs first could otherwise pass every file before any worker comes to it.
  const std::vector<std::string> order = ListingOrder("src/d0");
  std::string later;
  for (const std::string& n : order)
    if (n != order.front() && n[0] == 'n') later = n;
  ASSERT_FALSE(later.empty());
  bool ready = false;
  AtFile("src/d0/" + order.front(), [&](bool&) { ready = WaitForCopyAhead("src/d0/" + later); });
  CopyTo("dst-ahead", nullptr);
  OwnFileEvent();
  EXPECT_TRUE(ready);
  EXPECT_GT(engine.FileScan1.CopiesTakenAhead(), 0u);

  for (const std::string& rel : rels) {
    SCOPED_TRACE(rel);
    const Look ahead = LookOf("dst-ahead/" + rel);
    EXPECT_EQ(ahead, LookOf("dst-alone/" + rel));
    // Empty files are not copied (OptNullByteCopy).
    EXPECT_EQ(ahead.exists, !ReadFile(tmp.Path("src/" + rel)).empty());
    if (ahead.exists) {
      EXPECT_EQ(ahead.data, ReadFile(tmp.Path("src/" + rel)));
    }
  }
  if (bits) {
    EXPECT_NE(GetDosAttributes(tmp.Path("dst-ahead/d1/n3")) & faHidden, 0);
  }
  for (const char* root : {"dst-ahead", "dst-alone"})
    for (int d = 0; d < 4; ++d)
      for (const std::string& n : SortedNames(tmp.Path(std::string(root) + "/d" + std::to_string(d))))
        EXPECT_FALSE(IsTempFileName(n)) << root << " " << n;
}

TEST_F(CopyAheadRun, ASourceChangedAfterItsCopyWasMadeIsCopiedAsItIsThen) {
  struct Case {
    const char* name;
    std::function<void(CopyAheadRun&, const std::string& path)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing changed", nullptr, "old content"},
      {"written with another size",
       [](CopyAheadRun&, const std::string& p) {
         WriteFile(p, "new, longer content");
         ASSERT_TRUE(SetFileWriteTime(p, EncodeDateTime(2024, 3, 2, 10, 0, 0)).ok());
       },
       "new, longer content"},
      {"written with the same size and time",
       [](CopyAheadRun&, const std::string& p) {
         struct stat st {};
         ASSERT_EQ(::stat(p.c_str(), &st), 0);
         WriteFile(p, "NEW content");
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       },
       "NEW content"},
      {"replaced by another file of the same size and time",
       [](CopyAheadRun&, const std::string& p) {
         struct stat st {};
         ASSERT_EQ(::stat(p.c_str(), &st), 0);
         WriteFile(p + ".new", "other file!");
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, (p + ".new").c_str(), times, 0), 0);
         ASSERT_EQ(::rename((p + ".new").c_str(), p.c_str()), 0);
       },
       "other file!"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "src/r" + std::to_string(run);
    for (int i = 0; i < 12; ++i) Make(folder + "/c" + std::to_string(i), "more", t0);
    // The file changed comes sixth in the walk's order; the change comes at the first.
    const std::vector<std::string> order = ListingOrder(folder);
    ASSERT_EQ(order.size(), 12u);
    const std::string changed = folder + "/" + order[5];
    Make(changed, "old content", t0);
    bool ready = false;
    AtFile(folder + "/" + order[0], [&](bool&) {
      ready = WaitForCopyAhead(changed);
      if (c.change) c.change(*this, tmp.Path(changed));
    });
    CopyTo("dst", nullptr);
    OwnFileEvent();
    EXPECT_TRUE(ready);
    const std::string target = "dst/r" + std::to_string(run) + "/" + order[5];
    EXPECT_EQ(ReadFile(tmp.Path(target)), c.expected);
    EXPECT_EQ(LookOf(target).mtime, LookOf(changed).mtime);
    ++run;
  }
}

TEST_F(CopyAheadRun, ACancelInAFolderLeavesOnlyTheFilesCopiedBeforeIt) {
  for (int i = 0; i < 40; ++i) Make("src/f/n" + std::to_string(i), "data " + std::to_string(i), t0);
  const std::vector<std::string> order = ListingOrder("src/f");
  ASSERT_EQ(order.size(), 40u);
  bool ready = false;
  AtFile("src/f/" + order[10], [&](bool& cancel) {
    ready = WaitForCopyAhead("src/f/" + order[20]);  // copies ahead of the cancel are waiting
    cancel = true;
  });
  CopyTo("dst", nullptr);
  OwnFileEvent();
  EXPECT_TRUE(ready);
  for (const std::string& n : SortedNames(tmp.Path("dst/f"))) {
    EXPECT_FALSE(IsTempFileName(n)) << n;
    EXPECT_EQ(ReadFile(tmp.Path("dst/f/" + n)), ReadFile(tmp.Path("src/f/" + n)));
  }
  EXPECT_LT(SortedNames(tmp.Path("dst/f")).size(), 40u);
}

TEST_F(CopyAheadRun, TheFilesOfTheFoldersAfterTheWalksAreCopiedWhileItIsInItsOwn) {
  for (int d = 0; d < 6; ++d)
    for (int i = 0; i < 10; ++i)
      Make("src/d" + std::to_string(d) + "/n" + std::to_string(i), "data " + std::to_string(d * 10 + i), t0 + i);
  const std::vector<std::string> folders = ListingOrder("src");
  ASSERT_EQ(folders.size(), 6u);
  const std::string first = "src/" + folders[0] + "/" + ListingOrder("src/" + folders[0])[0];
  const std::string later = "src/" + folders[2] + "/" + ListingOrder("src/" + folders[2])[3];
  bool ready = false;
  for (const std::string& f : folders) readFirst_.push_back(tmp.Path("src/" + f));
  AtFile(first, [&](bool&) { ready = WaitForCopyAhead(later); });
  CopyTo("dst", nullptr);
  OwnFileEvent();
  EXPECT_TRUE(ready);
  EXPECT_GT(engine.FileScan1.CopiesTakenAhead(), 10u);
  for (const std::string& f : folders)
    for (const std::string& n : SortedNames(tmp.Path("src/" + f))) {
      SCOPED_TRACE(f + "/" + n);
      EXPECT_EQ(LookOf("dst/" + f + "/" + n).data, ReadFile(tmp.Path("src/" + f + "/" + n)));
      EXPECT_EQ(LookOf("dst/" + f + "/" + n).mtime, LookOf("src/" + f + "/" + n).mtime);
    }
  for (const std::string& f : folders)
    for (const std::string& n : SortedNames(tmp.Path("dst/" + f))) EXPECT_FALSE(IsTempFileName(n)) << f << " " << n;
}

// A copy made ahead in the target root takes the root's group; where a target folder
// gives its new files another group, the walk makes their copies there itself.
TEST_F(CopyAheadRun, AFolderThatGivesNewFilesAnotherGroupGetsTheWalksOwnCopies) {
  gid_t other = 0;
  if (::geteuid() == 0) {
    other = 65534;
  } else {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n && other == 0; ++i)
      if (groups[i] != ::getegid()) other = groups[i];
  }
  if (other == 0) GTEST_SKIP() << "no second group to give a folder";
  for (const char* f : {"plain", "grouped"})
    for (int i = 0; i < 10; ++i) Make(std::string("src/") + f + "/n" + std::to_string(i), "data", t0);
  ASSERT_TRUE(tmp.MakeDir("dst/grouped"));
  ASSERT_EQ(::chown(tmp.Path("dst/grouped").c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(tmp.Path("dst/grouped").c_str(), 02755), 0);
  // The walk comes to the plain folder's files when their copies are made, so that it
  // takes them rather than copying them itself (under load the workers may start late).
  const std::vector<std::string> plainOrder = ListingOrder("src/plain");
  ASSERT_EQ(plainOrder.size(), 10u);
  bool ready = false;
  AtFile("src/plain/" + plainOrder[0], [&](bool&) { ready = WaitForCopyAhead("src/plain/" + plainOrder.back()); });
  CopyTo("dst", nullptr);
  OwnFileEvent();
  EXPECT_TRUE(ready);
  EXPECT_GT(engine.FileScan1.CopiesTakenAhead(), 0u);
  for (int i = 0; i < 10; ++i) {
    struct stat plain {}, grouped {};
    ASSERT_EQ(::stat(tmp.Path("dst/plain/n" + std::to_string(i)).c_str(), &plain), 0);
    ASSERT_EQ(::stat(tmp.Path("dst/grouped/n" + std::to_string(i)).c_str(), &grouped), 0);
    EXPECT_EQ(plain.st_gid, ::getegid()) << i;
    EXPECT_EQ(grouped.st_gid, other) << i;
  }
}

// A copy made ahead waits for its batch's flush without a name: until then its target
// shows nothing, and a target someone else makes meanwhile stays and is reported.
TEST_F(CopyAheadRun, ACopyWaitingForItsFlushHasNoNameAndTakesNoTargetMadeMeanwhile) {
  for (int i = 0; i < 20; ++i) Make("src/f/n" + std::to_string(i), "data " + std::to_string(i), t0);
  const std::vector<std::string> order = ListingOrder("src/f");
  ASSERT_EQ(order.size(), 20u);
  std::vector<std::string> seen;
  bool ready = false;
  // The walk comes to the first files when their copies are made (the workers copy in
  // the walk's order), so that it takes them rather than copying them itself.
  AtFile("src/f/" + order[0], [&](bool&) { ready = WaitForCopyAhead("src/f/" + order[10]); });
  const tScanEvent first = engine.FileScan1.OnDoitFile;
  const std::string tenth = tmp.Path("src/f/" + order[10]);
  engine.FileScan1.OnDoitFile = [&](const std::string& folder, const FindRecord& d, bool& cancel) {
    if (folder + d.Name == tenth) {
      seen = SortedNames(tmp.Path("dst/f"));  // the copies before this one wait for the flush
      WriteFile(tmp.Path("dst/f/" + order[3]), "written meanwhile");
    }
    first(folder, d, cancel);
  };
  CopyTo("dst", nullptr);
  OwnFileEvent();
  EXPECT_TRUE(ready);
  EXPECT_GT(engine.FileScan1.CopiesTakenAhead(), 0u);
  EXPECT_TRUE(seen.empty()) << seen.size() << " " << (seen.empty() ? "" : seen[0]);
  ExpectOnlyTheFileWrittenMeanwhileKept(order, order[3]);
}

// A copy made ahead that waits unnamed is linked without a look at its name first where
// the target folder was missing: a target someone made before the walk came to the file
// stays and is reported, as one made after it.
TEST_F(CopyAheadRun, ATargetMadeBeforeItsCopyInAFolderThatWasMissingStaysAndIsReported) {
  for (int i = 0; i < 20; ++i) Make("src/f/n" + std::to_string(i), "data " + std::to_string(i), t0);
  const std::vector<std::string> order = ListingOrder("src/f");
  ASSERT_EQ(order.size(), 20u);
  bool ready = false;
  // The target folder was missing when the walk read ahead; someone writes one of its
  // files after the walk made the folder and before the walk comes to that file.
  AtFile("src/f/" + order[0], [&](bool&) {
    ready = WaitForCopyAhead("src/f/" + order[10]);
    WriteFile(tmp.Path("dst/f/" + order[5]), "written meanwhile");
  });
  CopyTo("dst", nullptr);
  OwnFileEvent();
  EXPECT_TRUE(ready);
  EXPECT_GT(engine.FileScan1.CopiesTakenAhead(), 0u);
  ExpectOnlyTheFileWrittenMeanwhileKept(order, order[5]);
}

// The workers copy at most kAhead files ahead of the walk and then wait for room. A folder
// the walk leaves without taking its copies makes that room at once: the workers go on
// with the next folder then, not only once the walk takes a copy again.
TEST(CopyAheadWorkers, AFolderGivenUpLetsTheWaitingWorkersGoOn) {
  TempDir tmp;
  ASSERT_TRUE(tmp.MakeDir("home"));
  const auto files = [&](const std::string& folder, std::size_t n) {
    EXPECT_TRUE(tmp.MakeDir(folder));
    std::vector<CopyAheadFile> list;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string path = tmp.Path(folder + "/f" + std::to_string(i));
      EXPECT_TRUE(WriteFileAtomic(path, "data"));
      struct stat st {};
      EXPECT_EQ(::stat(path.c_str(), &st), 0);
      FindRecord r;
      r.Name = "f" + std::to_string(i);
      r.Size = st.st_size;
      r.Mode = st.st_mode;
      r.WriteTimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
      list.push_back(CopyAheadFile{path, r, LookTimeOf(r.WriteTimeNs)});
    }
    return list;
  };
  const auto waitReady = [](CopyAhead& a, const std::string& source) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!a.IsReady(source) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return a.IsReady(source);
  };
  std::vector<CopyAheadFile> first = files("a", CopyAhead::kAhead + 8);
  std::vector<CopyAheadFile> second = files("b", 4);
  const std::string lastWithRoom = first[CopyAhead::kAhead - 1].source;
  const std::string next = second.front().source;

  CopyAhead ahead(CopyAheadLook{AttributeRule{.AttrSetMask = faArchive}, false}, 2);
  const int home = ::open(tmp.Path("home").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(home, 0);
  ASSERT_TRUE(ahead.SetHome(home));
  ::close(home);
  ahead.Offer(FolderKey{0}, std::move(first));
  ahead.Offer(FolderKey{1}, std::move(second));
  ASSERT_TRUE(waitReady(ahead, lastWithRoom)) << "the workers made no copies at all";
  ahead.Leave(FolderKey{0});
  EXPECT_TRUE(waitReady(ahead, next)) << "the workers still wait for room that is there";
}

}  // namespace
}  // namespace kv::test
