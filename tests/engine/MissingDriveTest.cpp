// A job whose target, archive or version folder lies on a drive that is not there (a
// stick that is not plugged in, a mount point of fstab with nothing mounted) reports it
// and makes nothing on the disk that holds the drive's empty place; with the drive
// there, the missing folder is made as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "platform/DrivePresence.h"
#include "platform/FileIo.h"
#include "platform/MountTable.h"

namespace kv::test {
namespace {

class MissingDrive : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UncheckPassOptions();
    tmp.MakeDir("mnt");
    tmp.MakeDir("usb");
    ASSERT_TRUE(WriteFileAtomic(tmp.Path("fstab"), "/dev/sdb1 " + tmp.Path("usb") + " vfat noauto,user 0 0\n"));
    DriveLayout layout;
    layout.removableParents = {tmp.Path("mnt")};
    layout.userRemovableParents = {};
    layout.fstab = tmp.Path("fstab");
    SetDriveLayoutForTesting(layout);
    table = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    SetMountTableForTesting([this] { return table; });
    Make("src/brief.txt", "brief", Now() - 1);
  }
  void TearDown() override {
    SetDriveLayoutForTesting(std::nullopt);
    SetMountTableForTesting(nullptr);
    EngineTest::TearDown();
  }
  void CopyJob() {
    app.Log.dxMemoErr.Clear();
    engine.Run(PassMode::JobStart);
    engine.JobRun();
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(tmp.Path(rel)); }
  std::string table;
};

TEST_F(MissingDrive, AFolderOnADriveThatIsNotThereIsReportedAndNotMade) {
  struct Row {
    const char* name;
    const char* mode;      // a copy mode's option, or null for a plain copy
    const char* option;    // the folder's option switched on, or null
    const char* folder;    // the option whose folder lies on the missing drive
    std::string reported;  // the error line, without its time stamp
  };
  const Row rows[] = {
      {"a target on a stick", nullptr, nullptr, "ZielPfad",
       "Ziel-Ordner: Kein Zugriff oder nicht gefunden\r\n  " + tmp.Path("mnt/stick/sicherung")},
      {"a target below a mount point of fstab", nullptr, nullptr, "ZielPfad",
       "Ziel-Ordner: Kein Zugriff oder nicht gefunden\r\n  " + tmp.Path("usb/sicherung")},
      {"an archive", nullptr, "OptArchiv", "ArchivPfad", "Archivordner wurde nicht gefunden\r\n  " + tmp.Path("mnt/stick")},
      {"a version folder", nullptr, "OptVersion", "VersionPfad",
       "Versionsordner wurde nicht gefunden\r\n  " + tmp.Path("mnt/stick")},
      {"the mirror's second archive", "OptAbgleich", "OptArchiv2", "ArchivPfad2",
       "Archivordner wurde nicht gefunden\r\n  " + tmp.Path("mnt/stick")},
      {"a mirror into a stick", "OptAbgleich", nullptr, "ZielPfad",
       "Ziel-Ordner: Kein Zugriff oder nicht gefunden\r\n  " + tmp.Path("mnt/stick/sicherung")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    UncheckPassOptions();
    if (r.mode) Check(r.mode);
    if (r.option) Check(r.option);
    Set("ZielPfad", tmp.Path("dst/neu"));
    const std::string below = std::string(r.name).find("fstab") != std::string::npos ? "usb" : "mnt/stick";
    Set(r.folder, tmp.Path(below + "/sicherung"));
    CopyJob();
    EXPECT_TRUE(HasPart(app.Log.dxMemoErr, r.reported)) << app.Log.dxMemoErr.Text();
    // Nothing made: neither the drive's folder nor, the job having stopped, the target.
    EXPECT_FALSE(Exists("mnt/stick"));
    EXPECT_FALSE(Exists("usb/sicherung"));
    EXPECT_FALSE(Exists("dst/neu/brief.txt"));
  }
}

TEST_F(MissingDrive, WithTheDriveThereTheMissingFolderIsMade) {
  tmp.MakeDir("mnt/stick");
  table += "40 22 0:40 / " + tmp.Path("mnt/stick") + " rw - vfat /dev/sdb1 rw\n" + "41 22 0:41 / " +
           tmp.Path("usb") + " rw - vfat /dev/sdc1 rw\n";
  for (const std::string target : {"mnt/stick/sicherung", "usb/sicherung", "dst/neu/tiefer"}) {
    SCOPED_TRACE(target);
    Set("ZielPfad", tmp.Path(target));
    CopyJob();
    EXPECT_TRUE(app.Log.dxMemoErr.Empty()) << app.Log.dxMemoErr.Text();
    EXPECT_TRUE(Exists(target + "/brief.txt"));
  }
}

}  // namespace
}  // namespace kv::test
