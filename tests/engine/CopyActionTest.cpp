// The copy and delete passes per file on small trees: actions with their protocol lines
// and counters, archive and version folders, moves, the user limit, per-file programs,
// and the faults that must never cost data.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "CopyFaults.h"
#include "EngineFixture.h"
#include "TempLeftovers.h"
#include "engine/CopyPass.h"
#include "engine/walk/FastCopy.h"
#include "foundation/NumberFormat.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

class ActionServices : public ProgramRunner, public SyncListSink {
 public:
  std::vector<std::string> calls;
  std::vector<SyncRow> rows;
  bool programsSucceed = true;
  bool RunProgram(RunContext&, const ProgramLine& line) override {
    calls.push_back(line.Program + " " + line.Params);
    return programsSucceed;
  }
  void SyncListAdd(RunContext&, const SyncRow& row) override { rows.push_back(row); }
  RunServices All() {
    RunServices s;
    s.Programs = this;
    s.SyncList = this;
    return s;
  }
};

class CopyActionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.SetServices(services.All());
    for (const char* n : {"OptSync", "OptAbgleich", "OptZielAll", "OptDelete", "OptDelete2", "OptVersAbgleich",
                          "OptExtern", "OptZielFreiCheck", "OptMove", "OptTest", "OptOnePfad", "OptQuellAll",
                          "OptQuelPfad", "OptFreigabe", "OptDirInclude", "OptDirExclude", "OptNurDatum",
                          "OptNurGroesse", "OptArchiv", "OptArchiv2", "OptVersion", "OptZielMax", "optZielFrei",
                          "OptDelOverwrite", "OptArchivBit2", "APVD1", "APND1", "APF", "OptEmptyFolderCopy",
                          "OptDirLeer", "doitLog"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    for (const char* n : {"CopyLog", "UpdateLog", "DownLog", "OverLog", "skipLog", "ArcLog", "VerLog", "DelLog"})
      Check(n);
    Check("OptNurNeu");
  }
  void RunJob() {
    engine.Run(PassMode::ResetCounters);
    engine.Run(PassMode::JobStart);
    engine.JobRun();
  }
  std::string S(const std::string& rel) { return tmp.Path("src/" + rel); }
  std::string D(const std::string& rel) { return tmp.Path("dst/" + rel); }
  static std::string Kb(std::size_t bytes) { return FormatCurrWidth(16, 3, static_cast<Currency>(bytes) * 10) + " KB"; }
  static std::string Line4(const std::string& tag, const std::string& path, TDateTime t, std::size_t bytes) {
    return tag + "\t" + path + "\t" + DateTimeToStr(t) + "\t" + Kb(bytes);
  }
  static std::string Line6(const std::string& tag, const std::string& path, TDateTime t, std::size_t bytes,
                           TDateTime tt, std::size_t targetBytes) {
    return Line4(tag, path, t, bytes) + "\t" + DateTimeToStr(tt) + "\t" + Kb(targetBytes);
  }
  // The folder holds no temporary file of a copy.
  static bool NoTempFiles(const std::string& folder) {
    for (const std::string& n : SortedNames(folder))
      if (IsTempFileName(n)) return false;
    return true;
  }
  const StringList& Files() { return app.Log.dxMemoFile; }
  const StringList& Errors() { return app.Log.dxMemoErr; }

  ActionServices services;
  const TDateTime t0 = EncodeDateTime(2024, 5, 6, 10, 0, 0);
  const TDateTime t1 = EncodeDateTime(2024, 5, 5, 9, 30, 0);  // a day earlier
  static constexpr Currency kBlock = 5120;                     // one 512-byte block in KB units
};

TEST_F(CopyActionTest, EachActionWritesItsLineAndCounters) {
  Check("OptNurNeu", false);
  Make("src/new.txt", "new!", t0);
  Make("src/sub/newer.txt", "newer", t0);
  Make("dst/sub/newer.txt", "old", t1);
  Make("src/older.txt", "older", t1);
  Make("dst/older.txt", "young", t0);
  Make("src/same.txt", "same", t0);
  Make("dst/same.txt", "SAME", t0);
  RunJob();
  EXPECT_TRUE(Has(Files(), Line4("C+", S("new.txt"), t0, 4))) << Files().Text();
  EXPECT_TRUE(Has(Files(), Line6("C>", S("sub/newer.txt"), t0, 5, t1, 3)));
  EXPECT_TRUE(Has(Files(), Line6("C<", S("older.txt"), t1, 5, t0, 5)));
  EXPECT_TRUE(Has(Files(), Line6("C=", S("same.txt"), t0, 4, t0, 4)));
  const FileCounters& f = engine.Counted();
  EXPECT_EQ(f.CopyCount, 1);
  EXPECT_EQ(f.CopySize, 40);
  EXPECT_EQ(f.UpdateCount, 1);
  EXPECT_EQ(f.UpdateSize, 50);
  EXPECT_EQ(f.DownCount, 1);
  EXPECT_EQ(f.DownSize, 50);
  EXPECT_EQ(f.OverCount, 1);
  EXPECT_EQ(f.OverSize, 40);
  EXPECT_EQ(engine.Blocks.DateiIst, 4);
  EXPECT_EQ(engine.Blocks.BlockIst, 4 * kBlock);
  for (const char* rel : {"new.txt", "sub/newer.txt", "older.txt", "same.txt"}) {
    EXPECT_EQ(ReadFile(D(rel)), ReadFile(S(rel))) << rel;
    EXPECT_EQ(Engine::PackedFileAge(D(rel)), Engine::PackedFileAge(S(rel))) << rel;
  }
  EXPECT_TRUE(Errors().Empty()) << Errors().Text();

  // Nothing changed since: with "only newer" every file is skipped with a short line.
  Check("OptNurNeu");
  app.Log.dxMemoFile.Clear();
  RunJob();
  EXPECT_EQ(engine.Counted().SkipCount, 4);
  EXPECT_EQ(engine.Counted().SkipSize, 180);
  EXPECT_TRUE(Has(Files(), Line4("C=", S("same.txt"), t0, 4)));
  EXPECT_EQ(Files().Count(), 4);
}

