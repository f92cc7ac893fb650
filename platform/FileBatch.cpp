#include "platform/FileBatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kv {

Status FileBatch::Stage(const std::string& path, std::string_view bytes, FileAccess access) {
  StagedFile tmp;
  if (Status s = WriteStagedFile(path, bytes, access, tmp); !s) return s;
  // The writing starts now, so that the files of the batch go to the disk together and
  // each flush in Commit finds its data written or on the way. Only a head start: the
  // flush checks everything.
  (void)::sync_file_range(tmp.fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  staged_.push_back(std::move(tmp));
  return Status::Ok();
}

std::vector<Status> FileBatch::Commit() {
  std::vector<Status> result;
  result.reserve(staged_.size());
  // Every file is on disk before the first takes its name: a crash in between finds
  // each file old or new, never one without its content.
  for (StagedFile& t : staged_) {
    if (::fsync(t.fd.Get()) == 0) {
      result.push_back(Status::Ok());
    } else {
      result.push_back(Status::FromErrno(errno, t.target));
      t.Discard();
    }
  }
  std::vector<std::string> folders;
  std::vector<std::string> toFlush;  // one file of each folder
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    StagedFile& t = staged_[i];
    if (!result[i]) continue;
    result[i] = t.CloseAndRename();
    if (!result[i]) continue;
    std::string dir = ExtractFileDir(t.target);
    if (std::find(folders.begin(), folders.end(), dir) != folders.end()) continue;
    folders.push_back(std::move(dir));
    toFlush.push_back(t.target);
  }
  // A failed folder flush leaves the new files in place: there is nothing to undo.
  for (const std::string& file : toFlush) (void)SyncParentFolder(file);
  staged_.clear();
  return result;
}

}  // namespace kv
