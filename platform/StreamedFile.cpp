/*
 * Collects appended bytes in pending_ and passes them to a staged file that takes the target's
 * place on Commit. The order is Open, any number of Append calls, then Commit, which first writes
 * out what is still buffered. A failed write or fsync discards the staged file.
 */
#include "platform/StreamedFile.h"

#include <unistd.h>

#include <cerrno>

namespace kv {

namespace {
constexpr std::size_t kPiece = 1 << 20;
}  // namespace

Status StreamedFile::Open(const std::string& path, FileAccess access, std::string_view first) {
  pending_.clear();
  return WriteStagedFile(path, first, access, staged_);
}

Status StreamedFile::Flush() {
  if (pending_.empty()) return Status::Ok();
  Status st = WriteAll(staged_.fd.Get(), pending_);
  pending_.clear();
  if (!st.ok()) {
    st.text += " : " + staged_.target;
    staged_.Discard();
  }
  return st;
}

Status StreamedFile::Append(std::string_view bytes) {
  if (!staged_.fd) return Status::Error(-1, "Datei nicht geöffnet : " + staged_.target);
  pending_.append(bytes);
  return pending_.size() >= kPiece ? Flush() : Status::Ok();
}

Status StreamedFile::Commit(Durability durability) {
  if (!staged_.fd) return Status::Error(-1, "Datei nicht geöffnet : " + staged_.target);
  if (Status st = Flush(); !st.ok()) return st;
  // Syncing before the rename keeps a crash from leaving the target's name on data that never
  // reached the disk.
  if (durability != Durability::Scratch && ::fsync(staged_.fd.Get()) != 0) {
    Status st = Status::FromErrno(errno);
    st.text += " : " + staged_.target;
    staged_.Discard();
    return st;
  }
  if (Status st = staged_.CloseAndRename(); !st) return st;
  // A failed folder flush leaves the new file in place; there is nothing to undo.
  if (durability == Durability::Flushed) (void)SyncParentFolder(staged_.target);
  return Status::Ok();
}

}  // namespace kv
