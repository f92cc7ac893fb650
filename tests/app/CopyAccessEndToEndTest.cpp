// A copy is open to no one its source is not open to, in every mode that writes files:
// the program run from the command line under the umasks 022 and 077, as root and as
// another user, on sources with and without ACLs (a file shared with one named user, one
// with a named group, a folder with a default ACL). Where the source has an ACL the copy
// carries it, its mask narrowed by the umask as a mode would be; a folder made takes its
// source folder's ACLs, default ACL included. A move on one file system renames: the file
// keeps its own look.
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/AclTestUtil.h"
#include "ProgramRunTest.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/TempDir.h"
#include "platform/UniqueFd.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody, on every Debian system

// A mode of the copy and the switches that ask for it.
struct ModeCase {
  const char* name;
  std::vector<std::string> switches;
  const char* tree;        // the tree whose copies are looked at: dst, ver, arc
  bool otherFileSystem;    // the target lies on a second file system (/dev/shm)
  bool renames;            // files keep their own look (a move on one file system)
  bool twoRuns;            // the source changes between two runs (an archive copy)
};

// A file or folder of the source, and the look of its copy under each umask; a file
// renamed keeps the source's own look.
struct EntryCase {
  const char* name;
  const char* path;
  const char* renamed;  // nullptr: a folder, which a move makes too
  const char* umask022;
  const char* umask077;
};

// A new file takes what its folder's default ACL gives every new file there, within
// its own mode: the folder copied with its default ACL passes it on, masked.
constexpr const char* kInherited = "0600 user::rw-,user:12345:r-x,group::---,mask::---,other::---";

const EntryCase kEntries[] = {
    {"file without ACL", "plain.txt", "0640", "0640", "0600"},
    {"file shared with a named user", "named.txt", "0660 user::rw-,user:12345:rw-,group::---,mask::rw-,other::---",
     "0640 user::rw-,user:12345:rw-,group::---,mask::r--,other::---",
     "0600 user::rw-,user:12345:rw-,group::---,mask::---,other::---"},
    {"file shared with a named group", "grouped.txt",
     "0664 user::rw-,group::r--,group:12346:rw-,mask::rw-,other::r--",
     "0644 user::rw-,group::r--,group:12346:rw-,mask::r--,other::r--",
     "0600 user::rw-,group::r--,group:12346:rw-,mask::---,other::---"},
    {"folder with a default ACL", "shared", nullptr,
     "0750 user::rwx,user:12345:rwx,group::---,mask::r-x,other::--- default "
     "user::rwx,user:12345:r-x,group::---,mask::r-x,other::---",
     "0700 user::rwx,user:12345:rwx,group::---,mask::---,other::--- default "
     "user::rwx,user:12345:r-x,group::---,mask::r-x,other::---"},
    {"file in that folder", "shared/inner.txt", "0600", kInherited, kInherited},
    {"folder without ACL", "open", nullptr, "0755", "0700"},
    {"file in that folder", "open/f.txt", "0644", "0644", "0600"},
};

