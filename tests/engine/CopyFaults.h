#pragma once
// Copy layers for the engine tests: every byte goes through Pread/Pwrite (no kernel
// copy), so faults can be placed at a chunk.
#include <cerrno>
#include <functional>
#include <string>

#include "engine/walk/FastCopy.h"

namespace kv::test {

// The plain copy layer without the kernel's clone and copy calls.
class UserSpaceCopyIo : public CopyIo {
 public:
  int CloneRange(int, int, std::int64_t, std::int64_t) override {
    errno = EOPNOTSUPP;
    return -1;
  }
  ssize_t CopyRange(int, int, std::int64_t, std::size_t) override {
    errno = ENOSYS;
    return -1;
  }
};

// Fails where it is told to; calls are numbered from 0, -1 fails none.
class FaultyCopyIo : public UserSpaceCopyIo {
 public:
  int failRead = -1;    // number of the read call that fails
  int failWrite = -1;   // number of the write call that fails
  int failFsync = -1;   // number of the fsync call that fails
  int failRename = -1;  // number of the rename call that fails
  bool allFsyncsFail = false;
  bool allSyncsFail = false;  // syncfs
  int error = EIO;
  std::string exdevFrom;  // a rename from this path answers EXDEV (another file system)
  // Called before every write (number of the call); a test can press the halt here.
  std::function<void(int)> beforeWrite;
  int reads = 0, writes = 0, fsyncs = 0, syncs = 0, renames = 0;

  ssize_t Pread(int fd, void* b, std::size_t n, std::int64_t off) override {
    if (reads++ == failRead) return Err();
    return CopyIo::Pread(fd, b, n, off);
  }
  ssize_t Pwrite(int fd, const void* b, std::size_t n, std::int64_t off) override {
    if (beforeWrite) beforeWrite(writes);
    if (writes++ == failWrite) return Err();
    return CopyIo::Pwrite(fd, b, n, off);
  }
  int Fsync(int fd) override {
    if (fsyncs++ == failFsync || allFsyncsFail) return Err();
    return CopyIo::Fsync(fd);
  }
  int SyncFs(int fd) override {
    ++syncs;
    if (allSyncsFail) return Err();
    return CopyIo::SyncFs(fd);
  }
  int Rename(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    if (renames++ == failRename) return Err();
    // Names come relative to their folders: the path's name part stands for it.
    if (!exdevFrom.empty() && (from == exdevFrom || from == exdevFrom.substr(exdevFrom.rfind('/') + 1))) {
      errno = EXDEV;
      return -1;
    }
    return CopyIo::Rename(fromDir, from, toDir, to);
  }
  // The rename of a copy whose target was not there: one count with the others.
  int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) override {
    if (renames++ == failRename) return Err();
    return CopyIo::RenameNoReplace(fromDir, from, toDir, to);
  }

  // A target's file system that refuses to set what the copy gives its files: the error
  // to answer (0: it keeps it).
  int refuseChmod = 0, refuseChown = 0, refuseUtimes = 0, refuseAcl = 0;
  int Fchmod(int fd, mode_t mode) override { return Refuse(refuseChmod) ? -1 : CopyIo::Fchmod(fd, mode); }
  int Fchown(int fd, uid_t uid, gid_t gid) override {
    return Refuse(refuseChown) ? -1 : CopyIo::Fchown(fd, uid, gid);
  }
  int Futimens(int fd, const timespec times[2]) override {
    return Refuse(refuseUtimes) ? -1 : CopyIo::Futimens(fd, times);
  }
  int SetAcl(int fd, const AccessAcl& acl) override { return Refuse(refuseAcl) ? -1 : CopyIo::SetAcl(fd, acl); }
  int SetDefaultAcl(int fd, const std::string& raw) override {
    return Refuse(refuseAcl) ? -1 : CopyIo::SetDefaultAcl(fd, raw);
  }

 private:
  int Err() const {
    errno = error;
    return -1;
  }
  static bool Refuse(int err) {
    errno = err;
    return err != 0;
  }
};

}  // namespace kv::test
