#pragma once
// The one owner of an open folder listing: closes it when it goes out of scope, like
// UniqueFd for a descriptor.
#include <dirent.h>

#include <memory>

namespace kv {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

using UniqueDir = std::unique_ptr<DIR, DirCloser>;

}  // namespace kv
