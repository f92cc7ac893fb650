// The line a run ends with counts each entry the run walks once, whatever the job's mode:
// copied, skipped, deleted or failed. The statistics block of the protocol sums the
// passes, so where a deleting pass and then the copy pass both skip an entry, the block
// counts it for each pass and the line once. A tree with every kind of entry: files,
// special files, links of each sort, a file whose copy cannot be renamed into place and
// one that cannot be read.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CopyFaults.h"
#include "EngineFixture.h"
#include "jobs/cmdline/CommandLineChecks.h"
#include "jobs/jobfile/JobFile.h"
#include "jobs/state/ExitStatus.h"

namespace kv::test {
namespace {

// Fails the rename (or link) that makes a copy named "bad.txt" final, and every read of
// an open "locked.txt" (a file mode takes nothing from a test run as root).
class RenameAndReadFaults : public UserSpaceCopyIo {
 public:
  int Rename(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    if (Bad(to)) return Fail();
    return CopyIo::Rename(fromDir, from, toDir, to);
  }
  int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    if (Bad(to)) return Fail();
    return CopyIo::RenameNoReplace(fromDir, from, toDir, to);
  }
  int LinkNoReplace(int fd, int toDir, const std::string& to) override {
    if (Bad(to)) return Fail();
    return CopyIo::LinkNoReplace(fd, toDir, to);
  }
  ssize_t Pread(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t len = ::readlink(link, path, sizeof path - 1);
    if (len > 0 && std::string(path, static_cast<std::size_t>(len)).ends_with("/locked.txt")) return Fail();
    return CopyIo::Pread(fd, buf, n, offset);
  }

 private:
  static bool Bad(const std::string& to) { return to == "bad.txt" || to.ends_with("/bad.txt"); }
  static int Fail() {
    errno = EIO;
    return -1;
  }
};

// What the line and the block say.
struct Counts {
  long long copied = 0, skipped = 0, deleted = 0, errors = 0;
  bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os) {
  *os << c.copied << " kopiert, " << c.skipped << " übersprungen, " << c.deleted << " gelöscht, " << c.errors
      << " Fehler";
}

struct ModeCase {
  const char* name;
  std::vector<const char*> options;  // checked on top of a plain copy
  Counts want;
  int status;
  // Files whose version copy was the whole work: copied for the line, and in the block
  // only among "Versioniert".
  long long versionOnly = 0;
  // Entries a deleting pass skipped before the copy pass skipped them again: once in the
  // line, twice in the block.
  long long skippedTwice = 0;
  // In place of the tree below: four files, each as in the target.
  bool unchanged = false;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SummaryCountsOfJobs : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    for (const char* n : {"JobCountLoop", "NoFilesStop", "APV", "APN", "APVD1", "APND1",
                          "XPV", "XPN", "XMP", "JMP", "SaveLog", "MaxErrorsStop", "MaxErrorsStopAll",
                          "OptDelOverwrite", "OptArchivBit2"})
      Check(n, false);
    Check("OptNurNeu");  // a target of the same date stays
    Opt("OptArchivBit").SetState(CheckState::Unchecked);
    Opt("AXX").SetState(CheckState::Unchecked);
    Opt("OptWindows").SetItemIndex(0);
    Set("VersionPfad", tmp.Path("ver"));
    engine.SetCopyIo(&io);
    app.RunEnded = [this](const RunState::RunSummary& s) { summary = s; };
  }
  void TearDown() override {
    engine.SetCopyIo(nullptr);
    EngineTest::TearDown();
  }

