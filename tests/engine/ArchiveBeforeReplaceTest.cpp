// A target that is replaced is first copied into the archive folder. Whatever rename
// fails, the old target is never gone: it is in the archive, or it is still the target,
// in batches of deferred copies as in copies made final one by one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "CopyFaults.h"
#include "EngineFixture.h"
#include "engine/walk/TempCopy.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/state/ExitStatus.h"

namespace kv::test {
namespace {

// Fails the rename (or link) that makes a copy named `name` final in `folder`.
class RenameIntoFails : public UserSpaceCopyIo {
 public:
  // Compared as plain text with the path the kernel reports for an open directory, so an entry
  // that runs through a symbolic link would not match and the fault would never fire.
  std::vector<std::string> folders;  // canonical paths
  std::string name;
  // Judged by the destination alone: the source is a temporary name that the test does not know.
  // The neighbouring file g.txt passes through to the real call.
  int Rename(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    if (Hit(toDir, to)) return Fail();
    return CopyIo::Rename(fromDir, from, toDir, to);
  }
  int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    if (Hit(toDir, to)) return Fail();
    return CopyIo::RenameNoReplace(fromDir, from, toDir, to);
  }
  // Overridden as well as the two renames, because a copy can also get its final name by linking
  // an open file. Without it, such a copy would slip past the fault.
  int LinkNoReplace(int fd, int toDir, const std::string& to) override {
    if (Hit(toDir, to)) return Fail();
    return CopyIo::LinkNoReplace(fd, toDir, to);
  }

