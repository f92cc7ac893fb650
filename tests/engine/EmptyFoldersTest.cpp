// "Leere Ordner löschen" after a move: the folders the move emptied go, the start folder
// too once it is empty (it is reported after each of its subfolders, so only a start
// folder with subfolders is looked at). A folder that is not empty stays, silently; the
// folder above the start folder is no folder of the run and is never touched, and nothing
// lands in the error list that the run does not count.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/walk/Copier.h"
#include "foundation/FileHelpers.h"

namespace kv::test {
namespace {

class EmptyFolders : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckAllButTheCopy();
    Check("OptEmptyFolderCopy", false);
    Check("OptMove");
    Check("OptDirLeer");
    Check("DirLog");
  }
};

TEST_F(EmptyFolders, AMoveRemovesTheFoldersItEmptiedTheStartFolderIncluded) {
  const TDateTime when = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  const struct Case {
    const char* name;
    std::vector<const char*> files;  // below the source
    std::function<void(EmptyFolders&)> setUp;
    std::vector<const char*> stay;   // folders below the work folder still there
    std::vector<const char*> gone;
  } cases[] = {
      {"start folder with subfolders", {"s1/s2/x.txt", "s1/y.txt"}, [](EmptyFolders&) {}, {"dst/s1/s2"},
       {"src", "src/s1"}},
      {"a file the filter leaves behind", {"s1/keep.bin", "s1/y.txt", "s2/z.txt"},
       [](EmptyFolders& t) { t.Set("FilterDatei", "*.bin"); }, {"src", "src/s1"}, {"src/s2"}},
      {"start folder with files only", {"a.txt", "b.txt"}, [](EmptyFolders&) {}, {"src"}, {}},
      {"copied, not moved", {"s1/y.txt"}, [](EmptyFolders& t) { t.Check("OptMove", false); }, {"src/s1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = std::string("r-") + c.name + "/";
    for (const char* f : c.files) Make(base + "src/" + f, f, when);
    Set("SuchPfad", tmp.Path(base + "src"));
    Set("ZielPfad", tmp.Path(base + "dst"));
    Set("FilterDatei", "");
    Check("OptMove");
    c.setUp(*this);
    app.Log.dxMemoErr.Clear();
    RunTheJob();
    EXPECT_TRUE(app.Log.dxMemoErr.Empty()) << app.Log.dxMemoErr.Text();
    EXPECT_EQ(app.ErrorCountAll, 0);
    for (const char* f : c.stay) EXPECT_TRUE(DirExistsW(tmp.Path(base + f))) << f;
    for (const char* f : c.gone) EXPECT_FALSE(DirExistsW(tmp.Path(base + f))) << f;
    // The folder above the start folder is the work folder's own.
    EXPECT_TRUE(DirExistsW(tmp.Path(base)));
  }
}

// The start folder goes only as the folder the run opened as its root: not when it is not
// empty, not when another folder has taken its name since, not through a link.
TEST(RemoveRoot, OnlyTheEmptyRootItselfGoes) {
  const struct {
    const char* name;
    std::function<void(TempDir&)> change;  // after the root was opened
    bool gone;
  } cases[] = {
      {"empty", [](TempDir&) {}, true},
      {"not empty", [](TempDir& d) { ASSERT_TRUE(d.MakeDir("root/left")); }, false},
      {"replaced by another folder",
       [](TempDir& d) {
         ASSERT_EQ(::rename(d.Path("root").c_str(), d.Path("old").c_str()), 0);
         ASSERT_TRUE(d.MakeDir("root"));
       },
       false},
      {"replaced by a link",
       [](TempDir& d) {
         ASSERT_EQ(::rename(d.Path("root").c_str(), d.Path("old").c_str()), 0);
         ASSERT_EQ(::symlink(d.Path("old").c_str(), d.Path("root").c_str()), 0);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(dir.MakeDir("root"));
    ASSERT_TRUE(dir.MakeDir("root/sub"));
    Copier copier;
    copier.SetWriteRoots({dir.Path("root")});
    ASSERT_TRUE(copier.RemoveFolder(dir.Path("root/sub")).ok());  // opens the root
    c.change(dir);
    const CopyOutcome removed = copier.RemoveFolder(dir.Path("root"));
    EXPECT_EQ(removed.ok(), c.gone);
    struct stat st {};
    EXPECT_EQ(::lstat(dir.Path("root").c_str(), &st) == 0, !c.gone);
    EXPECT_TRUE(DirExistsW(dir.Root()));
  }
}

}  // namespace
}  // namespace kv::test
