#pragma once
// Writing protocol files. A protocol file grows run by run; every save rewrites it
// whole through a temporary file in its folder that is flushed and renamed over the
// old file, so a crash, a full disk or a failing write leaves the old file complete
// and never a half-written one (the HTML copy frames the whole text and is rewritten
// anyway).
#include <string>

#include "platform/Status.h"
#include "platform/StringList.h"

namespace kv {

// The list as the file's text. A file that already is UTF-8 with a byte-order mark
// stays so; otherwise Windows-1252 when every character fits, else UTF-8 with a mark.
Status SaveProtocolFile(const StringList& list, const std::string& path);

// True when the existing file starts with the UTF-8 byte-order mark.
bool FileHasUtf8Bom(const std::string& path);

// Whether a save of the file can succeed, without touching it: the folder takes a new
// file (made exclusively and removed again), and an existing file is a regular file
// that is writable.
Status ProbeProtocolFile(const std::string& path);

// An advisory lock on a folder while a protocol file in it is read and rewritten, so
// that two processes appending to the same file do not lose each other's run. Taken
// with a bounded wait; when it cannot be had the save goes on without it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace kv
