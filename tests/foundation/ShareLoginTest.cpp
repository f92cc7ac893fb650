// The network login of a share without a drive letter, against a mount.cifs stand-in
// on a private PATH (these machines mount nothing): the share is mounted below the
// drives' folder; the password reaches mount.cifs through the pipe its PASSWD_FD names
// and lies in no file, on no command line and in no message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/DriveMapping.h"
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
    // Records its arguments, what its environment says of the user and the password,
    // and the password it reads from the descriptor PASSWD_FD names; ends with the
    // status in state/exit (0 when there is none).
    const std::string st = tmp.Path("state");
    const std::string script = "#!/bin/sh\n"
                               "st=" + st + "\n"
                               "echo \"$@\" > $st/args\n"
                               "echo \"fd=${PASSWD_FD-none} user=${USER-none} passwd=${PASSWD-none} "
                               "file=${PASSWD_FILE-none}\" > $st/env\n"
                               "[ -n \"$PASSWD_FD\" ] && /usr/bin/cat <&$PASSWD_FD > $st/password\n"
                               "[ -f $st/exit ] && exit $(/usr/bin/cat $st/exit)\n"
                               "exit 0\n";
    StandIn(script);
  }
  void TearDown() override {
    SetDriveLinkBaseForTesting("");
    SetMountTableForTesting(nullptr);
  }
  void StandIn(const std::string& script) {
    ASSERT_TRUE(WriteFileAtomic(tmp.Path("bin/mount.cifs"), script));
    ASSERT_EQ(::chmod(tmp.Path("bin/mount.cifs").c_str(), 0755), 0);
  }
  std::string MountPoint(const std::string& rest) const { return tmp.Path("data") + "/drives/.mnt/@" + rest; }
  std::string Ids() const { return "uid=" + std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid()); }

  test::TempDir tmp;
};

TEST_F(ShareLogin, MountsTheShareAndHandsThePasswordThroughAPipe) {
  struct Row {
    const char* name;
    std::string remote;
    std::string user;
    std::string options;  // what follows "-o"
    std::string env;      // the stand-in's view of its environment
  };
  const std::string mp = MountPoint("srv/daten");
  const Row rows[] = {
      {"slashes", "//srv/daten", "anna", Ids() + ",username=anna", "fd=0 user=anna passwd=none file=none"},
      {"backslashes", "\\\\srv\\daten", "anna", Ids() + ",username=anna", "fd=0 user=anna passwd=none file=none"},
      {"smb address", "smb://srv/daten", "anna", Ids() + ",username=anna", "fd=0 user=anna passwd=none file=none"},
      // mount.cifs splits its options at commas and reads "name%password" from USER.
      {"a comma in the user name", "//srv/daten", "Meier, Anna", Ids(), "fd=0 user=Meier, Anna passwd=none file=none"},
      {"a percent sign in the user name", "//srv/daten", "an%na", Ids() + ",username=an%na",
       "fd=0 user=none passwd=none file=none"},
      {"no user", "//srv/daten", "", Ids(), "fd=0 user=ich passwd=none file=none"},
  };
  // What the program's own environment holds must not take the pipe's place.
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  const test::EnvGuard user("USER", "ich");
  const test::EnvGuard passwd("PASSWD", "aus-der-Umgebung");
  const test::EnvGuard passwdFile("PASSWD_FILE", tmp.Path("state/env"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(tmp.Path("state/args"));
    const Status st = NetAddConnection(r.remote, r.user, "Geheim 1,2");
    ASSERT_TRUE(st.ok()) << st.text;
    EXPECT_EQ(ReadText(tmp.Path("state/args")), "//srv/daten " + mp + " -o " + r.options + "\n");
    EXPECT_EQ(ReadText(tmp.Path("state/env")), r.env + "\n");
    EXPECT_EQ(ReadText(tmp.Path("state/password")), "Geheim 1,2");
    EXPECT_TRUE(std::filesystem::is_directory(mp));
    ForgetShareMount("srv", "daten");
  }
}

TEST_F(ShareLogin, AUserNameMountCifsCannotTakeIsRefusedBeforeTheCall) {
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  const Status st = NetAddConnection("//srv/daten", "Meier,%Anna", "Geheim");
  EXPECT_EQ(st.code, EINVAL);
  EXPECT_NE(st.text.find("Komma"), std::string::npos) << st.text;
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("state/args")));
}

