// The program copies and mirrors a tree from the command line without a window, and
// saves the run's protocol files.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunTest.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class CopyRunEndToEnd : public test::ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    src = home + "/src";
    dst = home + "/dst";
  }

  void Write(const std::string& path, const std::string& bytes, TDateTime when) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteFileAtomic(path, bytes).ok());
    ASSERT_TRUE(SetFileWriteTime(path, when).ok());
  }
  // The files below a folder (relative paths), sorted.
  static std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string src, dst;
  const TDateTime t0 = EncodeDateTime(2024, 3, 4, 10, 0, 0);
};

TEST_F(CopyRunEndToEnd, CopiesATreeHeadlessAndSavesTheProtocol) {
  Write(src + "/a.txt", "aaa", t0);
  Write(src + "/sub/deeper/b.bin", std::string(100000, 'b'), t0);
  Write(src + "/sub/c.txt", "c", t0);
  ASSERT_EQ(Run({src, dst, "/kx", "/run"}), 0) << Stderr();
  EXPECT_EQ(Tree(dst), Tree(src));
  for (const std::string& rel : Tree(src)) {
    EXPECT_EQ(Read(dst + "/" + rel), Read(src + "/" + rel)) << rel;
    FileTimesInfo a, b;
    ASSERT_TRUE(GetFileTimes(src + "/" + rel, a).ok());
    ASSERT_TRUE(GetFileTimes(dst + "/" + rel, b).ok());
    EXPECT_NEAR(a.write, b.write, 1e-6) << rel;
  }
  // The full protocol "..._V.LOG" and the job description ".log" of this run.
  const auto full = Protocols("_V.LOG");
  ASSERT_EQ(full.size(), 1u);
  EXPECT_NE(Read(full[0]).find("| Kopieren"), std::string::npos);
  EXPECT_EQ(Protocols(".log").size(), 1u);
}

// After a first copy every target has its source's modification time to the nanosecond:
// rsync, which compares times exactly, finds nothing to do.
TEST_F(CopyRunEndToEnd, AFirstCopyLeavesRsyncNothingToDo) {
  const std::int64_t base = DateTimeToUnix(t0);
  const struct {
    const char* rel;
    std::int64_t sec;
    long nsec;
  } files[] = {
      {"even.txt", base, 0}, {"odd.txt", base + 1, 0}, {"fraction.txt", base + 3, 123456789},
      {"sub/late.bin", base + 7, 999999999}, {"sub/deeper/old.txt", base - 86400 * 400 + 5, 1},
  };
  for (const auto& f : files) {
    Write(src + "/" + f.rel, std::string("data of ") + f.rel, t0);
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(f.sec), f.nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (src + "/" + f.rel).c_str(), times, 0), 0) << f.rel;
  }
  ASSERT_EQ(Run({src, dst, "/kx", "/run"}), 0) << Stderr();
  for (const auto& f : files) {
    struct stat st {};
    ASSERT_EQ(::stat((dst + "/" + f.rel).c_str(), &st), 0) << f.rel;
    EXPECT_EQ(st.st_mtim.tv_sec, f.sec) << f.rel;
    EXPECT_EQ(st.st_mtim.tv_nsec, f.nsec) << f.rel;
  }
  FILE* p = ::popen(("rsync -anci '" + src + "/' '" + dst + "/' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string listed;  // the lines of files: a folder's own time is its last change here
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    const std::string line = buf;
    if (line.size() < 2 || line[line.size() - 2] != '/') listed += line;
  }
  EXPECT_EQ(::pclose(p), 0);
  EXPECT_EQ(listed, "");
}

TEST_F(CopyRunEndToEnd, MirrorsATree) {
  Write(src + "/keep.txt", "new", t0);
  Write(dst + "/keep.txt", "old", t0 - 1);
  Write(src + "/sub/n.txt", "n", t0);
  Write(dst + "/gone.txt", "g", t0);
  Write(dst + "/sub/gone2.txt", "g", t0);
  ASSERT_EQ(Run({src, dst, "/ks", "/run"}), 0) << Stderr();
  EXPECT_EQ(Tree(dst), Tree(src));
  EXPECT_EQ(Read(dst + "/keep.txt"), "new");
}

}  // namespace
}  // namespace kv