class CopyAccessEndToEnd : public test::ProgramRunTest {
 protected:
  // The source tree below base/src, owned by uid.
  void MakeSource(const std::string& base, uid_t uid) {
    const std::string src = base + "/src";
    fs::create_directories(src + "/shared");
    fs::create_directories(src + "/open");
    auto file = [&](const std::string& rel, mode_t mode) {
      ASSERT_TRUE(WriteFileAtomic(src + "/" + rel, rel).ok());
      ASSERT_TRUE(SetFileWriteTime(src + "/" + rel, t0).ok());
      ASSERT_EQ(::chmod((src + "/" + rel).c_str(), mode), 0);
    };
    file("plain.txt", 0640);
    file("named.txt", 0600);
    file("grouped.txt", 0644);
    file("shared/inner.txt", 0600);
    file("open/f.txt", 0644);
    ASSERT_EQ(::chmod((src + "/open").c_str(), 0755), 0);
    ASSERT_TRUE(test::SetAclText(src + "/named.txt", "u::rw,u:12345:rw,g::-,m::rw,o::-"));
    ASSERT_TRUE(test::SetAclText(src + "/grouped.txt", "u::rw,g::r,g:12346:rw,m::rw,o::r"));
    ASSERT_TRUE(test::SetAclText(src + "/shared", "u::rwx,u:12345:rwx,g::-,m::rwx,o::-"));
    ASSERT_TRUE(test::SetAclText(src + "/shared", "u::rwx,u:12345:rx,g::-,m::rx,o::-", ACL_TYPE_DEFAULT));
    Own(base, uid);
  }
  // Everything below path (path included) owned by uid.
  static void Own(const std::string& path, uid_t uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (!fs::is_directory(path)) return;
    for (const auto& e : fs::recursive_directory_iterator(path))
      ASSERT_EQ(::lchown(e.path().c_str(), uid, uid), 0) << e.path();
  }
  // The program under the umask, as the user; its exit status (-2: not started).
  int RunAs(uid_t uid, mode_t umask, const std::vector<std::string>& args) {
    char mask[8];
    std::snprintf(mask, sizeof mask, "%03o", static_cast<unsigned>(umask));
    std::vector<std::string> all = {"/bin/sh", "-c", "umask $0; exec \"$@\"", mask};
    if (uid != ::geteuid()) {
      const std::string id = std::to_string(uid);
      all.insert(all.end(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    }
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    return Tool(all);
  }
  // A program run to its end with the test's environment: its exit status (-2: not
  // started); its standard error goes to the home's stderr.txt.
  int Tool(std::vector<std::string> all) {
    std::vector<char*> argv = Pointers(all);
    std::vector<std::string> e = env;
    std::vector<char*> envp = Pointers(e);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = home + "/stderr.txt";
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? Wait(pid) : -2;
  }
  // A second file system to write to, where it keeps ACLs; empty where there is none.
  std::string OtherFileSystem() {
    struct stat a {}, b {};
    if (::stat("/dev/shm", &b) != 0 || ::stat(home.c_str(), &a) != 0 || a.st_dev == b.st_dev) return {};
    if (!shm) shm = std::make_unique<test::TempDir>("/dev/shm");
    if (shm->Root().empty() || !test::KeepsAcls(shm->Root())) return {};
    return shm->Root();
  }

  std::unique_ptr<test::TempDir> shm;
  const TDateTime t0 = EncodeDateTime(2024, 3, 4, 10, 0, 0);
};

TEST_F(CopyAccessEndToEnd, EveryCopyIsOpenToNoOneTheSourceIsNot) {
  if (IsSkipped() || HasFatalFailure()) return;
  if (!test::KeepsAcls(home)) GTEST_SKIP() << "the temp folder keeps no ACLs";
  const ModeCase modes[] = {
      {"copy", {}, "dst", false, false, false},
      {"mirror", {"/L1"}, "dst", false, false, false},
      {"move on one file system", {"/LM"}, "dst", false, true, false},
      {"move to another file system", {"/LM"}, "dst", true, false, false},
      {"version copy", {"/L4"}, "ver", false, false, false},
      {"archive copy", {"/L5"}, "arc", false, false, true},
  };
  // Root, and another user where this process may become one.
  std::vector<uid_t> users = {::geteuid()};
  if (::geteuid() == 0) users.push_back(kOtherUser);
  int round = 0;
  for (const ModeCase& m : modes) {
    for (const uid_t uid : users) {
      for (const mode_t umask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(std::string(m.name) + (uid == ::geteuid() ? ", this user" : ", another user") +
                     (umask == 022 ? ", umask 022" : ", umask 077"));
        const std::string base = home + "/r" + std::to_string(round++);
        fs::create_directories(base);
        std::string dst = base + "/dst";
        if (m.otherFileSystem) {
          const std::string other = OtherFileSystem();
          if (other.empty()) continue;  // no second file system that keeps ACLs here
          dst = other + "/r" + std::to_string(round);
          fs::create_directories(dst);
          Own(shm->Root(), uid);
        }
        MakeSource(base, uid);
        if (HasFatalFailure()) return;
        // The program's own folders (runtime, data, state) belong to the user who runs it.
        Own(home, uid);
        Own(home + "/run", uid);
        std::vector<std::string> args = {base + "/src", dst, "/kx", "/V=" + base + "/ver", "/A=" + base + "/arc"};
        args.insert(args.end(), m.switches.begin(), m.switches.end());
        args.push_back("/run");
        ASSERT_EQ(RunAs(uid, umask, args), 0) << Stderr();
        if (m.twoRuns) {
          for (const char* rel : {"plain.txt", "named.txt", "grouped.txt", "shared/inner.txt", "open/f.txt"})
            ASSERT_TRUE(SetFileWriteTime(base + "/src/" + rel, t0 + 1).ok());
          ASSERT_EQ(RunAs(uid, umask, args), 0) << Stderr();
        }
        const std::string tree = std::string(m.tree) == "dst" ? dst : base + "/" + m.tree;
        for (const EntryCase& e : kEntries) {
          SCOPED_TRACE(e.name);
          const char* want = m.renames && e.renamed ? e.renamed : umask == 022 ? e.umask022 : e.umask077;
          EXPECT_EQ(test::LookOf(tree + "/" + e.path), want);
        }
        struct stat st {};
        ASSERT_EQ(::stat((tree + "/named.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, uid);
      }
    }
  }
}

// A FAT file system keeps no modes, owners or ACLs (fusefat: a change of mode is "not
// implemented", an ACL "not supported"): the copy still gets its files, no error is
// counted, and the folder list says once for the target's tree what was not kept.
TEST_F(CopyAccessEndToEnd, ATargetThatKeepsNoModesStillGetsItsFiles) {
  if (IsSkipped() || HasFatalFailure()) return;
  const char* tools[] = {"/usr/bin/fusefat", "/usr/sbin/mkfs.vfat", "/usr/bin/fusermount"};
  for (const char* t : tools)
    if (::access(t, X_OK) != 0) GTEST_SKIP() << t << " is not installed (scripts/setup.sh installs it)";
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no FUSE mount allowed here";
  const std::string image = home + "/fat.img", mnt = home + "/fat";
  {
    const UniqueFd img(::open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ASSERT_TRUE(img);
    ASSERT_EQ(::ftruncate(img.Get(), 8 << 20), 0);
  }
  fs::create_directories(mnt);
  ASSERT_EQ(Tool({"/usr/sbin/mkfs.vfat", image}), 0) << Stderr();
  ASSERT_EQ(Tool({"/usr/bin/fusefat", "-o", "rw+", image, mnt}), 0) << Stderr();
  // Unmounted whatever the test comes to, before the home goes.
  struct Mounted {
    std::function<void()> unmount;
    ~Mounted() { unmount(); }
  } mounted{[&] { (void)Tool({"/usr/bin/fusermount", "-u", mnt}); }};
  struct stat here {}, there {};
  ASSERT_EQ(::stat(home.c_str(), &here), 0);
  ASSERT_EQ(::stat(mnt.c_str(), &there), 0);
  ASSERT_NE(here.st_dev, there.st_dev) << "fusefat did not mount " << mnt;

  fs::create_directories(home + "/src/sub folder/deep");
  for (const char* rel : {"plain.txt", "shared.txt", "sub folder/deep/f.txt"})
    ASSERT_TRUE(WriteFileAtomic(home + "/src/" + rel, rel).ok());
  ASSERT_EQ(::chmod((home + "/src/plain.txt").c_str(), 0640), 0);
  ASSERT_TRUE(test::SetAclText(home + "/src/shared.txt", "u::rw,u:12345:rw,g::-,m::rw,o::-"));
  ASSERT_EQ(RunAs(::geteuid(), 022, {home + "/src", mnt + "/ziel", "/kx", "/run"}), 0) << Stderr();
  for (const char* rel : {"plain.txt", "shared.txt", "sub folder/deep/f.txt"})
    EXPECT_EQ(Read(mnt + "/ziel/" + rel), rel);
  const std::vector<std::string> logs = Protocols("_V.LOG");
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = Read(logs[0]);
  // The protocol is written in Windows-1252.
  const std::string note = "Vom Dateisystem des Ordners " + mnt + "/ziel nicht \xFC" "bernommen: Zugriffsrechte";
  const auto at = log.find(note);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("nicht \xFC" "bernommen", at + note.size()), std::string::npos) << "said more than once";
}

}  // namespace
}  // namespace kv
