#pragma once
// Several files replaced together, each as WriteFileAtomic replaces one (its own flush
// before its rename), but written to the disk side by side instead of one after the
// other: Stage writes a file's temporary file and starts its writing at once; Commit
// flushes every staged file, then renames them over their targets in the order they
// were staged and flushes each of their folders once. A crash leaves each file its old
// or its new content, complete. What is not committed is removed with the batch.
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Status.h"

namespace kv {

class FileBatch {
 public:
  FileBatch() = default;
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  // Writes the bytes to a new temporary file beside path; a failure leaves nothing
  // staged for this path.
  [[nodiscard]] Status Stage(const std::string& path, std::string_view bytes,
                             FileAccess access = FileAccess::KeepMode);
  // One status for each staged file, in the order of Stage: Ok when the file took its
  // place; a file whose flush or rename failed is removed and its target stays.
  [[nodiscard]] std::vector<Status> Commit();
  // How many files are staged.
  std::size_t Size() const { return staged_.size(); }

 private:
  std::vector<StagedFile> staged_;
};

}  // namespace kv
