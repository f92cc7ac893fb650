/*
 * Checks that a file has one writer at a time, across processes. A forked child takes the lock,
 * reports over one pipe and holds it until a byte on a second pipe or SIGKILL ends it, while the
 * parent tries LockFile with a given wait. The pipe makes sure the child holds the lock before the
 * parent tries, and children are waited for so that none outlives its test.
 */
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

// A child process that takes the lock, says so through the pipe and holds it until it
// is killed or told to let go (a byte on the second pipe).
struct LockHolder {
  pid_t pid = -1;
  // The write end of the second pipe, owned by the parent; LetGoOfLock and KillLockHolder close
  // it.
  int release = -1;
};

// Returns only after the child has reported, so the lock is held from then on. If the child could
// not get it, 'n' arrives and the expectation fails.
LockHolder HoldLockInChild(const std::string& path) {
  int ready[2], go[2];
  EXPECT_EQ(::pipe(ready), 0);
  EXPECT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    Result<FileLock> lock = LockFile(path, 10s);
    const char c = lock ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    // Blocks until the byte comes. The _exit after it runs no destructors, so the lock ends with
    // the process and not through Release.
    char x;
    (void)!::read(go[0], &x, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char c = 0;
  EXPECT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  ::close(ready[0]);
  return LockHolder{pid, go[1]};
}

void LetGoOfLock(LockHolder& h) {
  const char c = 'x';
  EXPECT_EQ(::write(h.release, &c, 1), 1);
  ::close(h.release);
  int status = 0;
  ::waitpid(h.pid, &status, 0);
}

// Waiting for the killed child matters: its lock is surely gone only once the process has ended.
void KillLockHolder(LockHolder& h) {
  ::kill(h.pid, SIGKILL);
  int status = 0;
  ::waitpid(h.pid, &status, 0);
  ::close(h.release);
}

TEST(FileLock, IsTheOneWritersLock) {
  test::TempDir dir;
  const std::string file = dir.Path("jobs.kvc");
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  enum class Other { None, Holding, Killed, LetGoLater };
  const struct {
    const char* name;
    Other other;
    std::chrono::milliseconds wait;
    bool taken;
  } cases[] = {
      {"nobody holds it", Other::None, 0ms, true},
      {"a holder that was killed leaves its lock file, not its lock", Other::Killed, 0ms, true},
      {"a holder keeps it for the whole wait", Other::Holding, 150ms, false},
      {"a holder that lets go while the writer waits", Other::LetGoLater, 30s, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockHolder h;
    if (c.other != Other::None) h = HoldLockInChild(file);
    if (c.other == Other::Killed) {
      KillLockHolder(h);
      EXPECT_TRUE(PathExists(LockFilePath(file)));
    }
    pid_t releaser = -1;
    if (c.other == Other::LetGoLater) {
      // The parent is about to block in LockFile and cannot send the byte itself, so a second
      // child does so after 100 ms, through the pipe end it inherited.
      releaser = ::fork();
      if (releaser == 0) {
        ::usleep(100 * 1000);
        const char x = 'x';
        (void)!::write(h.release, &x, 1);
        ::_exit(0);
      }
    }
    Result<FileLock> lock = LockFile(file, c.wait);
    EXPECT_EQ(lock.ok(), c.taken) << lock.status().text;
    if (!c.taken) {
      EXPECT_EQ(lock.status().code, EWOULDBLOCK);
    }
    if (lock) {
      lock->Release();
      EXPECT_FALSE(PathExists(LockFilePath(file))) << "the holder removes its lock file";
    }
    // Both the releaser and the holder are children of this process and are waited for here; a
    // killed holder was already reaped above.
    if (releaser > 0) {
      int status = 0;
      ::waitpid(releaser, &status, 0);
      ::close(h.release);
      ::waitpid(h.pid, &status, 0);
    } else if (c.other == Other::Holding) {
      LetGoOfLock(h);
    }
  }
}

// Two names of one file (a link) are one lock.
TEST(FileLock, ALinkIsLockedWhereTheFileLies) {
  test::TempDir dir;
  const std::string file = dir.Path("jobs.kvc");
  const std::string link = dir.Path("verweis.kvc");
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  LockHolder h = HoldLockInChild(file);
  Result<FileLock> viaLink = LockFile(link, 100ms);
  EXPECT_FALSE(viaLink.ok());
  LetGoOfLock(h);
  EXPECT_TRUE(LockFile(link, 10s).ok());
}

// A folder the writer may not write into: the lock says why, at once. (Root writes
// everywhere: there the writer is a child that gave up root.)
TEST(FileLock, AFolderWithoutWriteAccessFails) {
  test::TempDir dir;
  ASSERT_TRUE(dir.MakeDir("zu"));
  const std::string file = dir.Path("zu/jobs.kvc");
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  if (::geteuid() != 0) {
    // Mode 0500 allows entering and listing but not creating a lock file. 0700 comes back
    // afterwards so that the folder can be emptied.
    dir.ChmodDir("zu", 0500);
    Result<FileLock> lock = LockFile(file, 10s);
    EXPECT_FALSE(lock.ok());
    EXPECT_EQ(lock.status().code, EACCES);
    dir.ChmodDir("zu", 0700);
    return;
  }
  // The child's new user must get through the temporary folder and read the file, so that only the
  // missing write access to "zu" can stop it.
  ASSERT_EQ(::chmod(dir.Path("").c_str(), 0711), 0);
  dir.ChmodDir("zu", 0755);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    Result<FileLock> lock = LockFile(file, 10s);
    ::_exit(lock.ok() ? 1 : lock.status().code == EACCES ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: locked, 2: another error, 3: root not given up";
  EXPECT_FALSE(PathExists(LockFilePath(file)));
}

}  // namespace
}  // namespace kv