TEST_F(CopyActionTest, NullTargetCountsEveryFileAsNewAndWritesNothing) {
  Make("src/a.txt", "aaa", t0);
  Make("src/sub/b.txt", "b", t0);
  Set("ZielPfad", "NUL");
  RunJob();
  EXPECT_EQ(engine.Counted().CopyCount, 2);
  EXPECT_EQ(Starting(Files(), "C+\t").size(), 2u);
  EXPECT_EQ(engine.Dirs.mdCount, 0);
  EXPECT_FALSE(PathExists("NUL"));
  EXPECT_TRUE(SortedNames(tmp.Path("dst")).empty());
  NulTarget = false;
}

TEST_F(CopyActionTest, MovesWithinAndAcrossFileSystems) {
  Check("OptMove");
  Make("src/a.txt", "aaa", t0);
  Make("src/sub/b.txt", Pattern(70000), t0);
  // b's rename answers EXDEV as between two file systems: it is copied, flushed and
  // only then its source removed.
  FaultyCopyIo io;
  io.exdevFrom = S("sub/b.txt");
  engine.SetCopyIo(&io);
  RunJob();
  EXPECT_TRUE(Has(Files(), Line4("M+", S("a.txt"), t0, 3)));
  EXPECT_TRUE(Has(Files(), Line4("M+", S("sub/b.txt"), t0, 70000)));
  EXPECT_EQ(ReadFile(D("a.txt")), "aaa");
  EXPECT_EQ(ReadFile(D("sub/b.txt")), Pattern(70000));
  EXPECT_GT(io.reads, 0);
  EXPECT_FALSE(PathExists(S("a.txt")));
  EXPECT_FALSE(PathExists(S("sub/b.txt")));

  // A move across file systems whose copy fails keeps its source and leaves nothing.
  Make("src/c.txt", "ccc", t0);
  FaultyCopyIo failing;
  failing.exdevFrom = S("c.txt");
  failing.failWrite = 0;
  engine.SetCopyIo(&failing);
  RunJob();
  EXPECT_EQ(ReadFile(S("c.txt")), "ccc");
  EXPECT_FALSE(PathExists(D("c.txt")));
  EXPECT_TRUE(NoTempFiles(tmp.Path("dst")));
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_TRUE(HasPart(Errors(), "Verschieben \r\n  " + S("c.txt") + "\r\n  " + D("c.txt")));
  engine.SetCopyIo(nullptr);
}

// A move on one file system takes a link to a file as the copy does: the target gets the
// file the link leads to, the link goes, and the file it led to stays as it was.
TEST_F(CopyActionTest, AMoveTakesALinkToAFileAsTheFileItLeadsTo) {
  struct Row {
    const char* name;
    const char* link;          // below src/
    const char* leadsTo;       // the link's text; relative ones from the link's folder
    bool targetAlreadyEqual;   // the target holds the same file already
  };
  const Row rows[] = {
      {"absolute link", "abs", nullptr, false},
      {"relative link", "rel", "../elsewhere/f.txt", false},
      {"relative link in a subfolder", "sub/rel", "../../elsewhere/f.txt", false},
      {"target already equal", "eq", "../elsewhere/f.txt", true},
  };
  Check("OptMove");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove_all(tmp.Path("src"));
    std::filesystem::remove_all(tmp.Path("dst"));
    tmp.MakeDir("dst");
    Make("elsewhere/f.txt", "the linked file", t0);
    std::filesystem::create_directories(ExtractFileDir(S(r.link)));
    const std::string text = r.leadsTo ? r.leadsTo : tmp.Path("elsewhere/f.txt");
    ASSERT_EQ(::symlink(text.c_str(), S(r.link).c_str()), 0);
    if (r.targetAlreadyEqual) Make(std::string("dst/") + r.link, "the linked file", t0);
    app.ErrorCount = 0;
    RunJob();

    struct stat st {};
    ASSERT_EQ(::lstat(D(r.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(D(r.link)), "the linked file");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(S(r.link))));
    EXPECT_EQ(ReadFile(tmp.Path("elsewhere/f.txt")), "the linked file");
    EXPECT_EQ(app.ErrorCount, 0);
    EXPECT_TRUE(Errors().Empty()) << Errors().Text();
  }
}

TEST_F(CopyActionTest, CopiesBecomeFinalInBatchesAndAtThePassEnd) {
  for (const char* n : {"a", "b", "c", "d", "e"}) Make(std::string("src/") + n, std::string(n) + " new", t0);
  Make("dst/a", "a old", t1);
  FaultyCopyIo io;
  engine.SetCopyIo(&io);
  engine.FileScan1.Plan.Limits.CommitBatchFiles = 2;
  RunJob();
  EXPECT_EQ(io.syncs, 3);  // two full batches and the rest at the pass end
  EXPECT_EQ(io.fsyncs, 0);
  for (const char* n : {"a", "b", "c", "d", "e"}) EXPECT_EQ(ReadFile(D(n)), std::string(n) + " new") << n;
  EXPECT_TRUE(NoTempFiles(tmp.Path("dst")));
  EXPECT_FALSE(engine.FileScan1.Plan.DeferCommit);

  // Nothing can be flushed: nothing becomes final, every file is an error.
  Make("src/a", "a newer", t0 + 1);
  Make("src/b", "b newer", t0 + 1);
  io.allSyncsFail = true;
  io.allFsyncsFail = true;
  RunJob();
  EXPECT_EQ(ReadFile(D("a")), "a new");
  EXPECT_EQ(ReadFile(D("b")), "b new");
  EXPECT_TRUE(NoTempFiles(tmp.Path("dst")));
  EXPECT_EQ(app.ErrorCount, 2);
  EXPECT_EQ(engine.Blocks.DateiFehl, 2);
  EXPECT_TRUE(HasPart(Errors(), ".FehlerOK Kopieren " + D("a") + "\r\n"));

  // A move makes each file final at once (its source goes right after).
  io.allSyncsFail = io.allFsyncsFail = false;
  io.syncs = 0;
  Check("OptMove");
  RunJob();
  EXPECT_EQ(io.syncs, 0);
  EXPECT_EQ(ReadFile(D("a")), "a newer");
  EXPECT_FALSE(PathExists(S("a")));
  engine.SetCopyIo(nullptr);
}

