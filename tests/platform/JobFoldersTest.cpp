// Where a job folder on a share or a drive letter lies: the mount of its share (the
// login's first, else the mount table's), the folder of its drive link, or the text
// as written when neither is there.
#include "platform/JobFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/MountTable.h"
#include "TempDir.h"

namespace kv {
namespace {

// Builds one line in the kernel's mountinfo layout, with the id reused as the minor device number:
// id 40, root "/", mount point "/m", type "cifs" and source "//nas/daten" give "40 22 0:40 / /m
// rw,relatime shared:1 - cifs //nas/daten rw". Nothing is escaped, so a blank in an argument would
// shift the fields.
std::string MountLine(int id, const std::string& root, const std::string& mountPoint, const std::string& type,
                      const std::string& source) {
  return std::to_string(id) + " 22 0:" + std::to_string(id) + " " + root + " " + mountPoint +
         " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

// Gives each test its own folders, drive links and mount table. The resolver reads the latter two
// through replaceable sources, so no real mount or privilege is needed.
class JobFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is empty when the temporary folder could not be made. Path("drives") would then be
    // "/drives", so setup stops before it creates anything there.
    ASSERT_FALSE(tmp.Root().empty());
    for (const char* d : {"drives", "system", "login", "sub", "daten"})
      std::filesystem::create_directories(tmp.Path(d));
    ASSERT_EQ(::symlink(tmp.Path("daten").c_str(), tmp.Path("drives/X").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.Path("fehlt").c_str(), tmp.Path("drives/Y").c_str()), 0);  // leads nowhere
    // Mount 40 spells the share in other case, 41 shows a folder deeper in the same share, and 42
    // names the share but has the type tmpfs. A lookup therefore yields "system" until a test
    // notes "login" as the login's mount.
    table = MountLine(22, "/", "/", "ext4", "/dev/sda1") +
            MountLine(40, "/", tmp.Path("system"), "cifs", "//Nas/Daten") +
            MountLine(41, "/", tmp.Path("sub"), "cifs", "//nas/daten/projekte/2024") +
            MountLine(42, "/", tmp.Path("login"), "tmpfs", "//nas/daten");
    // The source returns the member as it stands at the call, so a test changes the mounts by
    // assigning to table, without registering again.
    SetMountTableForTesting([this] { return table; });
    SetDriveLinkFolderSource([this] { return tmp.Path("drives"); });
  }
  // Both sources capture this fixture and must be gone before it is destroyed. The noted login
  // mount lives outside the fixture and would otherwise reach the next test.
  void TearDown() override {
    SetMountTableForTesting(nullptr);
    SetDriveLinkFolderSource(nullptr);
    ForgetShareMount("nas", "daten");
  }