 private:
  // The calls carry a directory descriptor, not a path, so the folder is looked up through
  // /proc/self/fd. A descriptor that cannot be resolved counts as no hit, and the real call goes
  // ahead.
  bool Hit(int dir, const std::string& to) const {
    if (to != name) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char path[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t len = ::readlink(link, path, sizeof path - 1);
    if (len <= 0) return false;
    const std::string folder(path, static_cast<std::size_t>(len));
    for (const std::string& f : folders)
      if (f == folder) return true;
    return false;
  }
  // Behaves like a failed system call: errno is set, -1 comes back and nothing on disk has moved.
  static int Fail() {
    errno = EIO;
    return -1;
  }
};

// Starts no process and reports success, so the one-by-one cases depend on no installed command.
class AfterFile : public ProgramRunner {
 public:
  bool RunProgram(RunContext&, const ProgramLine&) override { return true; }
};

enum class Stage { ArchiveRename, NewRename, Both };
// Batch keeps the engine's own limit, BatchOfOne sets the limit to one file, and OneByOne
// configures a program after each file.
enum class Commit { Batch, BatchOfOne, OneByOne };

struct FaultCase {
  const char* name;
  Stage stage;
  Commit commit;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; otherwise failures print raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ArchiveBeforeReplace : public EngineTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    for (const char* n : {"JobCountLoop", "NoFilesStop", "APV", "APN", "APVD1", "APND1", "XPV", "XPN", "XMP", "JMP",
                          "SaveLog", "MaxErrorsStop", "MaxErrorsStopAll", "OptDelOverwrite", "OptArchivBit2"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    Opt("AXX").SetState(CheckState::Unchecked);
    Opt("OptWindows").SetItemIndex(0);
    RunServices s;
    s.Programs = &programs;
    engine.SetServices(s);
    // Stays empty if the run never reports its end, which the test checks before it reads the
    // summary.
    app.RunEnded = [this](const RunState::RunSummary& r) { summary = r; };
  }
  void TearDown() override {
    // io belongs to this class and is destroyed before the base part, so the engine must let go of
    // it first.
    engine.SetCopyIo(nullptr);
    EngineTest::TearDown();
  }
  static bool NoTempFiles(const std::string& folder) {
    for (const std::string& n : SortedNames(folder))
      if (IsTempFileName(n)) return false;
    return true;
  }

  AfterFile programs;
  RenameIntoFails io;
  std::optional<RunState::RunSummary> summary;
};

TEST_P(ArchiveBeforeReplace, TheOldTargetIsNeverGone) {
  const FaultCase& c = GetParam();
  const TDateTime t0 = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  // 25 hours older than the source, so f.txt is due to be replaced.
  const TDateTime t1 = EncodeDateTime(2025, 3, 3, 9, 0, 0);
  Check("OptArchiv");
  Set("ArchivPfad", tmp.Path("arc"));
  Make("src/f.txt", "new bytes", t0);
  Make("dst/f.txt", "old bytes", t1);
  Make("src/g.txt", "a file beside it", t0);
  tmp.MakeDir("arc");
  // A program after each file makes every copy final at once.
  if (c.commit == Commit::OneByOne) {
    Check("APND1");
    Set("APNDPR", "after");
  }
  if (c.commit == Commit::BatchOfOne) engine.FileScan1.Plan.Limits.CommitBatchFiles = 1;
  io.name = "f.txt";
  // Each test excludes the opposite stage, so Both passes the two conditions and gets both
  // folders. canonical needs existing folders, which is why the files and arc are made first.
  if (c.stage != Stage::NewRename) io.folders.push_back(std::filesystem::canonical(tmp.Path("arc")).string());
  if (c.stage != Stage::ArchiveRename) io.folders.push_back(std::filesystem::canonical(tmp.Path("dst")).string());
  engine.SetCopyIo(&io);
  app.A_Start.Tag = 1;
  engine.A_StartExecute();

  // Holds in every stage: a failed archive copy must also stop the replacement that depends on it.
  EXPECT_EQ(ReadFile(tmp.Path("dst/f.txt")), "old bytes");
  if (c.stage == Stage::NewRename)
    EXPECT_EQ(ReadFile(tmp.Path("arc/f.txt")), "old bytes");
  else
    EXPECT_FALSE(PathExists(tmp.Path("arc/f.txt")));
  EXPECT_EQ(ReadFile(tmp.Path("dst/g.txt")), "a file beside it");
  EXPECT_TRUE(NoTempFiles(tmp.Path("dst")));
  EXPECT_TRUE(NoTempFiles(tmp.Path("arc")));

  const StringList& errors = app.Log.dxMemoErr;
  // With Both, the error names the archive path, since that rename fails first and the new file's
  // rename is not reported.
  if (c.stage == Stage::NewRename)
    EXPECT_TRUE(HasPart(errors, tmp.Path("dst/f.txt"))) << errors.Text();
  else
    EXPECT_TRUE(HasPart(errors, ".FehlerOK Kopieren " + tmp.Path("arc/f.txt"))) << errors.Text();
  ASSERT_TRUE(summary.has_value());
  // rfind from position 0 is a prefix test, so the rest of the line is not compared. The one copy
  // is g.txt, the one error f.txt.
  EXPECT_EQ(RunSummaryLine(*summary).rfind("KARVENO: 1 kopiert, 0 übersprungen, 0 gelöscht, 1 Fehler; ", 0), 0u)
      << RunSummaryLine(*summary);
  EXPECT_EQ(engine.Blocks.DateiFehl, 1);
  EXPECT_EQ(FinalExitStatus(app), Code(ExitStatus::RunErrors));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ArchiveBeforeReplace,
    ::testing::Values(FaultCase{"ArchiveRenameFailsInABatch", Stage::ArchiveRename, Commit::Batch},
                      FaultCase{"NewRenameFailsInABatch", Stage::NewRename, Commit::Batch},
                      FaultCase{"BothFailInABatch", Stage::Both, Commit::Batch},
                      // The batch is full after the archive copy: the copy that waits for
                      // it goes with it.
                      FaultCase{"ArchiveRenameFailsInBatchesOfOne", Stage::ArchiveRename, Commit::BatchOfOne},
                      FaultCase{"NewRenameFailsInBatchesOfOne", Stage::NewRename, Commit::BatchOfOne},
                      FaultCase{"ArchiveRenameFailsOneByOne", Stage::ArchiveRename, Commit::OneByOne},
                      FaultCase{"NewRenameFailsOneByOne", Stage::NewRename, Commit::OneByOne},
                      FaultCase{"BothFailOneByOne", Stage::Both, Commit::OneByOne}),
    [](const ::testing::TestParamInfo<FaultCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kv::test
