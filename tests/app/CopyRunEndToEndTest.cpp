// The program copies and mirrors a tree from the command line without a window, and
// saves the run's protocol files.
#include <algorithm>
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