// Each way mount.cifs refuses, as the tool writes it, gives its German reason; the
// password is in none of them, and none of the tool's lines reach the terminal.
TEST_F(ShareLogin, ARefusalSaysWhatRefusedIt) {
  struct Row {
    const char* name;
    std::string lines;  // what the stand-in writes on standard error
    int exit;
    int code;
    std::string says;
    std::string never;
  };
  const std::string mp = MountPoint("srv/daten");
  const Row rows[] = {
      {"the server refuses the password", "mount error(13): Permission denied", 32, EACCES,
       "Zugriff verweigert: Benutzername oder Kennwort stimmt nicht", "nicht erreichbar"},
      {"the server is away", "mount error(112): Host is down", 32, EHOSTDOWN,
       "Freigabe //srv/daten ist nicht erreichbar: der Server srv antwortet nicht", "Kennwort"},
      {"nobody listens", "mount error(111): could not connect to 10.0.0.9Unable to find suitable address.", 32,
       ECONNREFUSED, "Freigabe //srv/daten ist nicht erreichbar", "Kennwort"},
      {"no such share", "mount error(2): No such file or directory", 32, ENOENT,
       "der Server srv kennt die Freigabe //srv/daten nicht", "nicht erreichbar"},
      {"a setuid tool without the fstab line",
       "mount.cifs: permission denied: no match for " + mp + " found in /etc/fstab", 1, EPERM,
       "/etc/fstab hat keine Zeile, die diesem Benutzer die Freigabe erlaubt; n\xC3\xB6tig ist die Zeile \"//srv/daten " +
           mp + " cifs noauto,user," + Ids() + " 0 0\"",
       "nicht erreichbar"},
      {"only root may mount", "mount error(1): Operation not permitted", 32, EPERM,
       "nur root darf Freigaben einh\xC3\xA4ngen; ein Benutzer braucht mount.cifs setuid installiert und in /etc/fstab "
       "die Zeile \"//srv/daten " + mp + " cifs noauto,user,",
       "nicht erreichbar"},
      {"a status and no word", "", 32, EIO, "mount.cifs endete mit Status 32", "Kennwort"},
  };
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StandIn("#!/bin/sh\n"
            "cat > /dev/null\n"
            "printf '%s\\n' '" + r.lines + "' >&2\n"
            "echo 'Refer to the mount.cifs(8) manual page (e.g. man mount.cifs)' >&2\n"
            "exit " + std::to_string(r.exit) + "\n");
    ::testing::internal::CaptureStderr();
    const Status st = NetAddConnection("//srv/daten", "anna", "Geheim99");
    const std::string leaked = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(st.code, r.code);
    EXPECT_NE(st.text.find(r.says), std::string::npos) << st.text;
    EXPECT_EQ(st.text.find(r.never), std::string::npos) << st.text;
    EXPECT_EQ(st.text.find("Geheim99"), std::string::npos) << st.text;
    EXPECT_EQ(st.text.find("Refer to"), std::string::npos) << st.text;
    EXPECT_EQ(leaked, "");
  }
}

TEST_F(ShareLogin, FailuresBeforeTheCallSayWhy) {
  struct Row {
    const char* name;
    std::string remote;
    std::string path;  // PATH for the call
    std::string says;
  };
  const Row rows[] = {
      {"no mount.cifs", "//srv/daten", tmp.Path("state"), "mount.cifs ist nicht installiert (Paket cifs-utils)"},
      {"a share that leaves the folder", "//srv/..", tmp.Path("bin"), "Freigabe ist nicht erreichbar: //srv/.."},
      {"no share at all", "\\\\srv", tmp.Path("bin"), "Freigabe ist nicht erreichbar: \\\\srv"},
      {"a local folder that is not there", tmp.Path("fehlt"), tmp.Path("bin"),
       "Freigabe ist nicht erreichbar: " + tmp.Path("fehlt")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const test::EnvGuard path("PATH", r.path);
    const Status st = NetAddConnection(r.remote, "anna", "Geheim99");
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.text.find(r.says), std::string::npos) << st.text;
    EXPECT_EQ(st.text.find("Geheim99"), std::string::npos) << st.text;
    EXPECT_FALSE(std::filesystem::exists(tmp.Path("state/args")));
  }
}

// A halt while mount.cifs hangs ends it at once; one that came before leaves it unstarted.
TEST_F(ShareLogin, AHaltEndsAHangingMount) {
  StandIn("#!/bin/sh\necho started > " + tmp.Path("state/args") + "\nexec sleep 60\n");
  const test::EnvGuard path("PATH", tmp.Path("bin") + ":/usr/bin:/bin");
  const auto started = [this] { return std::filesystem::exists(tmp.Path("state/args")); };
  const auto t0 = std::chrono::steady_clock::now();
  const Status halted = NetAddConnection("//srv/daten", "anna", "Geheim", started);
  EXPECT_EQ(halted.code, ECANCELED) << halted.text;
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << "waited for mount.cifs";
  std::filesystem::remove(tmp.Path("state/args"));
  const Status before = NetAddConnection("//srv/daten", "anna", "Geheim", [] { return true; });
  EXPECT_EQ(before.code, ECANCELED) << before.text;
  EXPECT_FALSE(started());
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
  const Status login = NetAddConnection("\\\\srv\\daten", "anna", "Geheim");
  ASSERT_TRUE(login.ok()) << login.text;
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
  EXPECT_TRUE(NetAddConnection("//srv/share", "anna", "Geheim").ok());
  EXPECT_TRUE(NetAddConnection(tmp.Path("data"), "anna", "Geheim").ok());  // a local folder
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("state/args")));
}

}  // namespace
}  // namespace kv
