#pragma once
// Writing protocol files. A protocol file grows run by run; every save rewrites it
// whole through a temporary file in its folder that is flushed and renamed over the
// old file (the files of one save are written side by side and flushed before the
// first rename), so a crash, a full disk or a failing write leaves the old file
// complete and never a half-written one (the HTML copy frames the whole text and is
// rewritten anyway).
#include <string>

#include "platform/FileBatch.h"
#include "platform/Status.h"
#include "platform/StringList.h"
#include "platform/UniqueFd.h"

namespace kv {

// How an existing protocol file is encoded.
enum class FileCoding {
  None,     // no regular file yet
  Ansi,     // Windows-1252 (or plain ASCII)
  Utf8Bom,  // UTF-8 behind a byte-order mark
  Utf8,     // UTF-8 without a mark (as another tool may have written it)
};
FileCoding ExistingFileCoding(const std::string& path);

// The list as the file's text, the whole file in one encoding: a file that already is
// UTF-8 stays UTF-8 (with its mark, or without when it had none); otherwise
// Windows-1252 when every character fits, else UTF-8 with a mark.
// The file is flushed, its folder is not: the caller flushes it once after its last file.
Status SaveProtocolFile(const StringList& list, const std::string& path);
// The same bytes staged in a batch, which flushes and renames all its files at once.
Status StageProtocolFile(FileBatch& batch, const StringList& list, const std::string& path);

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
  UniqueFd fd_;
  bool held_ = false;
};

}  // namespace kv