  void MakeTree() {
    const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
    Make("src/a.txt", "new file", t);
    Make("src/same.txt", "same", t);
    Make("dst/same.txt", "same", t);
    Make("dst/only.txt", "only in the target", t);
    Make("src/bad.txt", "renamed into place: fails", t);
    Make("src/locked.txt", "cannot be read", t);
    ::chmod(tmp.Path("src/locked.txt").c_str(), 0);
    Make("elsewhere/f.txt", "through a link", t);
    tmp.MakeDir("elsewhere/folder");
    tmp.MakeDir("dst/sub");
    ASSERT_EQ(::mkfifo(tmp.Path("src/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tmp.Path("dst/pipe").c_str(), 0600), 0);
    Socket(tmp.Path("src/sock"));
    ASSERT_EQ(::symlink(tmp.Path("nowhere").c_str(), tmp.Path("src/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", tmp.Path("src/loop").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.Path("elsewhere/folder").c_str(), tmp.Path("src/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.Path("elsewhere/f.txt").c_str(), tmp.Path("src/filelink").c_str()), 0);
  }
  void MakeUnchangedTree() {
    const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt"}) {
      Make(std::string("src/") + name, name, t);
      Make(std::string("dst/") + name, name, t);
    }
  }
  void Socket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path) << path;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ::close(fd);
  }

  // The counts of the statistics block a pass ends with, the last one of the job.
  Counts Block() const {
    std::map<std::string, long long> files;
    long long errors = -1;
    bool inFiles = false;
    for (const std::string& l : app.Log.dxMemoAll) {
      if (l.rfind("|   ", 0) == 0 && l.rfind("|     ", 0) != 0) inFiles = l == "|   Dateien";
      const std::size_t colon = l.find(" : ");
      if (l.rfind("|     ", 0) != 0 || colon == std::string::npos) continue;
      std::string digits;
      for (char c : l.substr(colon + 3))
        if (c >= '0' && c <= '9') digits += c;
      const std::string label = l.substr(6, colon - 6);
      if (inFiles) files[label] = std::stoll(digits);
      if (label.rfind("Alle Aufträge", 0) == 0) errors = std::stoll(digits);
    }
    Counts c;
    c.copied = files["Kopiert Neu  "] + files["Aktualisiert "] + files["Überschrieben"] + files["Identisch    "];
    c.skipped = files["Übersprungen "];
    c.deleted = files["Gelöscht     "];
    c.errors = errors;
    return c;
  }

  RenameAndReadFaults io;
  std::optional<RunState::RunSummary> summary;
};

class SummaryCounts : public SummaryCountsOfJobs, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SummaryCounts, LineBlockAndStatusAgree) {
  const ModeCase& c = GetParam();
  if (c.unchanged)
    MakeUnchangedTree();
  else
    MakeTree();
  for (const char* n : c.options) Check(n);
  app.A_Start.Tag = 1;
  engine.A_StartExecute();

  ASSERT_TRUE(summary.has_value());
  const Counts line{summary->copied, summary->skipped, summary->deleted, summary->errors};
  EXPECT_EQ(line, c.want);
  Counts block = c.want;
  block.copied -= c.versionOnly;
  block.skipped += c.skippedTwice;
  EXPECT_EQ(Block(), block);
  char text[160];
  std::snprintf(text, sizeof text, "KARVENO: %lld kopiert, %lld übersprungen, %lld gelöscht, %lld Fehler; ",
                c.want.copied, c.want.skipped, c.want.deleted, c.want.errors);
  EXPECT_EQ(RunSummaryLine(*summary).rfind(text, 0), 0u) << RunSummaryLine(*summary);
  EXPECT_EQ(FinalExitStatus(app), c.status);
  if (c.unchanged) return;

  // Nothing of the entries that were passed over or failed reached the target.
  for (const char* name : {"fifo", "sock", "dangling", "loop", "dirlink", "bad.txt"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp.Path(std::string("dst/") + name))))
        << name;
  // What the links lead to is no part of the job.
  EXPECT_EQ(ReadFile(tmp.Path("elsewhere/f.txt")), "through a link");
}

// Each job of a run starts its counters anew; the line counts the files of all of them.
TEST_F(SummaryCountsOfJobs, ARunOfAllJobsCountsEveryJob) {
  const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  Make("src/a.txt", "a", t);
  Make("src/b.txt", "b", t);
  Make("src2/c.txt", "c", t);
  Make("dst2/c.txt", "c", t);
  tmp.MakeDir("dst2");
  JobSession& s = app.Session;
  s.JobList.Add("Eins", CheckState::Checked);
  s.JobList.Add("Zwei", CheckState::Checked);
  s.JobIndex = 0;
  s.JobSection = "job0";
  ASSERT_TRUE(SaveJob(s));
  Set("SuchPfad", tmp.Path("src2"));
  Set("ZielPfad", tmp.Path("dst2"));
  s.JobIndex = 1;
  s.JobSection = "job1";
  ASSERT_TRUE(SaveJob(s));
  app.A_Start.Tag = 1;
  engine.A_StartExecute();
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(RunSummaryLine(*summary).rfind("KARVENO: 2 kopiert, 1 übersprungen, 0 gelöscht, 0 Fehler; ", 0), 0u)
      << RunSummaryLine(*summary);
  EXPECT_EQ(FinalExitStatus(app), Code(ExitStatus::Ok));
}

// A profile's lock link points at nothing while the browser is closed: such links are
// skipped, and a run with nothing else amiss ends without error.
TEST_F(SummaryCountsOfJobs, LinksToNothingAloneLeaveTheRunWithoutError) {
  Make("src/a.txt", "a", EncodeDateTime(2025, 3, 4, 10, 0, 0));
  tmp.MakeDir("src/profile");
  ASSERT_EQ(::symlink("host:12345", tmp.Path("src/profile/lock").c_str()), 0);
  ASSERT_EQ(::symlink("loop", tmp.Path("src/loop").c_str()), 0);
  app.A_Start.Tag = 1;
  engine.A_StartExecute();
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(RunSummaryLine(*summary).rfind("KARVENO: 1 kopiert, 2 übersprungen, 0 gelöscht, 0 Fehler; ", 0), 0u)
      << RunSummaryLine(*summary);
  EXPECT_EQ(FinalExitStatus(app), Code(ExitStatus::Ok));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp.Path("dst/profile/lock"))));
  EXPECT_TRUE(app.Log.dxMemoErr.Empty()) << app.Log.dxMemoErr.Text();
}

