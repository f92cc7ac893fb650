#pragma once
// Where a job file stands, as far as its options care: whether it is a temporary job
// file, and the folder below which its protocols go (the job variables name it). The
// rest of the job file's places is JobFileLadder.h.
#include <string>

namespace kv {

// A job file in the private temporary folder (the two-argument form, no default job
// file): it lives for one start and goes at its end, so its saves need no flush.
bool IsTempJobFile(const std::string& jobFile);

// The folder below which the protocols of a job file go: the job file's own folder
// (without trailing "/"), except for a job file in the private temporary folder (the
// two-argument form, no default job file), whose protocols go to
// <UserStateHome>/karveno: the runtime folder is emptied at logout.
std::string ProtocolBaseFolder(const std::string& jobFile);

}  // namespace kv
