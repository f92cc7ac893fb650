// The network login of a share without a drive letter, against a mount.cifs stand-in
// on a private PATH (these machines mount nothing): the share is mounted below the
// drives' folder with a credentials file that only its owner can read and that is gone
// afterwards; the password is on no command line and in no message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/DriveMapping.h"
#include "foundation/LastError.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"
#include "platform/TempDir.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

std::string ReadText(const std::string& path) {
  std::string bytes;
  (void)ReadFileBytes(path, bytes);
  return bytes;
}

class ShareLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.Root().empty());
    std::filesystem::create_directories(tmp.Path("bin"));
    std::filesystem::create_directories(tmp.Path("state"));
    std::filesystem::create_directories(tmp.Path("data"));
    SetDriveLinkBaseForTesting(tmp.Path("data"));
    // Records its arguments, the mode and content of the credentials file it is given,
    // and ends with the status in state/exit (0 when there is none).
    const std::string st = tmp.Path("state");
    const std::string script = "#!/bin/sh\n"
                               "st=" + st + "\n"
                               "echo \"$@\" > $st/args\n"
                               "cred=$(echo \"$4\" | /usr/bin/sed 's/^credentials=\\([^,]*\\),.*/\\1/')\n"
                               "/usr/bin/stat -c %a \"$cred\" > $st/mode\n"
                               "/usr/bin/cat \"$cred\" > $st/cred\n"
                               "[ -f $st/exit ] && exit $(/usr/bin/cat $st/exit)\n"
                               "exit 0\n";
    ASSERT_TRUE(WriteFileAtomic(tmp.Path("bin/mount.cifs"), script));
    ASSERT_EQ(::chmod(tmp.Path("bin/mount.cifs").c_str(), 0755), 0);
  }
  void TearDown() override {
    SetDriveLinkBaseForTesting("");
    SetMountTableForTesting(nullptr);
  }
  std::string MountPoint(const std::string& rest) const { return tmp.Path("data") + "/drives/.mnt/@" + rest; }

  test::TempDir tmp;
};

TEST_F(ShareLogin, MountsTheShareWithACredentialsFileOfItsOwn) {
  struct Row {
    const char* name;
    std::string remote;
    std::string mountPoint;
  };
  const Row rows[] = {
      {"slashes", "//srv/daten", MountPoint("srv/daten")},
      {"backslashes", "\\\\srv\\daten", MountPoint("srv/daten")},
      {"smb address", "smb://srv/daten", MountPoint("srv/daten")},
  };
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(tmp.Path("state/args"));
    ASSERT_TRUE(NetAddConnection(r.remote, "anna", "Geheim 1,2")) << LastErrorText;
    EXPECT_EQ(LastErrorCode, 0);
    const std::string args = ReadText(tmp.Path("state/args"));
    EXPECT_EQ(args.rfind("//srv/daten " + r.mountPoint + " -o credentials=", 0), 0u) << args;
    EXPECT_NE(args.find(",uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid())),
              std::string::npos)
        << args;
    EXPECT_EQ(args.find("Geheim"), std::string::npos) << args;
    EXPECT_EQ(ReadText(tmp.Path("state/mode")), "600\n");
    EXPECT_EQ(ReadText(tmp.Path("state/cred")), "username=anna\npassword=Geheim 1,2\n");
    EXPECT_TRUE(std::filesystem::is_directory(r.mountPoint));
    // The credentials file is gone.
    const std::string cred = args.substr(args.find("credentials=") + 12);
    EXPECT_FALSE(std::filesystem::exists(cred.substr(0, cred.find(','))));
  }
}

