/*
 * Checks how paths map to drives and volumes: local mount points, network shares, and drive
 * letters that are links in a base folder. The tests replace the mount table and the link base
 * with their own, so the results don't depend on what the machine has mounted. Both replacements
 * hold for the whole process and are taken back at the end of each test. Further tests cover disk
 * sizes, volume labels, and the rewriting of paths.
 */
#include "foundation/DriveInfo.h"
#include "foundation/DriveMapping.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Identity.h"
#include "foundation/PathParts.h"
#include "platform/MountTable.h"
#include "platform/TempDir.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

TEST(DrivePart, KindsOfPaths) {
  test::TempDir t;
  // A local path, existing or not, lies on the mount point of its nearest folder.
  const std::string mount = DrivePart(t.Root());
  ASSERT_FALSE(mount.empty());
  EXPECT_EQ(mount[0], '/');
  EXPECT_EQ(DrivePart(t.Path("not/yet/there")), mount);
  EXPECT_TRUE(DriveExists(mount));
  EXPECT_EQ(DrivePart("//srv/share/dir/file"), "//srv/share");
  EXPECT_EQ(DrivePart("\\\\srv\\share\\dir"), "//srv/share");
  EXPECT_EQ(DrivePart("smb://srv/share"), "//srv/share");
  EXPECT_EQ(DrivePart("C:\\data"), "C:");
  EXPECT_FALSE(DriveExists("C:"));
  EXPECT_EQ(DrivePart("relative/path"), "");
  EXPECT_EQ(DrivePart(""), "");
}

TEST(DrivePart, NetworkVolumeExistsOnlyWhenMounted) {
  test::TempDir t;
  const std::string mp = t.Root();
  SetMountTableForTesting([mp] {
    // This has the layout of Linux mountinfo: mount point in the fifth field, file system type and
    // source after the single dash. The share is written with capitals here and asked for in lower
    // case, so the match must ignore case.
    return "36 25 0:44 / " + mp + " rw,relatime shared:1 - cifs //Srv/Share rw,vers=3.0\n" +
           "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
  });
  EXPECT_EQ(NetworkMountPoint("//srv/share"), mp);
  EXPECT_TRUE(DriveExists("//srv/share"));
  EXPECT_FALSE(DriveExists("//srv/other"));
  EXPECT_TRUE(NetAddConnection("//srv/share", "user", "secret"));
  // A share that is not mounted is a login of its own (ShareLoginTest.cpp): without
  // mount.cifs on the way it fails, saying why.
  Status other;
  {
    // PATH holds just the temp folder, so no mount.cifs is found, even on a machine that has one
    // installed.
    const test::EnvGuard path("PATH", t.Root());
    SetDriveLinkBaseForTesting(t.Root());
    other = NetAddConnection("//srv/other", "user", "secret");
    SetDriveLinkBaseForTesting("");
  }
  EXPECT_FALSE(other.ok());
  EXPECT_NE(other.text.find("mount.cifs ist nicht installiert"), std::string::npos) << other.text;
  // The error text may be shown or logged, so the password must not be in it.
  EXPECT_EQ(other.text.find("secret"), std::string::npos);
  // The mounted share leads to the temp folder, which has a size; -1 means that the volume can't
  // be reached.
  EXPECT_GE(GetAvailableSize("//srv/share/sub"), 0);
  EXPECT_EQ(GetAvailableSize("//srv/other/sub"), -1);
  SetMountTableForTesting(nullptr);
}

TEST(DrivePart, ADriveLetterIsTheFolderItsLinkLeadsTo) {
  test::TempDir t;
  ASSERT_TRUE(t.MakeDir("data"));
  ASSERT_TRUE(t.MakeDir("ablage"));
  SetDriveLinkBaseForTesting(t.Path("data"));
  EXPECT_FALSE(DriveExists("X:"));
  EXPECT_EQ(GetAvailableSize("X:\\sub"), -1);
  const Status made = SubstCreate("X", t.Path("ablage"));
  ASSERT_TRUE(made.ok()) << made.text;
  EXPECT_EQ(DrivePart("X:\\sub"), "X:");
  EXPECT_TRUE(DriveExists("X:"));
  EXPECT_GE(GetAvailableSize("X:\\sub"), 0);
  EXPECT_TRUE(SubstDelete("X").ok());
  EXPECT_FALSE(DriveExists("X:"));
  // A second delete finds no link and says so instead of reporting success.
  EXPECT_EQ(SubstDelete("X").text, "Kein Subst-Laufwerk X");
  SetDriveLinkBaseForTesting("");
}

TEST(DriveSizes, LocalFolderAndUnknown) {
  test::TempDir t;
  EXPECT_GE(GetAvailableSize(t.Root()), 0);
  // For a missing path the size comes from the nearest existing folder, so both calls see the same
  // volume, whose total can't be below its free space.
  EXPECT_GE(GetDiskSize(t.Path("missing/below")), GetFreeSize(t.Root()));
  EXPECT_EQ(GetAvailableSize("C:\\"), -1);
  EXPECT_EQ(GetAvailableSize(""), -1);
  EXPECT_EQ(GetVolumeLabel("C:\\"), "?");
  // The question marks are escaped because two of them before a dash form a trigraph.
  EXPECT_EQ(GetVolumeSerial("C:\\"), "\?\?\?\?-\?\?\?\?");
  const std::string serial = GetVolumeSerial(t.Root());
  EXPECT_EQ(serial.size(), 9u);
  EXPECT_EQ(serial[4], '-');
}

TEST(PathParts, RepeatedPaths) {
  const std::string saved = ComputerNameText;
  ComputerNameText = "PC1";
  struct Case {
    const char* path;
    const char* withoutDrive;
    const char* computer;
  };
  // PathWithoutDrive joins doubled slashes and ends with one, while ComputerPath keeps them as
  // given. A drive loses its colon there, and a colon inside a name stays.
  const Case cases[] = {
      {"/data/sub", "/data/sub/", "PC1/data/sub"},
      {"/data//sub/", "/data/sub/", "PC1/data//sub/"},
      {"C:/data/sub/", "/data/sub/", "PC1/C/data/sub/"},
      {"//srv/share/dir/", "/dir/", "PC1/srv/share/dir/"},
      {"/a:b/c", "/a:b/c/", "PC1/a:b/c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathWithoutDrive(c.path), c.withoutDrive) << c.path;
    EXPECT_EQ(ComputerPath(c.path), c.computer) << c.path;
  }
  ComputerNameText = saved;
}

TEST(PathParts, NormalizePath) {
  EXPECT_EQ(NormalizePath("/data//sub"), "/data/sub/");
  EXPECT_EQ(NormalizePath("//srv/share//x"), "//srv/share/x/");
  EXPECT_EQ(NormalizePath("smb://srv/share//x"), "smb://srv/share/x/");
  EXPECT_EQ(NormalizePath("/"), "/");
  EXPECT_EQ(NormalizePath("a//b"), "a/b/");
  EXPECT_EQ(NormalizePath(""), "");  // never the file-system root
}

}  // namespace
}  // namespace kv
