// Job folders on shares and drive letters: the passes read and write them at the
// share's mount or the drive's folder, the protocol shows them as the job names them,
// and a share that is not mounted is never taken for the local folder of the same
// name ("//tmp/x" is "/tmp/x" to the file system).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "engine/FolderPlaces.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"

namespace kv::test {
namespace {

TEST(FolderPlaces, PathsOfASharesMountAreShownAsTheJobNamesTheShare) {
  SetMountTableForTesting([] {
    return std::string("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "40 22 0:40 / /mnt/nas rw - cifs //nas/daten rw\n"
                       "41 22 0:41 / /mnt/nas-archiv rw - cifs //nas/archiv rw\n");
  });
  FolderPlaces places;
  EXPECT_EQ(places.Local("//nas/daten/quelle/"), "/mnt/nas/quelle/");
  EXPECT_EQ(places.Local("\\\\nas\\archiv\\alt"), "/mnt/nas-archiv/alt");
  EXPECT_EQ(places.Local("/srv/lokal/"), "/srv/lokal/");
  EXPECT_EQ(places.Local("//nas/fehlt/x"), "//nas/fehlt/x");
  struct Row {
    const char* name;
    const char* path;
    const char* shown;
  };
  const Row rows[] = {
      {"a file of the share", "/mnt/nas/quelle/a.txt", "//nas/daten/quelle/a.txt"},
      {"the mount point itself", "/mnt/nas", "//nas/daten"},
      {"a share written with backslashes", "/mnt/nas-archiv/alt/b.txt", "\\\\nas\\archiv\\alt\\b.txt"},
      {"a name that only begins like the mount point", "/mnt/nas2/a.txt", "/mnt/nas2/a.txt"},
      {"a local folder", "/srv/lokal/c.txt", "/srv/lokal/c.txt"},
  };
  for (const Row& r : rows) EXPECT_EQ(places.Shown(r.path), r.shown) << r.name;
  places.Clear();
  EXPECT_EQ(places.Shown("/mnt/nas/quelle/a.txt"), "/mnt/nas/quelle/a.txt");
  SetMountTableForTesting(nullptr);
}

class ShareFolders : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    for (const char* n : {"CopyLog", "DelLog", "DirLog"}) Check(n);
    tmp.MakeDir("mnt");
    tmp.MakeDir("drives");
    tmp.MakeDir("laufwerk");
    ASSERT_EQ(::symlink(tmp.Path("laufwerk").c_str(), tmp.Path("drives/X").c_str()), 0);
    // "//nas/daten" is mounted at mnt; no other share is.
    const std::string mnt = tmp.Path("mnt");
    SetMountTableForTesting([mnt] {
      return "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 22 0:40 / " + mnt + " rw - cifs //nas/daten rw\n";
    });
    SetDriveLinkFolderSource([this] { return tmp.Path("drives"); });
  }
  void TearDown() override {
    SetMountTableForTesting(nullptr);
    SetDriveLinkFolderSource(nullptr);
    EngineTest::TearDown();
  }
  void CopyJob() {
    app.Log.dxMemoAll.Clear();
    app.Log.dxMemoFile.Clear();
    app.Log.dxMemoDir.Clear();
    app.Log.dxMemoErr.Clear();
    engine.Run(PassMode::JobStart);
    engine.JobRun();
  }
};

