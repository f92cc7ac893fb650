// A target whose file system refuses to set a mode, an owner, a time or an ACL (FUSE
// mounts of FAT or of phones answer ENOSYS or EOPNOTSUPP, some network mounts EPERM to
// the file's own owner) still gets its files: the copy stands, and what was not kept is
// said once per tree of the run. A refusal for any other reason, like a failed write or
// flush, is the copy's failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "support/AclTestUtil.h"
#include "CopyFaults.h"
#include "EngineFixture.h"
#include "EngineTestUtil.h"
#include "engine/walk/Copier.h"
#include "platform/FileIo.h"

namespace kv::test {
namespace {

struct RefusalCase {
  const char* name;
  int FaultyCopyIo::*refuse;
  int error;
  NotKept notKept;  // None: the copy fails
  bool replacesOthers;  // the copy replaces a file of another owner (whose owner it keeps)
};

const RefusalCase kRefusals[] = {
    {"chmod not implemented", &FaultyCopyIo::refuseChmod, ENOSYS, NotKept::Mode, false},
    {"chmod not supported", &FaultyCopyIo::refuseChmod, EOPNOTSUPP, NotKept::Mode, false},
    {"chmod refused to the owner", &FaultyCopyIo::refuseChmod, EPERM, NotKept::Mode, false},
    {"utimes not implemented", &FaultyCopyIo::refuseUtimes, ENOSYS, NotKept::Time, false},
    {"utimes refused to the owner", &FaultyCopyIo::refuseUtimes, EPERM, NotKept::Time, false},
    {"chown not implemented", &FaultyCopyIo::refuseChown, ENOSYS, NotKept::Owner, true},
    {"an ACL not supported", &FaultyCopyIo::refuseAcl, EOPNOTSUPP, NotKept::Acl, false},
    {"chmod fails on a bad disk", &FaultyCopyIo::refuseChmod, EIO, NotKept::None, false},
    {"utimes fails on a bad disk", &FaultyCopyIo::refuseUtimes, EIO, NotKept::None, false},
    {"an ACL does not fit", &FaultyCopyIo::refuseAcl, ENOSPC, NotKept::None, false},
};

TEST(NotKept, ARefusalOfTheFileSystemLeavesTheCopyStanding) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    if (c.replacesOthers && ::geteuid() != 0) continue;  // only root gives a file another owner
    TempDir dir;
    ASSERT_TRUE(dir.MakeDir("dst"));
    const std::string src = dir.Path("src.txt");
    const std::string dst = dir.Path("dst/f.txt");
    WriteFile(src, "new bytes");
    ASSERT_EQ(::chmod(src.c_str(), 0600), 0);
    // The source is shared with one named user: its mode's group bits are the ACL's mask.
    ASSERT_TRUE(SetAclText(src, "u::rw,u:12345:rw,g::-,m::rw,o::-"));
    if (c.replacesOthers) {
      WriteFile(dst, "old");
      ASSERT_EQ(::chown(dst.c_str(), 12345, 12345), 0);
    }
    FaultyCopyIo io;
    io.*c.refuse = c.error;
    Copier copier;
    copier.SetCopyIo(&io);
    copier.SetWriteRoots({dir.Path("dst")});
    const CopyOutcome outcome = copier.FastFileCopy(src, dst, AttributeRule{});
    if (c.notKept == NotKept::None) {
      EXPECT_EQ(outcome.result, CopyResult::Failed);
      EXPECT_EQ(outcome.stage, CopyStage::Finish);
      EXPECT_EQ(outcome.error, c.error);
      EXPECT_FALSE(PathExists(dst));
    } else {
      ASSERT_TRUE(outcome.ok()) << outcome.text;
      ASSERT_EQ(outcome.notKept.size(), 1u);
      EXPECT_EQ(outcome.notKept[0].tree, dir.Path("dst"));
      EXPECT_EQ(outcome.notKept[0].what, c.notKept);
      EXPECT_EQ(outcome.notKept[0].error, c.error);
      EXPECT_EQ(ReadFile(dst), "new bytes");
    }
    EXPECT_EQ(SortedNames(dir.Path("dst")), PathExists(dst) ? std::vector<std::string>{"f.txt"}
                                                              : std::vector<std::string>{});
    copier.SetCopyIo(nullptr);
  }
}

// Without the ACL the copy is open to no more than its source's own entries allow: the
// group's entry, never the mask.
TEST(NotKept, ACopyWithoutItsAclTakesTheAclsOwnGroupEntry) {
  TempDir dir;
  const std::string src = dir.Path("src.txt");
  WriteFile(src, "shared");
  ASSERT_EQ(::chmod(src.c_str(), 0600), 0);
  if (!SetAclText(src, "u::rw,u:12345:rw,g::r,m::rw,o::-")) GTEST_SKIP() << "no ACLs here";
  FaultyCopyIo io;
  io.refuseAcl = EOPNOTSUPP;
  Copier copier;
  copier.SetCopyIo(&io);
  ASSERT_TRUE(copier.FastFileCopy(src, dir.Path("dst.txt"), AttributeRule{}).ok());
  char want[8];
  std::snprintf(want, sizeof want, "%04o", static_cast<unsigned>(0640 & ~CurrentUmask()));
  EXPECT_EQ(LookOf(dir.Path("dst.txt")), want);
  copier.SetCopyIo(nullptr);
}

class NotKeptRun : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckAllButTheCopy();
  }
};

// The note is once per tree, not once per file, and no error: the run's counts are those
// of a target that keeps everything.
TEST_F(NotKeptRun, TheFolderListSaysOncePerTreeWhatWasNotKept) {
  const TDateTime t = EncodeDateTime(2025, 3, 4, 10, 0, 0);
  Make("src/a.txt", "a", t);
  Make("src/b.txt", "b", t);
  Make("src/sub/c.txt", "c", t);
  Check("OptVersion");
  Set("VersionPfad", tmp.Path("ver"));
  FaultyCopyIo io;
  io.refuseChmod = ENOSYS;
  engine.SetCopyIo(&io);
  RunTheJob();
  engine.SetCopyIo(nullptr);
  for (const char* f : {"a.txt", "b.txt", "sub/c.txt"}) {
    EXPECT_TRUE(PathExists(tmp.Path(std::string("dst/") + f))) << f;
    EXPECT_TRUE(PathExists(tmp.Path(std::string("ver/") + f))) << f;
  }
  EXPECT_EQ(engine.Counted().CopyCount, 3);
  EXPECT_EQ(app.ErrorCountAll, 0);
  EXPECT_TRUE(app.Log.dxMemoErr.Empty()) << app.Log.dxMemoErr.Text();
  // One line for each tree, whose first file said it.
  for (const char* tree : {"dst", "ver"}) {
    SCOPED_TRACE(tree);
    const std::string line = "Vom Dateisystem des Ordners " + tmp.Path(tree) + " nicht übernommen: ";
    EXPECT_EQ(Starting(app.Log.dxMemoDir, line).size(), 1u) << app.Log.dxMemoDir.Text();
    EXPECT_TRUE(HasPart(app.Log.dxMemoDir, line + "Zugriffsrechte (Systemfehler: 38 ")) << app.Log.dxMemoDir.Text();
  }
}

}  // namespace
}  // namespace kv::test
