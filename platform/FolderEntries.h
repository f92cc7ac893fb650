#pragma once
// The entries of an open folder read straight with getdents64: a DIR stream would look
// at the descriptor's flags and duplicate it first, two more system calls a folder.
#include <dirent.h>

#include <cstddef>
#include <string_view>

namespace kv {

class FolderEntries {
 public:
  // Reads from fd, which stays the caller's.
  explicit FolderEntries(int fd) : fd_(fd) {}
  FolderEntries(const FolderEntries&) = delete;
  FolderEntries& operator=(const FolderEntries&) = delete;

  // The next entry but "." and ".." (name and d_type), false at the end or on an error.
  // The name lies in the buffer, followed by its NUL, until the next call.
  bool Next(std::string_view& name, unsigned char& type);
  // 0 after the last entry, else the errno that ended the listing.
  int Error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  std::size_t pos_ = 0, len_ = 0;
  alignas(8) char buf_[32768];
};

}  // namespace kv
