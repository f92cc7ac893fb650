#pragma once
// Folders reached below a root without ever following a link or leaving the root: what
// a job writes or deletes stays inside its target, archive and version trees even when
// one of their folders is a symbolic link to somewhere else.
#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace kv {

enum class MissingFolders { Fail, Make };

// What a folder made on the way gets; asked only for a folder that is made, so that a
// folder that is there costs nothing. `below`: how many folders of the path follow it
// (0 for the path's last).
class FolderMaker {
 public:
  virtual ~FolderMaker() = default;
  // The mode it is made with (less the umask): it is never open to more than that.
  virtual mode_t ModeOf(std::size_t below) = 0;
  // It was made and is open (fd): what it takes over besides its mode.
  virtual void Made(std::size_t below, int fd) = 0;
};

// Opens the folder `relative` below the open folder `root` (read-only, as a folder), by
// openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, else one O_NOFOLLOW step at a time.
// "" is the root itself. A link anywhere below the root answers ELOOP, a way out of it
// ("..", an absolute path) EXDEV. With MissingFolders::Make the missing folders are made
// on the way (mode 0777 less the umask, or the maker's); `made` counts them.
Result<UniqueFd> OpenFolderBeneath(int root, std::string_view relative, MissingFolders missing,
                                   int* made = nullptr, FolderMaker* maker = nullptr);

}  // namespace kv
