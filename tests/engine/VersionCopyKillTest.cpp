// A copy with a version folder on another file system, its copies made final in batches,
// killed at every step of making them final (each flush and each rename), then run again:
// every target then has its version copy, byte for byte, and no temporary file is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CopyFaults.h"
#include "EngineFixture.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Counts the calls that make a batch final and ends the process, as a kill would, at the
// one numbered killAt (from 0; -1: none).
class KillingCommitIo : public UserSpaceCopyIo {
 public:
  int killAt = -1;
  int steps = 0;
  int Fsync(int fd) override {
    Step();
    return CopyIo::Fsync(fd);
  }
  int SyncFs(int fd) override {
    Step();
    return CopyIo::SyncFs(fd);
  }
  int Rename(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    Step();
    return CopyIo::Rename(fromDir, from, toDir, to);
  }
  int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    Step();
    return CopyIo::RenameNoReplace(fromDir, from, toDir, to);
  }
  int LinkNoReplace(int fd, int toDir, const std::string& to) override {
    Step();
    return CopyIo::LinkNoReplace(fd, toDir, to);
  }

 private:
  void Step() {
    if (steps++ == killAt) ::_exit(9);
  }
};

class VersionCopyKill : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    struct stat a {}, b {};
    if (::stat("/dev/shm", &b) != 0 || ::stat(tmp.Root().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
      GTEST_SKIP() << "no second file system at hand";
    shm = std::make_unique<TempDir>("/dev/shm");
    ASSERT_FALSE(shm->Root().empty());
    versions = shm->Path("ver");
    UncheckPassOptions();
    for (const char* n : {"APV", "APN", "APVD1", "APND1", "XPV", "XPN", "OptArchivBit2", "OptDelOverwrite"})
      Check(n, false);
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    Check("OptNurNeu");
    Check("OptVersion");
    Set("VersionPfad", versions);
    // Six files and their version copies in batches of three files: two full batches,
    // one of them made final while the walk goes on.
    const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
    for (int i = 0; i < 6; ++i)
      Make("src/" + std::string(i % 2 ? "a/" : "b/") + "f" + std::to_string(i) + ".txt",
           "Inhalt " + std::to_string(i), t);
    engine.FileScan1.Plan.Limits.CommitBatchFiles = 3;
  }
  void TearDown() override {
    engine.SetCopyIo(nullptr);
    shm.reset();
    EngineTest::TearDown();
  }
  // A run of its own, as a rerun of the program is: it clears away what a killed run left.
  void RunJob() {
    engine.Run(PassMode::ClearLog);
    RunTheJob();
  }
  void Clear() {
    for (const std::string& d : {tmp.Path("dst"), versions}) {
      fs::remove_all(d);
      fs::create_directories(d);
    }
  }
  // The regular files below root, by their path below it (temporary files too).
  static std::vector<std::string> Files(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::unique_ptr<TempDir> shm;
  std::string versions;
};

TEST_F(VersionCopyKill, EveryTargetHasItsVersionCopyAfterTheRerun) {
  // The steps of a whole run, counted once.
  KillingCommitIo counting;
  engine.SetCopyIo(&counting);
  RunJob();
  engine.SetCopyIo(nullptr);
  const std::vector<std::string> sources = Files(tmp.Path("src"));
  ASSERT_EQ(Files(tmp.Path("dst")), sources);
  ASSERT_EQ(Files(versions), sources);
  const int steps = counting.steps;
  ASSERT_GT(steps, 6);

  for (int k = 0; k < steps; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k));
    Clear();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillingCommitIo killing;
      killing.killAt = k;
      engine.SetCopyIo(&killing);
      RunJob();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the run ended before the step";

    RunJob();
    EXPECT_EQ(Files(tmp.Path("dst")), sources);
    EXPECT_EQ(Files(versions), sources);
    for (const std::string& rel : sources) {
      EXPECT_EQ(ReadFile(tmp.Path("dst/" + rel)), ReadFile(tmp.Path("src/" + rel))) << rel;
      EXPECT_EQ(ReadFile(versions + "/" + rel), ReadFile(tmp.Path("src/" + rel))) << rel;
    }
  }
}

}  // namespace
}  // namespace kv::test
