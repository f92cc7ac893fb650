#pragma once
// Folders reached below a root without ever following a link or leaving the root: what
// a job writes or deletes stays inside its target, archive and version trees even when
// one of their folders is a symbolic link to somewhere else.
#include <sys/types.h>

#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "platform/UniqueFd.h"

namespace kv {

enum class MissingFolders { Fail, Make };

// Opens the folder `relative` below the open folder `root` (read-only, as a folder), by
// openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, else one O_NOFOLLOW step at a time.
// "" is the root itself. A link anywhere below the root answers ELOOP, a way out of it
// ("..", an absolute path) EXDEV. With MissingFolders::Make the missing folders are made
// on the way (mode 0777 less the umask); `made` counts them. madeModes: the modes of the
// path's last folders, the deepest first; a folder made there gets its own (less the
// umask) from the start, so it is never open to more than that.
Result<UniqueFd> OpenFolderBeneath(int root, std::string_view relative, MissingFolders missing,
                                   int* made = nullptr, const std::vector<mode_t>* madeModes = nullptr);

}  // namespace kv
