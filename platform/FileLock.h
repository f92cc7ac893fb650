#pragma once
// The writers' lock of a file that several programs change in place (the job file): a
// writer takes it before it reads the file to change it and lets go once the new file has
// taken its name, so that no writer builds on a file another one is about to replace.
//
// The lock is a lock file beside the file (".<name>.lock"), locked with flock(2). The
// kernel ends a lock with its holder, so a holder that was killed leaves no lock behind,
// only its lock file, which the next writer takes over. The holder removes the lock file
// as it lets go; a writer that waited on a lock file that is gone since tries again on
// the new one. A file reached through a symbolic link is locked where it really lies.
// A lock file that root makes for another user's file is given that file's owner, so the
// owner's own programs can still take the lock.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace kv {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_.Valid(); }
  // Removes the lock file and ends the lock; nothing when none is held.
  void Release();

 private:
  friend Result<FileLock> LockFile(const std::string& path, std::chrono::milliseconds wait);
  UniqueFd fd_;
  std::string lockPath_;
};

// The lock file of path: ".<name>.lock" in its folder.
std::string LockFilePath(std::string_view path);

// Takes the writers' lock of path, waiting up to `wait` while another program holds it.
// Fails with EWOULDBLOCK when the wait is over ("... wird gerade von einem anderen
// Programm geschrieben"), or with the error of the lock file (a folder without write
// access, a full disk).
Result<FileLock> LockFile(const std::string& path, std::chrono::milliseconds wait);

}  // namespace kv