TEST_F(ShareFolders, ASharesAndADrivesFoldersAreCopiedWhereTheyLie) {
  struct Row {
    const char* name;
    std::string source, target;  // as the job names them
    std::string sourceFile;      // made before the run, below the tmp folder
    std::string arrives;         // below the tmp folder
    std::string fileLine;        // the start of its line in the file list
    std::string targetLine;      // the pass header's target line
  };
  const Row rows[] = {
      {"from the share", "//nas/daten/quelle/", tmp.Path("dst/"), "mnt/quelle/a.txt", "dst/a.txt",
       "C+\t//nas/daten/quelle/a.txt\t", "|  Z.Ordner = " + tmp.Path("dst/")},
      {"to the share, written with backslashes", tmp.Path("src/"), "\\\\nas\\daten\\kopie\\neu\\", "src/b.txt",
       "mnt/kopie/neu/b.txt", "C+\t" + tmp.Path("src/b.txt") + "\t", "|  Z.Ordner = \\\\nas\\daten\\kopie\\neu\\"},
      // The usual Windows form of a folder ends in a backslash: every subfolder keeps its
      // whole name, and the header shows the folder once, as written.
      {"from a drive folder with its trailing backslash", "X:\\quelle\\", tmp.Path("dst2/"),
       "laufwerk/quelle/Unter/d.txt", "dst2/Unter/d.txt", "C+\tX:\\quelle\\Unter\\d.txt\t",
       "|  Q.Ordner = X:\\quelle\\"},
      {"to a drive folder with its trailing backslash", tmp.Path("src2/"), "X:\\ziel,neu\\", "src2/Unter/e.txt",
       "laufwerk/ziel,neu/Unter/e.txt", "C+\t" + tmp.Path("src2/Unter/e.txt") + "\t", "|  Z.Ordner = X:\\ziel,neu\\"},
      {"from an address to a drive letter", "smb://nas/daten/q2", "X:\\ablage", "mnt/q2/unter/c.txt",
       "laufwerk/ablage/unter/c.txt", "C+\tsmb://nas/daten/q2/unter/c.txt\t", "|  Z.Ordner = X:\\ablage\\"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Make(r.sourceFile, "inhalt", Now() - 1);
    Set("SuchPfad", r.source);
    Set("ZielPfad", r.target);
    CopyJob();
    EXPECT_TRUE(FileExistsW(tmp.Path(r.arrives))) << app.Log.dxMemoErr.Text();
    EXPECT_TRUE(HasPart(app.Log.dxMemoFile, r.fileLine)) << app.Log.dxMemoFile.Text();
    EXPECT_TRUE(HasPart(app.Log.dxMemoAll, r.targetLine)) << app.Log.dxMemoAll.Text();
    EXPECT_EQ(app.Log.dxMemoErr.Count(), 0) << app.Log.dxMemoErr.Text();
  }
  // The folder made on the drive is logged as the job names it (the last row's).
  EXPECT_TRUE(HasPart(app.Log.dxMemoDir, "MD -OK- X:\\ablage\\unter")) << app.Log.dxMemoDir.Text();
}

TEST_F(ShareFolders, AShareThatIsNotMountedIsNeverTheLocalFolderOfItsName) {
  // The tmp folder read as a share: "//tmp/kvtest-..../src/" names the host "tmp",
  // which no mount serves; the local file system would read it as the tmp folder's src.
  const std::string asShare = "/" + tmp.Path("");
  Make("src/a.txt", "a", Now() - 1);
  Make("dst/a.txt", "a", Now() - 1);
  Make("dst/alt.txt", "alt", Now() - 1);
  // Every mode says so in the same words, whichever of its folders lies on the share.
  struct Row {
    const char* name;
    const char* mode;  // the copy mode's option, or null for a plain copy
    std::string source, target;
  };
  const Row rows[] = {
      {"copy from it", nullptr, asShare + "/src/", tmp.Path("dst/neu/")},
      {"copy into it", nullptr, tmp.Path("src/"), asShare + "/dst/neu/"},
      {"mirror into it", "OptAbgleich", tmp.Path("src/"), asShare + "/dst/"},
      {"two-way sync with it", "OptSync", tmp.Path("src/"), asShare + "/dst/"},
      {"delete the source's files from it", "OptDelete2", tmp.Path("src/"), asShare + "/dst/"},
      {"delete by filter in it", "OptDelete", tmp.Path("src/"), asShare + "/dst/"},
      {"a drive letter without link", nullptr, "Q:\\src", tmp.Path("dst/neu/")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    UncheckPassOptions();
    if (r.mode) Check(r.mode);
    Set("SuchPfad", r.source);
    Set("ZielPfad", r.target);
    app.Log.dxMemoErr.Clear();
    CopyJob();
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, "Freigabe oder Laufwerk ist nicht verbunden")) << app.Log.dxMemoErr.Text();
    EXPECT_FALSE(HasPart(app.Log.dxMemoErr, "nicht gefunden")) << app.Log.dxMemoErr.Text();
    // Nothing read, written or deleted in the local folders of the same names.
    EXPECT_FALSE(std::filesystem::exists(tmp.Path("dst/neu")));
    EXPECT_TRUE(FileExistsW(tmp.Path("dst/alt.txt")));
    EXPECT_TRUE(FileExistsW(tmp.Path("dst/a.txt")));
    EXPECT_TRUE(FileExistsW(tmp.Path("src/a.txt")));
    EXPECT_EQ(app.Log.dxMemoFile.Count(), 0) << app.Log.dxMemoFile.Text();
  }
}

}  // namespace
}  // namespace kv::test