  test::TempDir tmp;
  std::string table;
};

// Checks the path together with the part of the text that the mount or link stood for. That part
// keeps the writer's case and separators, as in "\\\\nas\\daten".
TEST_F(JobFolders, SharesAndDrivesLieWhereTheyAreMountedOrLinked) {
  struct Row {
    const char* name;
    std::string text;
    std::string path;
    std::string named;  // empty: nothing resolved
    bool unplaced = false;  // left as written, and no text the file system may read
  };
  const std::string sys = tmp.Path("system");
  // The longest fitting mount wins: "//nas/daten/projekte/2024/plan.txt" matches mounts 40 and 41,
  // and 41 covers more of it, leaving "/plan.txt" below "sub". For ".../2023" only mount 40 fits,
  // so "/projekte/2023" goes below "system".
  const Row rows[] = {
      {"slashes, the host in other case", "//NAS/daten/bilder/", sys + "/bilder/", "//NAS/daten"},
      {"backslashes", "\\\\nas\\daten\\bilder\\urlaub", sys + "/bilder/urlaub", "\\\\nas\\daten"},
      {"an address", "smb://nas/daten/bilder", sys + "/bilder", "smb://nas/daten"},
      {"the long form", "//?/UNC/nas/daten/x", sys + "/x", "//?/UNC/nas/daten"},
      {"the share itself", "//nas/daten", sys, "//nas/daten"},
      {"doubled separators", "//nas/daten//bilder", sys + "/bilder", "//nas/daten"},
      {"below a mount of a folder of the share", "//nas/daten/projekte/2024/plan.txt", tmp.Path("sub") + "/plan.txt",
       "//nas/daten/projekte/2024"},
      {"beside that folder", "//nas/daten/projekte/2023", sys + "/projekte/2023", "//nas/daten"},
      {"a share that is not mounted", "//nas/andere/x", "//nas/andere/x", "", true},
      {"a host without share", "//nas", "//nas", "", true},
      {"a drive letter", "X:\\briefe\\2024", tmp.Path("daten") + "/briefe/2024", "X:"},
      {"a drive letter in lower case", "x:/briefe", tmp.Path("daten") + "/briefe", "x:"},
      {"the drive alone", "X:", tmp.Path("daten"), "X:"},
      {"a drive whose folder is gone", "Y:\\x", "Y:\\x", "", true},
      {"a drive without link", "Q:\\x", "Q:\\x", "", true},
      {"a local folder", "/srv/daten", "/srv/daten", ""},
      {"a relative name with a colon", "a:b", "a:b", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const LocalFolder f = ResolveJobFolder(r.text);
    EXPECT_EQ(f.path, r.path);
    EXPECT_EQ(f.named, r.named);
    EXPECT_EQ(f.Resolved(), !r.named.empty());
    // The resolver of the user's folders places a relative name below the current one.
    if (IsAbsoluteFolderText(r.text)) EXPECT_EQ(LocalPathOf(r.text), r.path);
    else EXPECT_EQ(LocalPathOf(r.text), std::filesystem::current_path().string() + "/" + r.path);
    // This asks about the resulting path, not the text given. "Q:\\x" stays a drive name and
    // counts as unplaced, while "a:b" has no separator after the colon and is an ordinary relative
    // name.
    EXPECT_EQ(NamesShareOrDrive(f.path), r.unplaced);
  }
}

// Covers folders as a user types them: relative names are placed below the given base, and a
// failure keeps the text as written along with its reason.
TEST_F(JobFolders, EveryFormOfAUsersFolderArrivesAtOnePlace) {
  const std::string sys = tmp.Path("system");
  // The target of the link X, not "drives/X" itself: the expected paths have the link already
  // followed.
  const std::string x = tmp.Path("daten");
  struct Row {
    const char* name;
    std::string text;
    std::string path;  // as the file system has it
    FolderError error = FolderError::None;
  };
  const Row rows[] = {
      {"absolute", "/srv/ziel", "/srv/ziel"},
      {"absolute with doubled separators", "/srv//ziel/", "/srv/ziel/"},
      {"relative", "ziel/neu", "/base/ziel/neu"},
      {"relative going up", "../ziel/", "/ziel/"},
      {"relative with a leading dash", "-ziel", "/base/-ziel"},
      {"a comma", "/srv/ziel,neu", "/srv/ziel,neu"},
      {"blanks and umlauts", "Sicherung März 2024", "/base/Sicherung März 2024"},
      {"backslashes", "\\\\nas\\daten\\ziel", sys + "/ziel"},
      {"slashes", "//nas/daten/ziel", sys + "/ziel"},
      {"an address", "smb://nas/daten/ziel", sys + "/ziel"},
      {"an address with a user", "smb://anna@nas/daten/ziel", sys + "/ziel"},
      {"a drive", "X:\\ziel", x + "/ziel"},
      {"a drive with its trailing backslash", "X:\\ziel\\", x + "/ziel/"},
      {"a drive, a comma and a trailing backslash", "X:\\ziel,neu\\Unter\\", x + "/ziel,neu/Unter/"},
      {"a drive with a doubled backslash", "X:\\\\ziel", x + "/ziel"},
      {"the drive's root", "X:\\", x + "/"},
      {"a share that is not mounted", "\\\\nas\\fehlt\\ziel", "\\\\nas\\fehlt\\ziel", FolderError::ShareNotMounted},
      {"a host alone", "//nas", "//nas", FolderError::NoShare},
      {"a drive without link", "Q:\\ziel", "Q:\\ziel", FolderError::DriveNotLinked},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Nothing here creates "/base" or the target folders; resolving must succeed for a target that
    // does not exist yet.
    const UserFolder f = ResolveUserFolder(r.text, "/base");
    EXPECT_EQ(f.error, r.error);
    EXPECT_EQ(f.ok(), r.error == FolderError::None);
    EXPECT_EQ(f.path(), r.path);
  }
}

// The steps build on each other: the note made in the middle stays in place while the table
// changes under it, and it counts only as long as the table still lists its mount point.
TEST_F(JobFolders, TheLoginsMountComesFirstWhileTheTableListsIt) {
  EXPECT_EQ(LocalPathOf("//nas/daten/a"), tmp.Path("system") + "/a");
  // Noted in other case than the paths looked up, since host and share names are compared without
  // regard to case.
  NoteShareMount("NAS", "Daten", tmp.Path("login"));
  EXPECT_EQ(LocalPathOf("//nas/daten/a"), tmp.Path("login") + "/a");
  // Unmounted meanwhile: the system's mount again.
  table = MountLine(40, "/", tmp.Path("system"), "cifs", "//nas/daten");
  EXPECT_EQ(LocalPathOf("//nas/daten/a"), tmp.Path("system") + "/a");
  // None left: as written.
  table.clear();
  EXPECT_EQ(LocalPathOf("//nas/daten/a"), "//nas/daten/a");
}

// The root field says which folder of the share the mount point shows. With root "/archiv",
// "//nas/daten/archiv/2020" loses "/archiv" and becomes "/2020" below the mount, while
// "//nas/daten/neu" lies outside it and stays as written.
TEST_F(JobFolders, ABindMountShowsTheFolderItsRootNames) {
  table = MountLine(50, "/archiv", tmp.Path("system"), "cifs", "//nas/daten");
  EXPECT_EQ(LocalPathOf("//nas/daten/archiv/2020"), tmp.Path("system") + "/2020");
  EXPECT_EQ(LocalPathOf("//nas/daten/neu"), "//nas/daten/neu");
}

// Pure text splitting, so it needs neither the fixture nor a mount table. A host without a share
// yields no host either, and the rest keeps its leading separator in the form it was written.
TEST(NetworkPaths, HostShareAndRest) {
  struct Row {
    const char* text;
    const char* host;
    const char* share;
    const char* rest;
  };
  const Row rows[] = {
      {"//srv/share/dir", "srv", "share", "/dir"},   {"\\\\srv\\share\\d\\f", "srv", "share", "\\d\\f"},
      {"smb://user@srv/share", "srv", "share", ""},  {"//?/UNC/srv/share/x", "srv", "share", "/x"},
      {"//srv", "", "", ""},                         {"/srv/share", "", "", ""},
      {"C:\\x", "", "", ""},
  };
  for (const Row& r : rows) {
    // Preset so that a row expecting an empty rest passes only if the function really writes it,
    // also when it finds no share.
    std::string rest = "unchanged";
    EXPECT_EQ(NetworkPathHost(r.text), r.host) << r.text;
    EXPECT_EQ(NetworkPathShare(r.text, &rest), r.share) << r.text;
    EXPECT_EQ(rest, r.rest) << r.text;
  }
}

}  // namespace
}  // namespace kv