// Fails the writes into the temporary file of one target, or changes one source while
// its bytes are written: the file is known by its name, whatever order the walk takes.
class FileFaultIo : public UserSpaceCopyIo {
 public:
  std::string failing;   // writes of this target's temporary file fail
  std::string changing;  // this source grows while it is copied
  std::string changingSource;
  ssize_t Pwrite(int fd, const void* b, std::size_t n, std::int64_t off) override {
    const std::string name = TargetName(fd);
    if (!failing.empty() && name.find("." + failing + ".kvtmp-") == 0) {
      errno = EIO;
      return -1;
    }
    if (!changing.empty() && name.find("." + changing + ".kvtmp-") == 0) {
      const UniqueFd s(::open(changingSource.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
      if (s) (void)!::write(s.Get(), "more", 4);
    }
    return UserSpaceCopyIo::Pwrite(fd, b, n, off);
  }

 private:
  static std::string TargetName(int fd) {
    char link[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t len = ::readlink(proc.c_str(), link, sizeof link - 1);
    if (len <= 0) return {};
    const std::string path(link, static_cast<std::size_t>(len));
    return path.substr(path.rfind('/') + 1);
  }
};

TEST_F(CopyActionTest, AFirstCopyOfAMixedTreeWithEarlyWriteOuts) {
  // Enough small files that the early write-out of deferred copies runs beside the
  // copying, a large one that asks for it per chunk, a file whose writes fail and a
  // source that changes during its copy: each target is complete or not there, each
  // file has its protocol line or its error, and no temporary file is left.
  constexpr int kSmall = 300;
  auto name = [](int i) { return "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".dat"; };
  auto size = [](int i) { return static_cast<std::size_t>(500 + 37 * i); };
  for (int i = 0; i < kSmall; ++i) Make("src/" + name(i), Pattern(size(i), static_cast<unsigned>(i)), t0);
  const std::string large = Pattern(9u << 20, 7);
  Make("src/large.bin", large, t0);
  Make("src/d1/bad.dat", "never whole", t0);
  Make("src/d2/changing.dat", "grows while copied", t0);
  FileFaultIo io;
  io.failing = "bad.dat";
  io.changing = "changing.dat";
  io.changingSource = S("d2/changing.dat");
  engine.SetCopyIo(&io);
  RunJob();
  engine.SetCopyIo(nullptr);

  for (int i = 0; i < kSmall; ++i) {
    EXPECT_EQ(ReadFile(D(name(i))), Pattern(size(i), static_cast<unsigned>(i))) << name(i);
    EXPECT_TRUE(Has(Files(), Line4("C+", S(name(i)), t0, size(i)))) << name(i);
  }
  EXPECT_EQ(ReadFile(D("large.bin")), large);
  EXPECT_TRUE(Has(Files(), Line4("C+", S("large.bin"), t0, large.size())));
  for (const char* n : {"d1/bad.dat", "d2/changing.dat"}) {
    EXPECT_FALSE(PathExists(D(n))) << n;
    EXPECT_TRUE(Starting(Files(), "C+\t" + S(n)).empty()) << n;
    EXPECT_TRUE(HasPart(Errors(), "Kopieren \r\n  " + S(n) + "\r\n  " + D(n))) << n;
  }
  EXPECT_TRUE(HasPart(Errors(), SysFailureText(EIO)));
  EXPECT_TRUE(HasPart(Errors(), "Die Quelldatei wurde während des Kopierens geändert: " + S("d2/changing.dat")));
  EXPECT_EQ(engine.Counted().CopyCount, kSmall + 1);
  EXPECT_EQ(app.ErrorCount, 2);
  EXPECT_EQ(engine.Blocks.DateiFehl, 2);
  for (const char* folder : {"dst", "dst/d0", "dst/d1", "dst/d2"})
    EXPECT_TRUE(NoTempFiles(tmp.Path(folder))) << folder;
}

TEST_F(CopyActionTest, AHaltAmongDeferredCopiesLeavesWholeFilesOnly) {
  // Pressed while early write-outs run: the pass ends, the copies done before it become
  // final, the rest are not there, and no temporary file is left.
  constexpr int kFiles = 400;
  for (int i = 0; i < kFiles; ++i)
    Make("src/d" + std::to_string(i % 4) + "/f" + std::to_string(i), Pattern(1000, static_cast<unsigned>(i)), t0);
  FaultyCopyIo io;
  io.beforeWrite = [&](int n) {
    if (n == 300) app.A_Halt.Tag = 1;
  };
  engine.SetCopyIo(&io);
  RunJob();
  engine.SetCopyIo(nullptr);
  int whole = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string rel = "d" + std::to_string(i % 4) + "/f" + std::to_string(i);
    if (!PathExists(D(rel))) continue;
    EXPECT_EQ(ReadFile(D(rel)), Pattern(1000, static_cast<unsigned>(i))) << rel;
    EXPECT_TRUE(Has(Files(), Line4("C+", S(rel), t0, 1000))) << rel;
    ++whole;
  }
  EXPECT_GE(whole, 300);
  EXPECT_LT(whole, kFiles);
  EXPECT_EQ(engine.Counted().CopyCount, whole);
  for (const char* folder : {"dst/d0", "dst/d1", "dst/d2", "dst/d3"})
    EXPECT_TRUE(NoTempFiles(tmp.Path(folder))) << folder;
}

TEST_F(CopyActionTest, ArchiveAndVersionFolders) {
  Check("OptArchiv");
  Set("ArchivPfad", tmp.Path("arc"));
  Check("OptVersion");
  Set("VersionPfad", tmp.Path("ver"));
  Make("src/sub/f.txt", "new", t0);
  Make("dst/sub/f.txt", "old", t1);
  Make("src/g.txt", "g", t0);
  RunJob();
  EXPECT_EQ(ReadFile(tmp.Path("arc/sub/f.txt")), "old");  // the replaced target
  EXPECT_EQ(ReadFile(D("sub/f.txt")), "new");
  EXPECT_EQ(ReadFile(tmp.Path("ver/sub/f.txt")), "new");  // the new file
  EXPECT_EQ(ReadFile(tmp.Path("ver/g.txt")), "g");
  EXPECT_FALSE(PathExists(tmp.Path("arc/g.txt")));       // nothing was replaced
  EXPECT_TRUE(Has(Files(), Line4("A+", S("sub/f.txt"), t0, 3)));
  EXPECT_TRUE(Has(Files(), Line4("V+", S("sub/f.txt"), t0, 3)));
  EXPECT_TRUE(Has(Files(), Line4("V+", S("g.txt"), t0, 1)));
  EXPECT_EQ(engine.Counted().ArcCount, 1);
  EXPECT_EQ(engine.Counted().ArcSize, 30);
  EXPECT_EQ(engine.Counted().VerCount, 2);
  EXPECT_EQ(engine.Counted().UpdateCount, 1);
  EXPECT_EQ(engine.Counted().CopyCount, 1);

  // A missing version copy of an unchanged file: only the version copy is made.
  ::unlink(tmp.Path("ver/g.txt").c_str());
  Check("OptVersAbgleich");
  app.Log.dxMemoFile.Clear();
  RunJob();
  EXPECT_EQ(ReadFile(tmp.Path("ver/g.txt")), "g");
  EXPECT_EQ(Starting(Files(), "V+\t").size(), 1u);
  EXPECT_TRUE(Starting(Files(), "C").size() == 1u);  // f skipped
  EXPECT_EQ(engine.Counted().VerCount, 1);
  EXPECT_EQ(engine.Blocks.DateiIst, 0);
}

TEST_F(CopyActionTest, FailedArchiveCopyBlocksTheCopy) {
  Check("OptArchiv");
  Set("ArchivPfad", tmp.Path("arc"));
  Check("APND1");
  Set("APNDPR", "after");
  Make("src/f.txt", "new", t0);
  Make("dst/f.txt", "old", t1);
  // A folder where the archive copy would go: the copy cannot take its place.
  tmp.MakeDir("arc");
  tmp.MakeDir("arc/f.txt");
  RunJob();
  EXPECT_EQ(ReadFile(D("f.txt")), "old");
  EXPECT_TRUE(HasPart(Errors(), ".FehlerOK Kopieren " + tmp.Path("arc/f.txt")));
  EXPECT_TRUE(Starting(Files(), "C>").empty());
  EXPECT_TRUE(Starting(Files(), "A+").empty());
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_EQ(app.ErrorSize, 30);
  EXPECT_EQ(engine.Blocks.DateiFehl, 1);
  EXPECT_EQ(engine.Blocks.BlockFehl, kBlock);
  EXPECT_TRUE(services.calls.empty());  // no program after a failed file
  EXPECT_TRUE(NoTempFiles(tmp.Path("arc")));
}

TEST_F(CopyActionTest, MirrorDeletesWithArchiveTwoBeforeArchiveOne) {
  Check("OptAbgleich");
  Check("OptArchiv");
  Set("ArchivPfad", tmp.Path("arc1"));
  Check("OptArchiv2");
  Set("ArchivPfad2", tmp.Path("arc2"));
  Make("src/keep.txt", "k", t0);
  Make("dst/keep.txt", "k", t0);
  Make("dst/gone.txt", "gg", t0);
  Make("dst/sub/gone2.txt", "g2g", t0);
  RunJob();
  EXPECT_FALSE(PathExists(D("gone.txt")));
  EXPECT_FALSE(PathExists(D("sub/gone2.txt")));
  EXPECT_EQ(ReadFile(D("keep.txt")), "k");
  EXPECT_EQ(ReadFile(tmp.Path("arc2/gone.txt")), "gg");
  EXPECT_EQ(ReadFile(tmp.Path("arc2/sub/gone2.txt")), "g2g");
  EXPECT_FALSE(PathExists(tmp.Path("arc1")));
  EXPECT_TRUE(Has(Files(), Line4("Z-", D("gone.txt"), t0, 2)));
  EXPECT_TRUE(Has(Files(), Line4("A+", D("sub/gone2.txt"), t0, 3)));
  EXPECT_EQ(engine.Counted().DelCount, 2);
  EXPECT_EQ(engine.Counted().DelSize, 50);
  EXPECT_EQ(engine.Counted().ArcCount, 2);
  EXPECT_EQ(engine.Blocks.DateiIst, -2);
  EXPECT_EQ(engine.Blocks.BlockIst, -2 * kBlock);
  EXPECT_TRUE(Errors().Empty()) << Errors().Text();
}

TEST_F(CopyActionTest, FailedArchiveMeansNoDeletion) {
  Check("OptAbgleich");
  Check("OptArchiv2");
  Set("ArchivPfad2", tmp.Path("arc2"));
  WriteFile(tmp.Path("arc2"), "a file where the archive folder should be");
  Make("dst/gone.txt", "gg", t0);
  RunJob();
  EXPECT_EQ(ReadFile(D("gone.txt")), "gg");
  EXPECT_TRUE(HasPart(Errors(), ".FehlerOK Archivpfad2 " + tmp.Path("arc2/gone.txt")));
  EXPECT_TRUE(Starting(Files(), "Z-").empty());
  EXPECT_EQ(engine.Counted().DelCount, 0);
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_EQ(app.ErrorSize, 20);
}

TEST_F(CopyActionTest, TestModeCountsAndListsWithoutTouchingAnything) {
  Check("OptAbgleich");
  Check("OptTest");
  Check("OptArchiv");
  Set("ArchivPfad", tmp.Path("arc"));
  Make("dst/gone.txt", "gg", t0);
  Make("src/sub/new.txt", "new", t0);
  RunJob();
  EXPECT_EQ(ReadFile(D("gone.txt")), "gg");
  EXPECT_FALSE(PathExists(D("sub")));
  EXPECT_FALSE(PathExists(tmp.Path("arc")));
  EXPECT_TRUE(Has(Files(), Line4("Z-", D("gone.txt"), t0, 2)));
  EXPECT_TRUE(Has(Files(), Line4("C+", S("sub/new.txt"), t0, 3)));
  EXPECT_EQ(Starting(Files(), "A+\t").size(), 2u);  // counted as if archived
  EXPECT_EQ(engine.Counted().DelCount, 1);
  EXPECT_EQ(engine.Counted().CopyCount, 1);
  ASSERT_EQ(services.rows.size(), 2u);
  const SyncRow& del = services.rows[0];
  EXPECT_EQ(del.Todo, SyncRow::DeleteTarget);
  EXPECT_EQ(del.TargetFolder, D(""));
  EXPECT_EQ(del.Name, "gone.txt");
  EXPECT_EQ(del.TargetSize, 20);
  const SyncRow& copy = services.rows[1];
  EXPECT_EQ(copy.Todo, SyncRow::CopyToTarget);
  EXPECT_EQ(copy.SourceFolder, S("sub/"));
  EXPECT_EQ(copy.TargetFolder, D("sub/"));
  EXPECT_EQ(copy.SourceSize, 30);
  EXPECT_EQ(copy.TargetSize, 0);
  EXPECT_EQ(copy.TargetDate, "");
}

TEST_F(CopyActionTest, CopyFailingHalfWayKeepsTheOldTargetByteForByte) {
  Opt("CopyBlockSize").SetValue(4);  // chunks of 4 KiB
  const std::string oldBytes = Pattern(10000, 2);
  const std::string newBytes = Pattern(20000, 3);
  struct Case {
    const char* what;
    int failRead, failWrite, error;
  };
  const Case cases[] = {{"write error", -1, 2, EIO}, {"full disk", -1, 2, ENOSPC}, {"read error", 2, -1, EIO}};
  for (const Case& c : cases) {
    Make("dst/big.bin", oldBytes, t1);
    Make("src/big.bin", newBytes, t0);
    FaultyCopyIo io;
    io.failRead = c.failRead;
    io.failWrite = c.failWrite;
    io.error = c.error;
    engine.SetCopyIo(&io);
    app.Log.dxMemoErr.Clear();
    app.Log.dxMemoFile.Clear();
    RunJob();
    EXPECT_EQ(ReadFile(D("big.bin")), oldBytes) << c.what;
    EXPECT_EQ(SortedNames(tmp.Path("dst")), std::vector<std::string>{"big.bin"}) << c.what;
    EXPECT_EQ(app.ErrorCount, 1) << c.what;
    EXPECT_TRUE(HasPart(Errors(), "Kopieren \r\n  " + S("big.bin") + "\r\n  " + D("big.bin") + "\r\n")) << c.what;
    EXPECT_TRUE(HasPart(Errors(), "Systemfehler:" + std::to_string(c.error) + " ")) << c.what;
    EXPECT_TRUE(Starting(Files(), "C>").empty()) << c.what;
  }
  engine.SetCopyIo(nullptr);
}

TEST_F(CopyActionTest, HaltBetweenChunksLeavesNoPartialFile) {
  Opt("CopyBlockSize").SetValue(4);
  const std::string oldBytes = Pattern(9000, 4);
  Make("dst/big.bin", oldBytes, t1);
  Make("src/big.bin", Pattern(30000, 5), t0);
  FaultyCopyIo io;
  io.beforeWrite = [&](int n) {
    if (n == 2) app.A_Halt.Tag = 1;  // pressed while the third chunk is written
  };
  engine.SetCopyIo(&io);
  RunJob();
  EXPECT_EQ(ReadFile(D("big.bin")), oldBytes);
  EXPECT_TRUE(NoTempFiles(tmp.Path("dst")));
  EXPECT_EQ(io.writes, 3);  // the copy ended at the next chunk
  EXPECT_EQ(engine.Shown().CopyImage, 19);
  EXPECT_TRUE(Starting(Files(), "C>").empty());
  engine.SetCopyIo(nullptr);
  app.A_Halt.Tag = 0;
}

TEST_F(CopyActionTest, AliasingRootsAreRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(::symlink(tmp.Path("dst").c_str(), tmp.Path("dstlink").c_str()), 0);
  struct Case {
    const char* what;
    const char* mode;
    const char* option;  // archive or version folder in use
    std::string folder;
    const char* option2;
    std::string folder2;
  };
  const Case cases[] = {
      {"archive inside the target", nullptr, "ArchivPfad", tmp.Path("dst/arc"), nullptr, ""},
      {"archive inside the target, mirror", "OptAbgleich", "ArchivPfad", tmp.Path("dst/arc"), nullptr, ""},
      {"version inside the target through a link", nullptr, "VersionPfad", tmp.Path("dstlink/ver"), nullptr, ""},
      {"target inside the archive", nullptr, "ArchivPfad", tmp.Root() + "//", nullptr, ""},
      {"archive and version folder alike", nullptr, "ArchivPfad", tmp.Path("x"), "VersionPfad",
       tmp.Root() + "//x/"},
  };
  for (const Case& c : cases) {
    SetUp();
    Make("src/a.txt", "new", t0);
    Make("dst/a.txt", "old", t1);
    Make("dst/extra.txt", "extra", t1);
    if (c.mode) Check(c.mode);
    for (auto [option, folder] : {std::pair{c.option, c.folder}, std::pair{c.option2, c.folder2}}) {
      if (!option) continue;
      Check(std::string(option) == "ArchivPfad" ? "OptArchiv" : "OptVersion");
      Set(option, folder);
    }
    app.Log.dxMemoErr.Clear();
    RunJob();
    EXPECT_TRUE(HasPart(Errors(), "überschneiden sich")) << c.what;
    EXPECT_EQ(engine.Counted().DoitCount, 0) << c.what;
    EXPECT_EQ(ReadFile(D("a.txt")), "old") << c.what;
    EXPECT_EQ(ReadFile(D("extra.txt")), "extra") << c.what;
    EXPECT_FALSE(PathExists(tmp.Path("dst/arc"))) << c.what;
    EXPECT_FALSE(PathExists(tmp.Path("dst/ver"))) << c.what;
    EXPECT_FALSE(PathExists(tmp.Path("x"))) << c.what;
  }
}

TEST_F(CopyActionTest, VanishedSourceRootDeletesNothing) {
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
    Make(std::string("src/") + n, n, t0);
    Make(std::string("dst/") + n, n, t0);
  }
  // The source is missing when the mirror pass starts.
  ASSERT_EQ(::rename(tmp.Path("src").c_str(), tmp.Path("src.away").c_str()), 0);
  engine.Run(PassMode::JobStart);
  engine.Run(PassMode::MirrorDelete);
  EXPECT_TRUE(HasPart(Errors(), "Quellordner wurde nicht gefunden, es wird nichts gelöscht"));
  EXPECT_EQ(SortedNames(tmp.Path("dst")), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

  // The source goes away while the pass runs: an empty folder takes the place of the
  // unmounted tree, and every target file would look deleted.
  ASSERT_EQ(::rename(tmp.Path("src.away").c_str(), tmp.Path("src").c_str()), 0);
  app.Log.dxMemoErr.Clear();
  bool unmounted = false;
  engine.FileScan1.OnDoitFile = [&](const std::string& p, const FindRecord& d, bool& c) {
    if (!unmounted) {
      unmounted = true;
      ASSERT_EQ(::rename(tmp.Path("src").c_str(), tmp.Path("src.away").c_str()), 0);
      tmp.MakeDir("src");
    }
    engine.FileScan1DoitFile(p, d, c);
  };
  engine.Run(PassMode::JobStart);
  engine.Run(PassMode::MirrorDelete);
  EXPECT_TRUE(unmounted);
  EXPECT_TRUE(HasPart(Errors(), "es wird nichts gelöscht"));
  EXPECT_EQ(SortedNames(tmp.Path("dst")), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(engine.Counted().DelCount, 0);
  EXPECT_EQ(engine.Counted().DoitCount, 1);  // the walk stopped at its first deletion
}

// A source folder that cannot be looked into is not an empty one: the target files
// whose counterparts cannot be checked stay, and each counts as an error.
TEST_F(CopyActionTest, MirrorKeepsFilesWhoseSourceCannotBeChecked) {
  struct Case {
    const char* name;
    bool needsNonRoot;
    void (*block)(const std::string& srcSub);
    const char* errnoText;
  };
  const Case cases[] = {
      {"folder without permission", true, [](const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 0), 0); },
       "Systemfehler:13"},
      {"link loop in place of the folder", false,
       [](const std::string& f) {
         ASSERT_EQ(::rename(f.c_str(), (f + ".moved").c_str()), 0);
         ASSERT_EQ(::symlink("sub", f.c_str()), 0);
       },
       "Systemfehler:40"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads every folder
    const std::string base = "case" + std::to_string(n++) + "/";
    auto P = [&](const std::string& rel) { return tmp.Path(base + rel); };
    Set("SuchPfad", P("src"));
    Set("ZielPfad", P("dst"));
    Check("OptAbgleich");
    Make(base + "src/sub/kept.txt", "k", t0);
    Make(base + "dst/sub/kept.txt", "old", t1);
    Make(base + "dst/gone.txt", "g", t0);
    c.block(P("src/sub"));
    app.Log.dxMemoErr.Clear();
    app.ErrorCount = 0;
    engine.ClearFileCounters();
    engine.Run(PassMode::JobStart);
    engine.Run(PassMode::MirrorDelete);
    ::chmod(P("src/sub").c_str(), 0755);
    EXPECT_EQ(ReadFile(P("dst/sub/kept.txt")), "old");
    EXPECT_FALSE(PathExists(P("dst/gone.txt")));
    EXPECT_EQ(engine.Counted().DelCount, 1);
    EXPECT_EQ(app.ErrorCount, 1);
    EXPECT_TRUE(HasPart(Errors(), "Gegenstück nicht prüfbar, nicht gelöscht: " + P("src/sub/kept.txt")))
        << Errors().Text();
    EXPECT_TRUE(HasPart(Errors(), c.errnoText)) << Errors().Text();
  }
}

TEST_F(CopyActionTest, UserLimit) {
  Check("OptZielMax");
  Opt("ZielMax").SetValue(0);
  Make("src/a.txt", "aaaa", t0);
  Make("src/big.txt", "now small", t0);
  Make("dst/big.txt", Pattern(2000), t1);  // four blocks
  RunJob();
  EXPECT_FALSE(PathExists(D("a.txt")));
  EXPECT_TRUE(HasPart(Errors(), " Benutzerlimit " + S("a.txt")));
  EXPECT_FALSE(HasPart(Errors(), ".FehlerOK"));  // not an error of the error limits
  EXPECT_EQ(engine.Blocks.DateiFehl, 1);
  EXPECT_EQ(engine.Blocks.BlockFehl, kBlock);
  EXPECT_EQ(app.ErrorCount, 1);
  EXPECT_EQ(app.ErrorSize, 40);
  // Replacing a larger file gives space back and passes the limit.
  EXPECT_EQ(ReadFile(D("big.txt")), "now small");
  EXPECT_EQ(engine.Blocks.BlockIst, kBlock);
}

TEST_F(CopyActionTest, ProgramsAroundEachFile) {
  Check("APVD1");
  Set("APVDPR", "before");
  Set("APVDPP", "p1");
  Check("APND1");
  Set("APNDPR", "after");
  Set("APNDPP", "p2");
  Make("src/a.txt", "a", t0);
  RunJob();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"before p1", "after p2"}));

