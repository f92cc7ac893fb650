#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/FileIo.h"

namespace kv {

namespace {

// The file a path names, through a symbolic link: writers that reach one file by two
// names take one lock.
std::string RealFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out = real;
  std::free(real);
  return out;
}

// A new lock file: readable for everybody, so that every writer can lock it (flock needs
// no write access), and when root makes it for another user's file, that user's.
void PrepareNewLockFile(int fd, const std::string& file) {
  (void)::fchmod(fd, 0644);  // the umask's narrower mode still locks for the owner
  struct stat st {};
  if (::geteuid() == 0 && ::stat(file.c_str(), &st) == 0 && st.st_uid != 0 &&
      ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    return;  // root's own lock file still locks
  }
}

UniqueFd OpenLockFile(const std::string& lockPath, const std::string& file) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0644));
  if (fd) {
    PrepareNewLockFile(fd.Get(), file);
    return fd;
  }
  if (errno != EEXIST) return fd;
  fd.Reset(::open(lockPath.c_str(), O_RDWR | flags));
  if (!fd && errno == EACCES) fd.Reset(::open(lockPath.c_str(), O_RDONLY | flags));
  if (!fd && errno == ENOENT) errno = EAGAIN;  // removed in between: again
  return fd;
}

bool SameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::move(other.fd_);
    lockPath_ = std::move(other.lockPath_);
  }
  return *this;
}

void FileLock::Release() {
  if (!fd_) return;
  // Removed while still locked: a writer that opens the name afterwards makes a new one,
  // and one that waited on this one sees that it is gone.
  (void)::unlink(lockPath_.c_str());
  fd_.Reset();
  lockPath_.clear();
}

std::string LockFilePath(std::string_view path) {
  const std::string dir = ExtractFileDir(path);
  const std::string name = "." + ExtractFileName(path) + ".lock";
  return dir.empty() ? name : JoinPath(dir, name);
}

Result<FileLock> LockFile(const std::string& path, std::chrono::milliseconds wait) {
  const std::string file = RealFile(path);
  const std::string lockPath = LockFilePath(file);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  auto waited = [&] {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
    return true;
  };
  for (;;) {
    UniqueFd fd = OpenLockFile(lockPath, file);
    if (!fd) {
      if (errno == EAGAIN && waited()) continue;
      return Status::FromErrno(errno, lockPath);
    }
    bool locked = false;
    while (!locked) {
      if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
        locked = true;
      } else if (errno == EINTR) {
        continue;
      } else if (errno != EWOULDBLOCK) {
        return Status::FromErrno(errno, lockPath);
      } else if (!waited()) {
        return Status::Error(EWOULDBLOCK, "Datei wird gerade von einem anderen Programm geschrieben : " + path);
      }
    }
    // The holder before removed the lock file as it let go: the lock is the new file's.
    if (!SameFile(fd.Get(), lockPath)) continue;
    FileLock lock;
    lock.fd_ = std::move(fd);
    lock.lockPath_ = lockPath;
    return lock;
  }
}

}  // namespace kv
