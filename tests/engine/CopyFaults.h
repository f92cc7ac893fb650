#pragma once
// A copy layer for the engine tests that fails where it is told to: every byte goes
// through Pread/Pwrite (no kernel copy), so faults can be placed at a chunk.
#include <cerrno>
#include <functional>
#include <string>

#include "engine/FastCopy.h"

namespace kv::test {

class FaultyCopyIo : public CopyIo {
 public:
  int failRead = -1;   // number of the read call that fails (0-based)
  int failWrite = -1;  // number of the write call that fails
  int error = EIO;
  std::string exdevFrom;  // a rename from this path answers EXDEV (another file system)
  // Called before every write (number of the call); a test can press the halt here.
  std::function<void(int)> beforeWrite;
  bool failFsync = false;  // every fsync fails
  bool failSync = false;   // every syncfs fails
  int reads = 0, writes = 0, fsyncs = 0, syncs = 0, renames = 0;

  int CloneRange(int, int, std::int64_t, std::int64_t) override {
    errno = EOPNOTSUPP;
    return -1;
  }
  ssize_t CopyRange(int, int, std::int64_t, std::size_t) override {
    errno = ENOSYS;
    return -1;
  }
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
    ++fsyncs;
    if (failFsync) return Err();
    return CopyIo::Fsync(fd);
  }
  int SyncFs(int fd) override {
    ++syncs;
    if (failSync) return Err();
    return CopyIo::SyncFs(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    ++renames;
    if (!exdevFrom.empty() && from == exdevFrom) {
      errno = EXDEV;
      return -1;
    }
    return CopyIo::Rename(from, to);
  }

 private:
  int Err() const {
    errno = error;
    return -1;
  }
};

}  // namespace kv::test
