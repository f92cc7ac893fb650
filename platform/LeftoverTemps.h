#pragma once
// The temporary files that writers of one file left beside it when they ended before
// renaming them (killed, or the power gone): whole copies of the file under hidden names
// (".<name>.kvtmp-…", platform/FileIo.h). Only a file whose name shows a writer of this
// computer that is provably gone is removed: one of a running writer, of another
// computer or of an older unmarked name is kept.
#include <string>

namespace kv {

// Removes the leftovers of path's writers; what cannot be removed stays, quietly.
void RemoveLeftoverTempFiles(const std::string& path);

}  // namespace kv
