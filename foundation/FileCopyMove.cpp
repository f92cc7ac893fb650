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
// permissions and times, flushed to disk. Answers the temporary file's path, or why
// there is none; nothing is left behind then.
Result<std::string> CopyToTemp(int src, const struct stat& srcSt, const std::string& srcName,
                               const std::string& target) {
  std::string tmp;
  UniqueFd out(CreateTempFileAt(AT_FDCWD, target, tmp));
  if (!out) return Status::FromErrno(errno, target);
  auto fail = [&](int err, const std::string& what) {
    out.Reset();
    ::unlink(tmp.c_str());
    return Result<std::string>(Status::FromErrno(err, what));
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
    return Status::FromErrno(e, target);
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

Status MoveAcrossDevices(const std::string& oldPath, const struct stat& oldSt,
                       const std::string& newPath) {
  if (S_ISLNK(oldSt.st_mode)) {
    std::vector<char> buf(static_cast<std::size_t>(oldSt.st_size > 0 ? oldSt.st_size : 4096) + 1);
    const ssize_t n = ::readlink(oldPath.c_str(), buf.data(), buf.size());
    if (n < 0) return Status::FromErrno(errno, oldPath);
    if (::symlink(std::string(buf.data(), static_cast<std::size_t>(n)).c_str(), newPath.c_str()) != 0)
      return Status::FromErrno(errno, newPath);
  } else if (S_ISREG(oldSt.st_mode)) {
    UniqueFd src(::open(oldPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!src) return Status::FromErrno(errno, oldPath);
    const Result<std::string> tmp = CopyToTemp(src.Get(), oldSt, oldPath, newPath);
    if (!tmp) return tmp.status();
    if (const int e = RenameNoReplace(*tmp, newPath); e != 0) {
      ::unlink(tmp->c_str());
      return Status::FromErrno(e, newPath);
    }
    (void)SyncParentFolder(newPath);
  } else {
    // Folders (and special files) are not moved between file systems.
    return Status::FromErrno(EXDEV, oldPath);
  }
  if (::unlink(oldPath.c_str()) != 0) return Status::FromErrno(errno, oldPath);
  return Status::Ok();
}

}  // namespace

Status CopyFileForced(const std::string& source, const std::string& target) {
  UniqueFd src(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!src) return Status::FromErrno(errno, source);
  struct stat srcSt {};
  if (::fstat(src.Get(), &srcSt) != 0) return Status::FromErrno(errno, source);
  if (!S_ISREG(srcSt.st_mode)) return Status::FromErrno(S_ISDIR(srcSt.st_mode) ? EISDIR : EINVAL, source);

  if (NulTarget) {
    // Nothing is written: reading the whole source is what a copy to the null device does.
    std::vector<char> buf(1 << 20);
    for (;;) {
      ssize_t n = 0;
      if (!ReadSome(src.Get(), buf.data(), buf.size(), n)) return Status::FromErrno(errno, source);
      if (n == 0) return Status::Ok();
    }
  }

  struct stat tgtSt {};
  if (::lstat(target.c_str(), &tgtSt) == 0) {
    if (S_ISDIR(tgtSt.st_mode)) return Status::FromErrno(EISDIR, target);
    if (!S_ISREG(tgtSt.st_mode) && !S_ISLNK(tgtSt.st_mode)) return Status::FromErrno(EINVAL, target);
    if (S_ISREG(tgtSt.st_mode) && tgtSt.st_dev == srcSt.st_dev && tgtSt.st_ino == srcSt.st_ino)
      return Status::Error(EINVAL, "Quelle und Ziel sind dieselbe Datei : " + target);
  } else if (errno != ENOENT) {
    return Status::FromErrno(errno, target);
  }
  const Result<std::string> tmp = CopyToTemp(src.Get(), srcSt, source, target);
  if (!tmp) return tmp.status();
  if (::rename(tmp->c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp->c_str());
    return Status::FromErrno(e, target);
  }
  (void)SyncParentFolder(target);
  return Status::Ok();
}

Status DeleteFileForced(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status::Ok();
    return Status::FromErrno(errno, fileName);
  }
  if (S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR, fileName);
  // Linux needs no attribute cleared to delete: the folder's permission decides.
  if (::unlink(fileName.c_str()) != 0 && errno != ENOENT) return Status::FromErrno(errno, fileName);
  return Status::Ok();
}

Status MoveFileOrDir(const std::string& oldPath, const std::string& newPath) {
  struct stat oldSt {};
  if (::lstat(oldPath.c_str(), &oldSt) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status::Ok();
    return Status::FromErrno(errno, oldPath);
  }
  if (ExpandFileName(oldPath) == ExpandFileName(newPath)) return Status::Ok();
  const int e = RenameNoReplace(oldPath, newPath);
  if (e == 0) return Status::Ok();
  if (e == EXDEV) return MoveAcrossDevices(oldPath, oldSt, newPath);
  return Status::FromErrno(e, newPath);
}

}  // namespace kv
