// A missing folder on a drive that is not there: below the places where removable
// drives are mounted, or below a mount point of fstab with nothing mounted.
#include "platform/DrivePresence.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "platform/MountTable.h"
#include "support/EnvGuard.h"
#include "TempDir.h"

namespace kv {
namespace {

std::string MountLine(int id, const std::string& mountPoint, const std::string& type) {
  return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + mountPoint + " rw - " + type + " x rw\n";
}

TEST(DrivePresence, FstabNamesItsMountPoints) {
  const std::string text =
      "# /etc/fstab\n"
      "UUID=1 / ext4 defaults 0 1\n"
      "UUID=2 /home ext4 defaults 0 2\n"
      "\t/dev/sdb1   /mnt/usb\tvfat noauto,user 0 0  # the stick\n"
      "/dev/sdc1 /media/mit\\040blank/ ext4 noauto 0 0\n"
      "/swapfile none swap sw 0 0\n"
      "/dev/sdd1 swap swap sw 0 0\n"
      "proc /proc proc defaults\n"
      "broken-line\n";
  EXPECT_EQ(ParseFstabMountPoints(text),
            (std::vector<std::string>{"/home", "/mnt/usb", "/media/mit blank", "/proc"}));
}

class DriveLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"mnt/stick", "media/anna/STICK", "run/media", "usb", "home/anna", "daten"})
      std::filesystem::create_directories(tmp.Path(d));
    ASSERT_TRUE(WriteFileAtomic(tmp.Path("fstab"), "/dev/sdb1 " + tmp.Path("usb") + " vfat noauto 0 0\n" +
                                                       "nas:/x " + tmp.Path("nas") + " nfs noauto 0 0\n" +
                                                       "/dev/sda2 " + tmp.Path("home") + " ext4 defaults 0 2\n"));
    table = MountLine(1, "/", "ext4") + MountLine(2, tmp.Path("mnt/stick"), "vfat") +
            MountLine(3, tmp.Path("media/anna/STICK"), "exfat") + MountLine(4, tmp.Path("home"), "ext4");
    SetMountTableForTesting([this] { return table; });
    DriveLayout layout;
    layout.removableParents = {tmp.Path("mnt")};
    layout.userRemovableParents = {tmp.Path("media"), tmp.Path("run/media")};
    layout.fstab = tmp.Path("fstab");
    SetDriveLayoutForTesting(layout);
  }
  void TearDown() override {
    SetMountTableForTesting(nullptr);
    SetDriveLayoutForTesting(std::nullopt);
  }
  test::TempDir tmp;
  std::string table;
};

