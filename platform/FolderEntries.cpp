/*
 * Hands out folder entries one by one from a buffer that getdents64 refills once it is used up.
 */
#include "platform/FolderEntries.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace kv {

bool FolderEntries::Next(std::string_view& name, unsigned char& type) {
  for (;;) {
    if (pos_ >= len_) {
      if (error_ != 0 || fd_ < 0) return false;
      const ssize_t n = ::getdents64(fd_, buf_, sizeof buf_);
      if (n <= 0) {
        if (n < 0) error_ = errno;
        fd_ = -1;  // read to its end: no second call
        return false;
      }
      len_ = static_cast<std::size_t>(n);
      pos_ = 0;
    }
    const auto* e = reinterpret_cast<const dirent64*>(buf_ + pos_);
    // Records differ in length, so d_reclen leads to the next; it must be added before the skip
    // below, or "." would repeat forever.
    pos_ += e->d_reclen;
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    name = std::string_view(n, std::strlen(n));
    type = e->d_type;
    return true;
  }
}

}  // namespace kv
