// Forced copy, delete and move. None of them writes through or deletes through a
// symbolic link: a link is replaced or removed itself.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/FileHelpers.h"
#include "foundation/LastError.h"
#include "platform/FileIo.h"
#include "platform/Status.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

bool ReadSome(int fd, char* buf, std::size_t size, ssize_t& n) {
  do {
    n = ::read(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n >= 0;
}

bool WriteAll(int fd, const char* buf, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the open source into a new temporary file beside `target`, with the source's
// permissions and times, flushed to disk. Answers the temporary file's path, or empty
// (last-error pair set) on failure; nothing is left behind then.
std::string CopyToTemp(int src, const struct stat& srcSt, const std::string& srcName,
                       const std::string& target) {
  std::string tmp;
  UniqueFd out(CreateTempFileAt(AT_FDCWD, target, tmp));
  if (!out) {
    FailWithErrno(errno, target);
    return {};
  }
  auto fail = [&](int err, const std::string& what) {
    out.Reset();
    ::unlink(tmp.c_str());
    FailWithErrno(err, what);
    return std::string();
  };
  std::vector<char> buf(1 << 20);
  for (;;) {
    ssize_t n = 0;
    if (!ReadSome(src, buf.data(), buf.size(), n)) return fail(errno, srcName);
    if (n == 0) break;
    if (!WriteAll(out.Get(), buf.data(), static_cast<std::size_t>(n))) return fail(errno, target);
  }
  if (::fchmod(out.Get(), srcSt.st_mode & 07777) != 0) return fail(errno, target);
  const struct timespec times[2] = {srcSt.st_atim, srcSt.st_mtim};
  if (::futimens(out.Get(), times) != 0) return fail(errno, target);
  if (::fsync(out.Get()) != 0) return fail(errno, target);
  if (out.Close() != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    FailWithErrno(e, target);
    return {};
  }
  return tmp;
}

// Renames without replacing an existing entry.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: check, then rename (a small window remains).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno;
}

bool MoveAcrossDevices(const std::string& oldPath, const struct stat& oldSt,
                       const std::string& newPath) {
  if (S_ISLNK(oldSt.st_mode)) {
    std::vector<char> buf(static_cast<std::size_t>(oldSt.st_size > 0 ? oldSt.st_size : 4096) + 1);
    const ssize_t n = ::readlink(oldPath.c_str(), buf.data(), buf.size());
    if (n < 0) return FailWithErrno(errno, oldPath);
    if (::symlink(std::string(buf.data(), static_cast<std::size_t>(n)).c_str(), newPath.c_str()) != 0)
      return FailWithErrno(errno, newPath);
  } else if (S_ISREG(oldSt.st_mode)) {
    UniqueFd src(::open(oldPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!src) return FailWithErrno(errno, oldPath);
    const std::string tmp = CopyToTemp(src.Get(), oldSt, oldPath, newPath);
    if (tmp.empty()) return false;
    if (const int e = RenameNoReplace(tmp, newPath); e != 0) {
      ::unlink(tmp.c_str());
      return FailWithErrno(e, newPath);
    }
    (void)SyncParentFolder(newPath);
  } else {
    // Folders (and special files) are not moved between file systems.
    return FailWithErrno(EXDEV, oldPath);
  }
  if (::unlink(oldPath.c_str()) != 0) return FailWithErrno(errno, oldPath);
  return true;
}

}  // namespace

bool CopyFileForced(const std::string& source, const std::string& target) {
  UniqueFd src(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!src) return FailWithErrno(errno, source);
  struct stat srcSt {};
  if (::fstat(src.Get(), &srcSt) != 0) return FailWithErrno(errno, source);
  if (!S_ISREG(srcSt.st_mode)) return FailWithErrno(S_ISDIR(srcSt.st_mode) ? EISDIR : EINVAL, source);

  if (NulTarget) {
    // Nothing is written: reading the whole source is what a copy to the null device does.
    std::vector<char> buf(1 << 20);
    for (;;) {
      ssize_t n = 0;
      if (!ReadSome(src.Get(), buf.data(), buf.size(), n)) return FailWithErrno(errno, source);
      if (n == 0) return true;
    }
  }

  struct stat tgtSt {};
  if (::lstat(target.c_str(), &tgtSt) == 0) {
    if (S_ISDIR(tgtSt.st_mode)) return FailWithErrno(EISDIR, target);
    if (!S_ISREG(tgtSt.st_mode) && !S_ISLNK(tgtSt.st_mode)) return FailWithErrno(EINVAL, target);
    if (S_ISREG(tgtSt.st_mode) && tgtSt.st_dev == srcSt.st_dev && tgtSt.st_ino == srcSt.st_ino) {
      SetLastError(EINVAL, "Quelle und Ziel sind dieselbe Datei : " + target);
      return false;
    }
  } else if (errno != ENOENT) {
    return FailWithErrno(errno, target);
  }
  const std::string tmp = CopyToTemp(src.Get(), srcSt, source, target);
  if (tmp.empty()) return false;
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return FailWithErrno(e, target);
  }
  (void)SyncParentFolder(target);
  return true;
}

bool DeleteFileForced(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    return FailWithErrno(errno, fileName);
  }
  if (S_ISDIR(st.st_mode)) return FailWithErrno(EISDIR, fileName);
  // Linux needs no attribute cleared to delete: the folder's permission decides.
  if (::unlink(fileName.c_str()) != 0 && errno != ENOENT) return FailWithErrno(errno, fileName);
  return true;
}

bool MoveFileOrDir(const std::string& oldPath, const std::string& newPath) {
  struct stat oldSt {};
  if (::lstat(oldPath.c_str(), &oldSt) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    return FailWithErrno(errno, oldPath);
  }
  if (ExpandFileName(oldPath) == ExpandFileName(newPath)) return true;
  const int e = RenameNoReplace(oldPath, newPath);
  if (e == 0) return true;
  if (e == EXDEV) return MoveAcrossDevices(oldPath, oldSt, newPath);
  return FailWithErrno(e, newPath);
}

}  // namespace kv