TEST_F(ShareLogin, FailuresSayWhyAndNeverShowThePassword) {
  struct Row {
    const char* name;
    std::string remote;
    std::string path;      // PATH for the call
    const char* exit;      // the stand-in's status; null: it must not be called
    std::string says;
  };
  const Row rows[] = {
      {"the mount is refused", "//srv/daten", tmp.Path("bin"), "32",
       "Freigabe //srv/daten ist nicht erreichbar: mount.cifs endete mit Status 32"},
      {"no mount.cifs", "//srv/daten", tmp.Path("state"), nullptr, "mount.cifs ist nicht installiert (Paket cifs-utils)"},
      {"a share that leaves the folder", "//srv/..", tmp.Path("bin"), nullptr, "Freigabe ist nicht erreichbar: //srv/.."},
      {"no share at all", "\\\\srv", tmp.Path("bin"), nullptr, "Freigabe ist nicht erreichbar: \\\\srv"},
      {"a local folder that is not there", tmp.Path("fehlt"), tmp.Path("bin"), nullptr,
       "Freigabe ist nicht erreichbar: " + tmp.Path("fehlt")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(tmp.Path("state/args"));
    if (r.exit) {
      ASSERT_TRUE(WriteFileAtomic(tmp.Path("state/exit"), r.exit));
    }
    const test::EnvGuard path("PATH", r.path);
    EXPECT_FALSE(NetAddConnection(r.remote, "anna", "Geheim99"));
    EXPECT_NE(LastErrorCode, 0);
    EXPECT_NE(LastErrorText.find(r.says), std::string::npos) << LastErrorText;
    EXPECT_EQ(LastErrorText.find("Geheim99"), std::string::npos) << LastErrorText;
    EXPECT_EQ(std::filesystem::exists(tmp.Path("state/args")), r.exit != nullptr);
    std::filesystem::remove(tmp.Path("state/exit"));
  }
}

TEST_F(ShareLogin, ARefusalSaysWhyAndKeepsTheToolsLinesToItself) {
  // As mount.cifs refuses a wrong password: its lines on standard error, status 32.
  const std::string script = "#!/bin/sh\n"
                             "echo 'mount error(13): Permission denied' >&2\n"
                             "echo 'Refer to the mount.cifs(8) manual page (e.g. man mount.cifs)' >&2\n"
                             "exit 32\n";
  ASSERT_TRUE(WriteFileAtomic(tmp.Path("bin/mount.cifs"), script));
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  ::testing::internal::CaptureStderr();
  const bool ok = NetAddConnection("//srv/daten", "anna", "Falsch1");
  const std::string leaked = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_EQ(LastErrorCode, 13);
  EXPECT_NE(LastErrorText.find("Freigabe //srv/daten ist nicht erreichbar: Zugriff verweigert: Benutzername oder "
                               "Kennwort stimmt nicht"),
            std::string::npos)
      << LastErrorText;
  EXPECT_EQ(leaked.find("mount error"), std::string::npos) << leaked;
  EXPECT_EQ(leaked.find("Refer to"), std::string::npos) << leaked;
}

TEST_F(ShareLogin, TheJobsFoldersOnTheShareLieInItsMount) {
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  const std::string mp = MountPoint("srv/daten");
  // A system mount of the same share at another place, listed first: the job reads the
  // mount its own login made.
  std::filesystem::create_directories(tmp.Path("system"));
  SetMountTableForTesting([&] {
    return "36 25 0:44 / " + tmp.Path("system") + " rw,relatime shared:1 - cifs //srv/daten rw\n" +
           "37 25 0:45 / " + mp + " rw,relatime shared:1 - cifs //srv/daten rw\n";
  });
  ForgetShareMount("srv", "daten");
  EXPECT_EQ(LocalPathOf("\\\\srv\\daten\\dir\\"), tmp.Path("system") + "/dir/");
  // Not mounted yet: the login mounts it (the stand-in) and notes where.
  SetMountTableForTesting(nullptr);
  ASSERT_TRUE(NetAddConnection("\\\\srv\\daten", "anna", "Geheim")) << LastErrorText;
  SetMountTableForTesting([&] {
    return "36 25 0:44 / " + tmp.Path("system") + " rw,relatime shared:1 - cifs //srv/daten rw\n" +
           "37 25 0:45 / " + mp + " rw,relatime shared:1 - cifs //srv/daten rw\n";
  });
  EXPECT_EQ(LocalPathOf("\\\\srv\\daten\\dir\\"), mp + "/dir/");
  EXPECT_EQ(LocalPathOf("smb://srv/daten"), mp);
  ForgetShareMount("srv", "daten");
}

TEST_F(ShareLogin, AReachableShareNeedsNoMount) {
  const std::string mp = tmp.Path("mounted");
  std::filesystem::create_directories(mp);
  SetMountTableForTesting([mp] { return "36 25 0:44 / " + mp + " rw,relatime shared:1 - cifs //Srv/Share rw\n"; });
  const test::EnvGuard path("PATH", tmp.Path("bin"));
  EXPECT_TRUE(NetAddConnection("//srv/share", "anna", "Geheim"));
  EXPECT_TRUE(NetAddConnection(tmp.Path("data"), "anna", "Geheim"));  // a local folder
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("state/args")));
}

}  // namespace
}  // namespace kv
