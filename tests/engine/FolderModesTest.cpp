// A folder the copy makes in the target (and in the version folder) gets the permission
// bits of the source folder it mirrors, less the umask, never more than the source's for
// group and others; the owner keeps read, write and search, which the copy needs to fill
// it. A folder that is there already keeps its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/walk/Copier.h"
#include "engine/walk/MirroredFolders.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv::test {
namespace {

struct FolderCase {
  const char* name;
  const char* folder;  // below src (and dst, ver)
  mode_t mode;         // of the source folder
  mode_t want;         // of the folder made, before the umask
};

class FolderModes : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckAllButTheCopy();
    Check("OptNurNeu");
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

TEST_F(FolderModes, AMadeFolderTakesTheSourceFoldersBits) {
  const FolderCase cases[] = {
      {"private", ".ssh", 0700, 0700},
      {"for the group", "team", 0750, 0750},
      {"for everybody", "pub", 0755, 0755},
      {"written by everybody", "drop", 0777, 0777},
      {"private below public", "pub/inner", 0700, 0700},
      {"public below private", ".ssh/keys", 0755, 0755},
      {"not writable by its owner", "ro", 0500, 0700},
      {"only searchable by others", "gate", 0711, 0711},
  };
  const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  for (const FolderCase& c : cases) Make(std::string("src/") + c.folder + "/f.txt", c.name, t);
  Make("src/kept/f.txt", "kept", t);
  tmp.MakeDir("dst/kept");
  ::chmod(tmp.Path("dst/kept").c_str(), 0755);
  ::chmod(tmp.Path("src/kept").c_str(), 0700);
  // Deepest first, so that a folder's own mode never stands in the way of its subfolders.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
    ASSERT_EQ(::chmod(tmp.Path(std::string("src/") + it->folder).c_str(), it->mode), 0) << it->name;
  Check("OptVersion");
  Set("VersionPfad", tmp.Path("ver"));

  RunTheJob();
  const mode_t umask = CurrentUmask();
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModeOf(tmp.Path(std::string("dst/") + c.folder)), c.want & ~umask);
    EXPECT_EQ(ModeOf(tmp.Path(std::string("ver/") + c.folder)), c.want & ~umask);
    EXPECT_EQ(ReadFile(tmp.Path(std::string("dst/") + c.folder + "/f.txt")), c.name);
  }
  // Only the folders the copy makes.
  EXPECT_EQ(ModeOf(tmp.Path("dst/kept")), 0755u);
  EXPECT_TRUE(app.Log.dxMemoErr.Empty()) << app.Log.dxMemoErr.Text();
}

// A target root that the job's check makes mirrors the source root; the folders above it
// mirror nothing.
TEST_F(FolderModes, AMadeTargetRootTakesTheSourceRootsBits) {
  const struct {
    const char* name;
    mode_t mode;  // of the source root
    mode_t want;  // of the target root made, before the umask
  } cases[] = {
      {"private", 0700, 0700},
      {"for the group", 0750, 0750},
      {"not writable by its owner", 0500, 0700},
  };
  const mode_t umask = CurrentUmask();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = std::string("neu/") + c.name;
    Make(std::string("src/f.txt"), c.name, EncodeDateTime(2025, 3, 4, 10, 0, 0));
    ASSERT_EQ(::chmod(tmp.Path("src").c_str(), c.mode), 0);
    Set("ZielPfad", tmp.Path(root));
    RunTheJob();
    ::chmod(tmp.Path("src").c_str(), 0755);
    EXPECT_EQ(ModeOf(tmp.Path(root)), c.want & ~umask);
    EXPECT_EQ(ModeOf(tmp.Path("neu")), 0777 & ~umask);
    EXPECT_EQ(ReadFile(tmp.Path(root + "/f.txt")), c.name);
  }
}

TEST_F(FolderModes, AnEmptyFolderCopiedAsAFolderTakesItsBitsToo) {
  tmp.MakeDir("src/empty");
  ::chmod(tmp.Path("src/empty").c_str(), 0700);
  Check("OptEmptyFolderCopy");
  RunTheJob();
  EXPECT_EQ(ModeOf(tmp.Path("dst/empty")), 0700 & ~CurrentUmask());
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Records the way of every folder the copier opens below a root or a kept folder.
class WayRecorder : public CopyIo {
 public:
  Result<UniqueFd> OpenFolder(int root, const std::string& relative, MissingFolders missing, int* made,
                              FolderMaker* maker) override {
    ways.push_back(relative);
    return CopyIo::OpenFolder(root, relative, missing, made, maker);
  }
  std::vector<std::string> ways;
};

// A chain of folders made one below the other, as a walk makes them: each is one step
// below the folder made before (a deep chain costs a step per level, not its depth), and
// each takes the bits of the source folder it mirrors.
TEST(FolderChain, EachFolderIsMadeOneStepBelowTheOneBefore) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("src"));
  ASSERT_TRUE(dir.MakeDir("dst"));
  std::string src = dir.Path("src"), dst = dir.Path("dst");
  Copier copier;
  WayRecorder io;
  copier.SetCopyIo(&io);
  copier.SetWriteRoots({dst});
  const mode_t umask = CurrentUmask();
  for (int level = 0; level < 40; ++level) {
    SCOPED_TRACE(level);
    src += "/ab";
    dst += "/ab";
    ASSERT_EQ(::mkdir(src.c_str(), level % 2 ? 0750 : 0700), 0);
    ::chmod(src.c_str(), level % 2 ? 0750 : 0700);
    int made = 0;
    ASSERT_TRUE(copier.MakeFolder(dst, &made, src).ok());
    EXPECT_EQ(made, 1);
    struct stat st {};
    ASSERT_EQ(::stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, (level % 2 ? 0750u : 0700u) & ~umask);
    ASSERT_FALSE(io.ways.empty());
    if (level > 0) {
      EXPECT_EQ(io.ways.back(), "ab");
    }
  }
  copier.SetCopyIo(nullptr);
}

// The source folders of folders made one after the other: each answer is the folder
// asked for, whether it lies below the one before, beside it, far from it, or is none.
TEST(SourceFolderChain, EachFolderOpenedIsTheOneAskedFor) {
  test::TempDir dir;
  for (const char* f : {"a", "a/b", "a/b/c", "a/x"}) ASSERT_TRUE(dir.MakeDir(f));
  {
    const UniqueFd file(::open(dir.Path("a/file").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
  }
  auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const struct {
    const char* name;
    const char* path;
    int err;  // 0: opened
  } steps[] = {
      {"the first", "a", 0},
      {"the same again", "a", 0},
      {"one below", "a/b", 0},
      {"one more below", "a/b/c", 0},
      {"two above", "a", 0},
      {"two below at once", "a/b/c", 0},
      {"beside", "a/b/x", ENOENT},
      {"after a missing one", "a/x", 0},
      {"a file below", "a/file", ENOTDIR},
      {"after a file", "a/b", 0},
  };
  SourceFolders sources;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const std::string path = dir.Path(s.path);
    errno = 0;
    const int fd = sources.Open(path);
    if (s.err != 0) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, s.err);
      continue;
    }
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_ino, inode(path));
  }
  sources.Clear();
}

}  // namespace
}  // namespace kv::test
