#pragma once
// "/check": a lock per job file that this process holds until it ends, so a second copy
// started with "/check" on the same job file does nothing further. The lock is an
// advisory lock (flock) on a file in the per-user private folder whose name is
// derived from the job file's resolved path, so two spellings of one file share it.
#include <string>

namespace kv {

// The lock file of a job file.
std::string InstanceLockPath(const std::string& jobFile);

// True when this process now holds (or already held) the job file's lock; false when
// another process holds it. When the lock file cannot be made the start goes on (true).
bool CreateInstanceMutex(const std::string& jobFile);

// Drops every lock this process holds (tests play two copies in one process).
void ReleaseInstanceLocksForTesting();

}  // namespace kv