TEST_F(DriveLayoutTest, AMissingFolderWhereOnlyADriveCouldBeLiesOnADriveThatIsNotThere) {
  struct Row {
    const char* name;
    std::string path;
    std::string missing;  // the drive that is not there; empty: the folder may be made
  };
  const Row rows[] = {
      {"below the drives' place, nothing mounted", "mnt/kv-stick/sicherung", "mnt/kv-stick"},
      {"on a mounted drive there", "mnt/stick/sicherung/2024", ""},
      {"in the user's folder, nothing mounted", "media/anna/STICK2/x", "media/anna/STICK2"},
      {"on the user's mounted stick", "media/anna/STICK/x", ""},
      {"a user without a folder yet", "media/bert/STICK/x", "media/bert"},
      {"the session's place", "run/media/anna/STICK/x", "run/media/anna"},
      {"below an fstab mount point, nothing mounted", "usb/backup/neu", "usb"},
      {"an fstab mount point whose folder is missing", "nas/backup", "nas"},
      {"below a mounted fstab mount point", "home/anna/neu", ""},
      {"anywhere else", "daten/neu/x", ""},
      {"an existing folder", "mnt", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(MissingDriveOf(tmp.Path(r.path)), r.missing.empty() ? "" : tmp.Path(r.missing));
    EXPECT_EQ(MissingDriveOf(tmp.Path(r.path) + "/"), r.missing.empty() ? "" : tmp.Path(r.missing));
  }
  EXPECT_EQ(MissingDriveOf("mnt/kv-stick/x"), "");  // a relative path is nobody's drive
  EXPECT_TRUE(IsUnmountedFstabPoint(tmp.Path("usb")));
  EXPECT_TRUE(IsUnmountedFstabPoint(tmp.Path("usb/")));
  EXPECT_FALSE(IsUnmountedFstabPoint(tmp.Path("home")));
  EXPECT_FALSE(IsUnmountedFstabPoint(tmp.Path("daten")));
  // Once the stick is mounted, its folder may be made.
  table += MountLine(5, tmp.Path("usb"), "vfat");
  EXPECT_EQ(MissingDriveOf(tmp.Path("usb/backup/neu")), "");
  EXPECT_FALSE(IsUnmountedFstabPoint(tmp.Path("usb")));
  // A file system at the place of the users' folders is no drive of theirs; a disk
  // mounted at the place of drives itself holds what is made there.
  table += MountLine(6, tmp.Path("media"), "tmpfs") + MountLine(7, tmp.Path("mnt"), "ext4");
  EXPECT_EQ(MissingDriveOf(tmp.Path("media/anna/STICK2/x")), tmp.Path("media/anna/STICK2"));
  EXPECT_EQ(MissingDriveOf(tmp.Path("media/bert/STICK/x")), tmp.Path("media/bert"));
  EXPECT_EQ(MissingDriveOf(tmp.Path("mnt/kv-stick/sicherung")), "");
}

// The same with real mounts, in a mount namespace of its own: the test starts its own
// program again in the child's part, which mounts and checks there and leaves the
// system's mounts alone.
constexpr const char* kChildMark = "KV_DRIVE_NAMESPACE_CHILD";

void ChildPart(const std::string& root) {
  ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "unshare";
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << "private mounts";
  const std::string usb = root + "/usb", mnt = root + "/mnt", media = root + "/media";
  std::filesystem::create_directories(usb);
  std::filesystem::create_directories(mnt);
  std::filesystem::create_directories(media);
  ASSERT_TRUE(WriteFileAtomic(root + "/fstab", "/dev/sdz1 " + usb + " vfat noauto 0 0\n"));
  DriveLayout layout;
  layout.removableParents = {mnt};
  layout.userRemovableParents = {media};
  layout.fstab = root + "/fstab";
  SetDriveLayoutForTesting(layout);
  EXPECT_EQ(MissingDriveOf(usb + "/sicherung"), usb);
  EXPECT_TRUE(IsUnmountedFstabPoint(usb));
  EXPECT_EQ(MissingDriveOf(mnt + "/stick/sicherung"), mnt + "/stick");
  ASSERT_EQ(::mount("kvtest", usb.c_str(), "tmpfs", 0, "size=1m"), 0);
  std::filesystem::create_directories(mnt + "/stick");
  ASSERT_EQ(::mount("kvtest", (mnt + "/stick").c_str(), "tmpfs", 0, "size=1m"), 0);
  EXPECT_EQ(MissingDriveOf(usb + "/sicherung"), "");
  EXPECT_FALSE(IsUnmountedFstabPoint(usb));
  EXPECT_EQ(MissingDriveOf(mnt + "/stick/sicherung"), "");
  // Unmounted again: not there again.
  ASSERT_EQ(::umount(usb.c_str()), 0);
  EXPECT_EQ(MissingDriveOf(usb + "/sicherung"), usb);
  // The users' folders on a tmpfs of their own: a user's stick is there when it is mounted.
  ASSERT_EQ(::mount("kvtest", media.c_str(), "tmpfs", 0, "size=1m"), 0);
  std::filesystem::create_directories(media + "/anna");
  EXPECT_EQ(MissingDriveOf(media + "/anna/STICK2/sicherung"), media + "/anna/STICK2");
  EXPECT_EQ(MissingDriveOf(media + "/bert/STICK/sicherung"), media + "/bert");
  std::filesystem::create_directories(media + "/anna/STICK2");
  ASSERT_EQ(::mount("kvtest", (media + "/anna/STICK2").c_str(), "tmpfs", 0, "size=1m"), 0);
  EXPECT_EQ(MissingDriveOf(media + "/anna/STICK2/sicherung"), "");
  SetDriveLayoutForTesting(std::nullopt);
}

TEST(DrivePresence, RealMountsInAPrivateMountNamespace) {
  if (const char* root = std::getenv(kChildMark)) return ChildPart(root);
  if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
  test::TempDir tmp;
  test::EnvGuard mark(kChildMark, tmp.Root());
  // The shell's /proc/self is the shell: the program is named by its own path.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --gtest_filter=DrivePresence.RealMountsInAPrivateMountNamespace 2>&1";
  FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr) << command;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, child)) > 0;) out.append(buf, n);
  const int status = ::pclose(child);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  // The system's own mounts never saw the child's.
  std::string mounts;
  ASSERT_TRUE(ReadFileBytes("/proc/self/mountinfo", mounts));
  EXPECT_EQ(mounts.find(tmp.Root()), std::string::npos);
}

}  // namespace
}  // namespace kv
