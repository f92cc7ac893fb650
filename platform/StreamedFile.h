#pragma once
// A file written piece by piece that replaces its target only once it is whole: the
// pieces go to a temporary file beside the target (see WriteStagedFile for links and
// modes), which Commit flushes as asked and renames over it. Dropped before that, the
// temporary file goes and the target stays as it was. WriteFileAtomic is its one-piece
// form.
#include <string>
#include <string_view>

#include "platform/FileIo.h"

namespace kv {

class StreamedFile {
 public:
  // Creates the temporary file and writes the first bytes into it unbuffered.
  [[nodiscard]] Status Open(const std::string& path, FileAccess access = FileAccess::KeepMode,
                            std::string_view first = {});
  // Buffers the bytes and writes them out a large piece at a time.
  [[nodiscard]] Status Append(std::string_view bytes);
  [[nodiscard]] Status Commit(Durability durability = Durability::Flushed);

 private:
  [[nodiscard]] Status Flush();

  StagedFile staged_;
  std::string pending_;
};

}  // namespace kv