  // A failed program with "abort the job" breaks it; the file itself is copied.
  services.calls.clear();
  services.programsSucceed = false;
  Check("APF");
  Make("src/b.txt", "b", t0);
  RunJob();
  EXPECT_TRUE(app.kvnBreak);
  EXPECT_EQ(ReadFile(D("b.txt")), "b");
  app.kvnBreak = false;
  Check("APF", false);
  services.programsSucceed = true;

  // Test mode: only the program before the file.
  services.calls.clear();
  Check("OptTest");
  Make("src/c.txt", "c", t0);
  RunJob();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"before p1"}));
  EXPECT_FALSE(PathExists(D("c.txt")));
}

TEST_F(CopyActionTest, RenamesBeforeAndAfterTheFile) {
  Check("APVD1");
  Set("APVDPR", " xRen ");
  Set("APVDPP", "renamed.txt");
  Make("src/a.txt", "a", t0);
  RunJob();
  EXPECT_EQ(ReadFile(D("renamed.txt")), "a");
  EXPECT_FALSE(PathExists(D("a.txt")));
  EXPECT_TRUE(Has(app.Log.dxMemoExt, " xRen alt : " + D("a.txt")));
  EXPECT_TRUE(Has(app.Log.dxMemoExt, " xRen neu : " + D("renamed.txt")));

  Check("APVD1", false);
  Check("APND1");
  Set("APNDPR", "xren");
  Set("APNDPP", "after.txt");
  Make("src/b.txt", "b", t0);
  RunJob();
  EXPECT_EQ(ReadFile(D("after.txt")), "b");
  EXPECT_FALSE(PathExists(D("b.txt")));
  EXPECT_TRUE(Has(app.Log.dxMemoExt, " xRen neu : " + D("after.txt") + " OK"));
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(CopyActionTest, DeleteBeforeOverwrite) {
  Check("OptDelOverwrite");
  Check("OptNurNeu", false);
  Make("src/g.txt", "new", t0);
  Make("dst/g.txt", "old", t1);
  RunJob();
  EXPECT_EQ(ReadFile(D("g.txt")), "new");
  EXPECT_TRUE(Errors().Empty()) << Errors().Text();

  // A target that cannot be replaced: the four messages, then the copy fails on its own.
  Make("src/f.txt", "f", t0);
  tmp.MakeDir("dst/f.txt");
  app.Log.dxMemoErr.Clear();
  RunJob();
  for (const std::string& m : {"(OptDelOver) #1 Löschen " + D("f.txt"),
                               "(OptDelOver) #2 Löschen " + D("f.txt") + " noch vorhanden, 1 Sekunde warten...",
                               "(OptDelOver) #3 Löschen " + D("f.txt"),
                               "(OptDelOver) #4 Löschen " + D("f.txt") + " nicht erfolgreich"})
    EXPECT_TRUE(HasPart(Errors(), m)) << m;
  EXPECT_TRUE(HasPart(Errors(), "Kopieren \r\n  " + S("f.txt")));
  EXPECT_TRUE(DirExistsW(D("f.txt")));
  EXPECT_EQ(app.ErrorCount, 1);
}

TEST_F(CopyActionTest, ArchiveBitOfTheSource) {
  Make("src/probe", "p", t0);
  if (!SetDosAttributes(S("probe"), faArchive | faSysFile) || (GetDosAttributes(S("probe")) & faSysFile) == 0)
    GTEST_SKIP() << "no extended attributes here";
  ::unlink(S("probe").c_str());
  Opt("OptArchivBit").SetState(CheckState::Checked);  // incremental
  for (int d = 0; d < 7; ++d) Opt("OptArchivBitWTVoll").SetItemChecked(d, true);
  Make("src/same.txt", "s", t0);
  Make("dst/same.txt", "s", t0);
  Make("src/new.txt", "n", Now());
  // A test run leaves every bit as it is.
  Check("OptTest");
  RunJob();
  EXPECT_NE(GetDosAttributes(S("same.txt")) & faArchive, 0);
  EXPECT_NE(GetDosAttributes(S("new.txt")) & faArchive, 0);
  EXPECT_FALSE(PathExists(D("new.txt")));
  Check("OptTest", false);
  RunJob();
  // A full-backup day: the skipped file and the copied file both lose the bit.
  EXPECT_EQ(GetDosAttributes(S("same.txt")) & faArchive, 0);
  EXPECT_EQ(GetDosAttributes(S("new.txt")) & faArchive, 0);
  EXPECT_EQ(ReadFile(D("new.txt")), "n");

  // Any other day: old files are left out, the changed file is copied and cleared.
  for (int d = 0; d < 7; ++d) Opt("OptArchivBitWTVoll").SetItemChecked(d, false);
  engine.ArchiveBitReference = Now() - 8.0;  // as the job's start sets it
  Make("src/old.txt", "o", t1);              // older than that
  Make("src/new.txt", "n2", Now() + 20.0 / 86400);
  RunJob();
  EXPECT_FALSE(PathExists(D("old.txt")));
  EXPECT_NE(GetDosAttributes(S("old.txt")) & faArchive, 0);
  EXPECT_EQ(ReadFile(D("new.txt")), "n2") << Files().Text() << Errors().Text();
  EXPECT_EQ(GetDosAttributes(S("new.txt")) & faArchive, 0);
}

TEST_F(CopyActionTest, DeletePassesSixFiveAndSeven) {
  // Pass 6: the target files that the source holds go.
  Check("OptDelete2");
  Make("src/a.txt", "a", t0);
  Make("dst/a.txt", "aa", t0);
  Make("dst/b.txt", "b", t0);
  RunJob();
  EXPECT_FALSE(PathExists(D("a.txt")));
  EXPECT_EQ(ReadFile(D("b.txt")), "b");
  EXPECT_TRUE(Has(Files(), Line4("D-", D("a.txt"), t0, 1)));
  EXPECT_EQ(engine.Counted().DelCount, 1);
  EXPECT_EQ(engine.Blocks.DateiIst, -1);

  // Pass 5: the files of the target that pass the filters go.
  Check("OptDelete2", false);
  Check("OptDelete");
  Set("SuchDatei", "*.tmp");
  Make("dst/x.tmp", "x", t0);
  RunJob();
  EXPECT_FALSE(PathExists(D("x.tmp")));
  EXPECT_EQ(ReadFile(D("b.txt")), "b");
  EXPECT_TRUE(Has(Files(), Line4("Z-", D("x.tmp"), t0, 1)));

  // Pass 7: version copies whose source is gone.
  Check("OptDelete", false);
  Set("SuchDatei", "*");
  Check("OptAbgleich");
  Check("OptVersAbgleich");
  Check("OptVersion");
  Set("VersionPfad", tmp.Path("ver"));
  Make("ver/old.txt", "o", t0);
  Make("ver/a.txt", "a", t0);
  RunJob();
  EXPECT_FALSE(PathExists(tmp.Path("ver/old.txt")));
  EXPECT_EQ(ReadFile(tmp.Path("ver/a.txt")), "a");
  EXPECT_TRUE(Has(Files(), Line4("V-", tmp.Path("ver/old.txt"), t0, 1)));
}

TEST_F(CopyActionTest, WhatAKilledRunLeftGoesHoweverYoungAndARunningCopysStays) {
  // The name of a killed run's file says that its writer is gone: the next run removes
  // it however young it is. A running copy's file stays however old it is.
  const std::string stale = "sub/" + ExtractFileName(LeftoverTempPath("f.txt"));
  const std::string running = "sub/" + ExtractFileName(NewTempFilePath("g.txt"));
  Make("dst/" + stale, "half", t1);
  Make("dst/" + running, "half", t1);
  Make("src/sub/f.txt", "new", t0);
  engine.StaleTempAgeSeconds = 0;
  RunJob();
  EXPECT_FALSE(PathExists(D(stale)));
  EXPECT_TRUE(PathExists(D(running)));
  EXPECT_EQ(ReadFile(D("sub/f.txt")), "new");
}

TEST_F(CopyActionTest, StaleTemporaryFilesGoAtThePassStart) {
  // An older version's name says nothing of its writer: it waits its time.
  const std::string stale = "sub/" + ExtractFileName(UnmarkedTempPath("f.txt"));
  Make("dst/" + stale, "half", t1);
  Make("dst/sub/f.txt", "old", t1);
  Make("src/sub/f.txt", "new", t0);
  RunJob();
  // Young enough to belong to a copy running now: it stays.
  EXPECT_TRUE(PathExists(D(stale)));
  engine.StaleTempAgeSeconds = 0;
  Make("src/sub/f.txt", "newer", Now());
  app.Log.dxMemoAll.Clear();
  engine.Run(PassMode::ClearLog);
  RunJob();
  EXPECT_FALSE(PathExists(D(stale)));
  EXPECT_EQ(ReadFile(D("sub/f.txt")), "newer");
}

TEST_F(CopyActionTest, FlatTargetWithSourcePathPrefix) {
  struct Case {
    std::string folder, prefix;
  };
  for (const Case& c : {Case{"//srv/share/dir/", "srv_share_dir_"}, Case{"/data/sub/", "_data_sub_"},
                        Case{"C:/data/", "C_data_"}, Case{"", ""}})
    EXPECT_EQ(FlatTargetPrefix(c.folder), c.prefix) << c.folder;

  Check("OptOnePfad");
  Check("OptQuellAll");
  Make("src/sub/f.txt", "f", t0);
  Make("src/g.txt", "g", t0);
  RunJob();
  EXPECT_EQ(ReadFile(D(FlatTargetPrefix(S("sub/")) + "f.txt")), "f");
  EXPECT_EQ(ReadFile(D(FlatTargetPrefix(S("")) + "g.txt")), "g");
  EXPECT_FALSE(PathExists(D("sub")));
}

TEST_F(CopyActionTest, TheAttributeOptionsGiveTheCopyItsReadOnlyBit) {
  // Read-only is the bit every file system keeps (the owner's write permission).
  struct Case {
    const char* name;
    bool AttrKeepMask;    // OptAKR
    CheckState onTarget;    // OptAZR: set, cleared, or as the source gives it
    bool sourceReadOnly;
    bool targetReadOnly;
  };
  const Case cases[] = {
      {"taken over unchanged", true, CheckState::Grayed, true, true},
      {"a writable source gives a writable copy", true, CheckState::Grayed, false, false},
      {"not taken over from the source", false, CheckState::Grayed, true, false},
      {"set on every copy", true, CheckState::Checked, false, true},
      {"set although not taken over", false, CheckState::Checked, false, true},
      {"cleared on every copy", true, CheckState::Unchecked, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* tree : {"src", "dst"}) {
      std::filesystem::remove_all(tmp.Path(tree));
      tmp.MakeDir(tree);
    }
    const std::string source = Make("src/a.txt", "a", t0);
    ASSERT_EQ(::chmod(source.c_str(), c.sourceReadOnly ? 0444 : 0644), 0);
    Check("OptAKR", c.AttrKeepMask);
    Opt("OptAZR").SetState(c.onTarget);
    // As a start runs the job: the rule is built as the job's repetition begins.
    engine.Run(PassMode::ResetCounters);
    engine.Run(PassMode::JobStart);
    engine.JobStart();
    ASSERT_EQ(ReadFile(D("a.txt")), "a") << Errors().Text();
    EXPECT_EQ((GetDosAttributes(D("a.txt")) & faReadOnly) != 0, c.targetReadOnly);
    EXPECT_EQ((GetDosAttributes(source) & faReadOnly) != 0, c.sourceReadOnly);
  }
}

}  // namespace
}  // namespace kv::test
