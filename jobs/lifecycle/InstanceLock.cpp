#include "jobs/lifecycle/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "foundation/Trace.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

// Lock files and their open descriptors, by lock path.
// The locks this process holds, each open for as long as the program runs.
std::map<std::string, UniqueFd>& HeldLocks() {
  static std::map<std::string, UniqueFd> held;
  return held;
}

std::string ResolvedPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf)) return buf;
  return ExpandFileName(path);
}

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

std::string InstanceLockPath(const std::string& jobFile) {
  std::string dir;
  if (!UserPrivateTempDir(dir)) return {};
  char name[64];
  std::snprintf(name, sizeof name, "check-%016llx.lock", static_cast<unsigned long long>(Fnv1a(ResolvedPath(jobFile))));
  return JoinPath(dir, name);
}

bool CreateInstanceMutex(const std::string& jobFile) {
  const std::string path = InstanceLockPath(jobFile);
  if (path.empty()) {
    DebugTrace("CreateInstanceMutex: kein privater Ordner für " + jobFile);
    return true;
  }
  if (HeldLocks().count(path)) return true;
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    DebugTrace("CreateInstanceMutex: " + path + " nicht angelegt");
    return true;
  }
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  HeldLocks()[path] = std::move(fd);
  return true;
}

void ReleaseInstanceLocksForTesting() {
  HeldLocks().clear();
}

}  // namespace kv