// A two-way sync meets a file in both trees: the line counts it once, by the copy of the
// way back, else by what the copy pass does with it, else (the source never had it) by
// the way back's skip.
TEST_F(SummaryCountsOfJobs, ATwoWaySyncCountsEachFileOnce) {
  engine.SetCopyIo(nullptr);
  const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  const struct {
    const char* name;
    TDateTime source, target;  // 0: not there
    long long copied, skipped;
  } cases[] = {
      {"only in the source", t, 0, 1, 0},
      {"only in the target", 0, t, 1, 0},
      {"the same on both sides", t, t, 0, 1},
      {"newer in the source", t + 1, t, 1, 0},
      {"newer in the target", t, t + 1, 1, 0},
  };
  Check("OptSync");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = "sync" + std::to_string(n++) + "/";
    tmp.MakeDir(base.substr(0, base.size() - 1));
    tmp.MakeDir(base + "src");
    tmp.MakeDir(base + "dst");
    const bool same = c.source == c.target;  // then the two files are equal, text and time
    if (c.source != 0) Make(base + "src/f.txt", same ? "same" : "source", c.source);
    if (c.target != 0) Make(base + "dst/f.txt", same ? "same" : "target", c.target);
    Set("SuchPfad", tmp.Path(base + "src"));
    Set("ZielPfad", tmp.Path(base + "dst"));
    summary.reset();
    app.A_Start.Tag = 1;
    engine.A_StartExecute();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->copied, c.copied);
    EXPECT_EQ(summary->skipped, c.skipped);
    EXPECT_EQ(summary->errors, 0);
    EXPECT_EQ(ReadFile(tmp.Path(base + "src/f.txt")), ReadFile(tmp.Path(base + "dst/f.txt")));
  }
}

// In the source: a.txt (new), same.txt (as in the target), bad.txt (its rename fails),
// locked.txt (its read fails), fifo, sock, dangling (a link to nothing), loop (a link to
// itself), dirlink (a link to a folder), filelink (a link to a file). In the target:
// same.txt, only.txt, pipe (a FIFO) and the folder sub.
// A copy pass fails on bad.txt and locked.txt (2 errors); it skips same.txt, fifo, sock,
// dirlink, and the links to nothing, dangling and loop. The deleting passes read no
// file: they skip, and the line counts only what they delete or fail to delete.
INSTANTIATE_TEST_SUITE_P(
    Modes, SummaryCounts,
    ::testing::Values(
        // a.txt, filelink copied.
        ModeCase{"Copy", {}, {2, 6, 0, 2}, Code(ExitStatus::RunErrors)},
        // Pass 2 deletes only.txt and skips same.txt and pipe; pass 1 as the copy.
        ModeCase{"Mirror", {"OptAbgleich"}, {2, 6, 1, 2}, Code(ExitStatus::RunErrors), 0, 2},
        // Nothing to do: pass 2 and pass 1 both skip each of the four files.
        ModeCase{"MirrorWithNothingChanged", {"OptAbgleich"}, {0, 4, 0, 0}, Code(ExitStatus::Ok), 0, 4, true},
        // Pass 2, then pass 7 over the version folder, then pass 1 with version copies:
        // same.txt gets only its version copy; bad.txt's version copy fails as well.
        ModeCase{"MirrorWithVersions", {"OptAbgleich", "OptVersAbgleich", "OptVersion"}, {3, 5, 1, 3},
                 Code(ExitStatus::RunErrors), 1, 2},
        // Pass 3 copies only.txt into the source and skips same.txt and pipe; pass 1 then
        // skips only.txt and same.txt again: the line counts only.txt as the copy it was
        // and same.txt once.
        ModeCase{"TwoWaySync", {"OptSync"}, {3, 7, 0, 2}, Code(ExitStatus::RunErrors), 0, 2},
        // Nothing to do: pass 3 and pass 1 both skip each of the four files.
        ModeCase{"TwoWaySyncWithNothingChanged", {"OptSync"}, {0, 4, 0, 0}, Code(ExitStatus::Ok), 0, 4, true},
        // Into dst and dst/sub: same.txt is copied into sub; every entry is met twice.
        // The flat walk of the source takes no folder: the folder link is skipped for
        // each target folder.
        ModeCase{"EveryTargetFolder", {"OptZielAll"}, {5, 11, 0, 4}, Code(ExitStatus::RunErrors)},
        // Deletes same.txt and only.txt of the target; the FIFO stays.
        ModeCase{"DeleteByFilter", {"OptDelete"}, {0, 1, 2, 0}, Code(ExitStatus::Ok)},
        // Deletes the target's same.txt; every other entry of the source is skipped.
        ModeCase{"DeleteTheSourcesFiles", {"OptDelete2"}, {0, 9, 1, 0}, Code(ExitStatus::Ok)},
        // A move renames: locked.txt goes unread; same.txt's source goes, its target
        // being equal; filelink is moved as the file it leads to.
        ModeCase{"Move", {"OptMove"}, {4, 5, 0, 1}, Code(ExitStatus::RunErrors)}),
    [](const ::testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kv::test
