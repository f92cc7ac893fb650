// What the walk of a pass reads besides names and stats: the stored attribute bits only
// where a test of the pass looks at them, and the target's records from the folders the
// workers read ahead.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "TempLeftovers.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

class WalkReads : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    for (const char* n : {"APVD1", "APND1", "OptArchivBit2", "OptEmptyFolderCopy", "OptDirLeer"}) Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    Check("OptNurNeu");
  }
  void RunJob() {
    engine.Run(PassMode::ResetCounters);
    engine.Run(PassMode::JobStart);
    engine.JobRun();
  }
  // A file with the stored system bit; false where the file system keeps no such bits.
  bool SystemFile(const std::string& rel, TDateTime when) {
    const std::string p = Make(rel, "sys", when);
    if (!SetDosAttributes(p, faSysFile | faArchive).ok()) return false;
    return (GetDosAttributes(p) & faSysFile) != 0;
  }
  static bool ShowsSystem(const std::string& attrib) { return attrib.size() > 4 && attrib[4] == 'Y'; }

  const TDateTime t0 = EncodeDateTime(2024, 3, 1, 10, 0, 0);
};

TEST_F(WalkReads, SourceBitsAreReadWhereATestOfThePassLooksAtThem) {
  struct Case {
    const char* name;
    std::function<void(WalkReads&)> options;
    bool copied;
    bool bitsRead;
  };
  const Case cases[] = {
      {"no attribute test", nullptr, true, false},
      {"only files with the system bit",
       [](WalkReads& t) {
         t.Opt("OptAQY").SetState(CheckState::Checked);
         t.engine.SourceAttrMask = faSysFile;  // as the job's start takes it from the boxes
       },
       true, true},
      {"only files without the system bit", [](WalkReads& t) { t.Opt("OptAQY").SetState(CheckState::Unchecked); },
       false, true},
      {"only files with the read-only bit (from the mode)",
       [](WalkReads& t) { t.Opt("OptAQR").SetState(CheckState::Unchecked); }, true, false},
      {"incremental archive bit", [](WalkReads& t) { t.Opt("OptArchivBit").SetState(CheckState::Checked); }, true,
       true},
      {"system targets are kept", [](WalkReads& t) { t.Check("OptAUY", false); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(tmp.Path("dst/sub/s.txt").c_str());
    if (!SystemFile("src/sub/s.txt", t0)) GTEST_SKIP() << "no extended attributes here";
    for (const char* n : {"OptAQR", "OptAQH", "OptAQY", "OptAQA"}) Gray(n);
    for (const char* n : {"OptAUR", "OptAUH", "OptAUY", "OptAUA"}) Check(n);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    engine.SourceAttrMask = 0;
    if (c.options) c.options(*this);
    RunJob();
    EXPECT_EQ(FileExistsW(tmp.Path("dst/sub/s.txt")), c.copied);
    EXPECT_EQ(ShowsSystem(engine.Shown().AktAttrib), c.bitsRead) << engine.Shown().AktAttrib;
    // The copy takes the source's bits whatever the walk read.
    if (c.copied) {
      EXPECT_NE(GetDosAttributes(tmp.Path("dst/sub/s.txt")) & faSysFile, 0);
    }
  }
}

TEST_F(WalkReads, TargetBitsAreReadOnlyWhereTheOverwriteTestLooksAtThem) {
  struct Case {
    const char* name;
    bool keepSystemTargets;
    bool overwritten;
    bool bitsRead;
  };
  const Case cases[] = {
      {"every target may be overwritten", false, true, false},
      {"system targets are kept", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make("src/a/b/f.txt", "newer", t0 + 1);
    if (!SystemFile("dst/a/b/f.txt", t0)) GTEST_SKIP() << "no extended attributes here";
    Check("OptAUY", !c.keepSystemTargets);
    Check("OptNurNeu", false);  // the overwrite test belongs to the plain comparison
    RunJob();
    EXPECT_EQ(ReadFile(tmp.Path("dst/a/b/f.txt")) == "newer", c.overwritten);
    EXPECT_EQ(ShowsSystem(engine.Shown().ZielAttrib), c.bitsRead) << engine.Shown().ZielAttrib;
  }
}

TEST_F(WalkReads, ARunWithNothingChangedFindsEveryTargetAsBefore) {
  // Folders below the start are read ahead with their target folders; the verdicts are
  // those of a look at each target.
  for (int d = 0; d < 6; ++d)
    for (int f = 0; f < 5; ++f)
      Make("src/d" + std::to_string(d) + "/e/f" + std::to_string(f), "x" + std::to_string(f), t0);
  Make("src/top.txt", "top", t0);
  RunJob();
  ASSERT_EQ(engine.Counted().CopyCount, 31);
  Make("src/d3/e/f2", "changed", t0 + 1);
  Make("dst/d4/e/f1", "target newer", t0 + 2);
  ::unlink(tmp.Path("dst/d5/e/f4").c_str());
  RunJob();
  EXPECT_EQ(engine.Counted().DoitCount, 31);
  EXPECT_EQ(engine.Counted().UpdateCount, 1);
  EXPECT_EQ(engine.Counted().CopyCount, 1);
  EXPECT_EQ(ReadFile(tmp.Path("dst/d3/e/f2")), "changed");
  EXPECT_EQ(ReadFile(tmp.Path("dst/d4/e/f1")), "target newer");
  EXPECT_EQ(ReadFile(tmp.Path("dst/d5/e/f4")), "x4");
}

TEST_F(WalkReads, TheMirrorPassRemovesStaleTemporaryFilesAsItWalks) {
  struct Case {
    const char* name;
    CheckState folderLog;  // shows the count before the walk: the clean-up stays before it
    bool halted;           // a walk that ends at once: the clean-up is done after it
  };
  const Case cases[] = {
      {"in the walk", CheckState::Unchecked, false},
      {"before the walk, with the folder log", CheckState::Checked, false},
      {"after a halted walk", CheckState::Unchecked, true},
  };
  engine.StaleTempAgeSeconds = 0;
  const tSkipEvent chDir = engine.FileScan1.OnChDir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stale = "dst/a/b/" + ExtractFileName(LeftoverTempPath("f.txt"));
    Make("src/a/b/f.txt", "f", t0);
    Make("dst/a/b/f.txt", "f", t0);
    Make(stale, "half", t0);
    Opt("DirLog").SetState(c.folderLog);
    engine.Run(PassMode::ClearLog);
    engine.Run(PassMode::JobStart);
    bool walked = false;
    engine.FileScan1.OnChDir = [&](const std::string& n, bool& cancel, bool& skipDir) {
      chDir(n, cancel, skipDir);
      walked = true;
      if (c.halted) cancel = true;
    };
    engine.Run(PassMode::MirrorDelete);
    engine.FileScan1.OnChDir = chDir;
    EXPECT_TRUE(walked);
    EXPECT_FALSE(PathExists(tmp.Path(stale)));
    EXPECT_EQ(ReadFile(tmp.Path("dst/a/b/f.txt")), "f");
    const bool countLine = HasPart(engine.Log().dxMemoDir, "Temporäre Dateien entfernt: 1 in " + tmp.Path("dst"));
    EXPECT_EQ(countLine, c.folderLog == CheckState::Checked);
    EXPECT_FALSE(HasPart(engine.Log().dxMemoDir, "Temporäre Datei übersprungen: "));
  }
}

// A walk of src that reads its folders and their counterparts in dst ahead, and enters
// each folder only once the workers have read it.
void WalkReadingAhead(TFileScan& scan, const std::string& src, const std::string& dst) {
  scan.SetIncludeMasks("*");
  scan.Plan.ReadAhead = WalkReadAhead::On;
  scan.Plan.TargetFolderOf = [src, dst](const std::string& folder) { return dst + folder.substr(src.size()); };
  scan.OnChkDir = [&scan](const std::string& n, bool&) {
    for (int i = 0; i < 5000 && !scan.FolderIsReadAhead(n); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(scan.FolderIsReadAhead(n)) << n;
  };
}

// The walker's own answer for target paths, at a folder it has read ahead.
TEST(WalkTargetRecords, AnsweredOnceFromTheFolderReadAheadAsALookWouldRead) {
  TempDir dir;
  for (const char* d : {"src", "src/a", "src/b", "dst", "dst/a"}) ASSERT_TRUE(dir.MakeDir(d)) << d;
  WriteFile(dir.Path("src/a/f"), "s");
  WriteFile(dir.Path("src/b/g"), "s");
  WriteFile(dir.Path("dst/a/f"), "target");
  ASSERT_EQ(::symlink("nowhere", dir.Path("dst/a/dead").c_str()), 0);
  TFileScan scan;
  const std::string src = dir.Path("src/");
  const std::string dst = dir.Path("dst/");
  WalkReadingAhead(scan, src, dst);
  int files = 0;
  scan.OnDoitFile = [&](const std::string& p, const FindRecord& d, bool&) {
    ++files;
    FindRecord r;
    bool entry = false;
    bool known = false;
    const std::string target = dst + p.substr(src.size()) + d.Name;
    const bool found = scan.LookUpTarget(target, r, entry, known);
    ASSERT_TRUE(known) << target;
    if (d.Name == "f") {
      EXPECT_TRUE(found && entry);
      struct stat st {};
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(r.Size, st.st_size);
      EXPECT_EQ(r.Name, "f");
      EXPECT_EQ(r.Mode, st.st_mode);
      EXPECT_EQ(r.Attributes, GetDosAttributes(target));
      bool deadEntry = false;
      EXPECT_FALSE(scan.LookUpTarget(dst + "a/dead", r, deadEntry, known));
      EXPECT_TRUE(known && deadEntry);  // a link without target: there, but not found
      EXPECT_FALSE(scan.LookUpTarget(dst + "a/none", r, entry, known));
      EXPECT_TRUE(known && !entry);
    } else {
      // b has no target folder: nothing is there.
      EXPECT_FALSE(found || entry);
    }
    // Once answered, the pass may have written it: the next look is the caller's.
    scan.LookUpTarget(target, r, entry, known);
    EXPECT_FALSE(known);
    scan.LookUpTarget(dst + "elsewhere/x", r, entry, known);
    EXPECT_FALSE(known);
  };
  ASSERT_TRUE(scan.Scan(dir.Path("src")));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(scan.TargetRecordsUsed(), 4u);
}

// In a folder of several files, each reported file's look finds the record of its own
// name, and a look at another name of the folder that name's, whichever comes first.
TEST(WalkTargetRecords, EachLookFindsTheRecordOfItsOwnName) {
  TempDir dir;
  for (const char* d : {"src", "src/a", "dst", "dst/a"}) ASSERT_TRUE(dir.MakeDir(d)) << d;
  const std::map<std::string, std::size_t> sizes = {{"f1", 1}, {"f2", 22}, {"f3", 333}, {"f4", 4444}, {"f5", 5}};
  for (const auto& [name, size] : sizes) {
    WriteFile(dir.Path("src/a/" + name), "s");
    WriteFile(dir.Path("dst/a/" + name), std::string(size, 't'));
  }
  TFileScan scan;
  const std::string src = dir.Path("src/");
  const std::string dst = dir.Path("dst/");
  WalkReadingAhead(scan, src, dst);
  std::set<std::string> reported;
  scan.OnDoitFile = [&](const std::string& p, const FindRecord& d, bool&) {
    reported.insert(d.Name);
    const std::string folder = dst + p.substr(src.size());
    // Every second file looks at the next name first: the records it gets are that name's.
    std::vector<std::string> names = {d.Name};
    const std::string next = "f" + std::to_string(d.Name.back() - '0' + 1);
    if ((d.Name.back() - '0') % 2 == 1 && sizes.count(next)) names.insert(names.begin(), next);
    for (const std::string& name : names) {
      FindRecord r;
      bool entry = false;
      bool known = false;
      const bool found = scan.LookUpTarget(folder + name, r, entry, known);
      if (!known) continue;  // answered before, as the next name of the file before
      EXPECT_TRUE(found && entry) << name;
      EXPECT_EQ(r.Name, name);
      EXPECT_EQ(static_cast<std::size_t>(r.Size), sizes.at(name)) << name;
    }
  };
  ASSERT_TRUE(scan.Scan(dir.Path("src")));
  EXPECT_EQ(reported.size(), sizes.size());
  EXPECT_EQ(scan.TargetRecordsUsed(), sizes.size());
}

}  // namespace
}  // namespace kv::test
