#include "platform/BeneathRoot.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kv {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

Status Refused(int err, std::string_view relative) {
  return Status::FromErrno(err, std::string(relative));
}

// The whole way in one call; -1 with errno (ENOSYS where the kernel has no openat2).
int OpenAt2(int root, const std::string& relative) {
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
}

// Why one step could not be opened as a folder: a link says ELOOP whatever open said.
int StepError(int dir, const std::string& name, int err) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return ELOOP;
  return err;
}

// The number of folder names in a relative path (empty and "." steps not counted).
std::size_t StepCount(std::string_view relative) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < relative.size();) {
    std::size_t end = relative.find('/', pos);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view name = relative.substr(pos, end - pos);
    if (!name.empty() && name != ".") ++n;
    pos = end + 1;
  }
  return n;
}

Result<UniqueFd> StepByStep(int root, std::string_view relative, MissingFolders missing, int* made,
                            FolderMaker* maker) {
  UniqueFd cur(::openat(root, ".", kFolderFlags));
  if (!cur) return Refused(errno, relative);
  // Steps still to take after the current one: its index among the deepest first.
  std::size_t after = StepCount(relative);
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t end = relative.find('/', pos);
    if (end == std::string_view::npos) end = relative.size();
    const std::string name(relative.substr(pos, end - pos));
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return Refused(EXDEV, relative);
    --after;
    int fd = ::openat(cur.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
    bool madeHere = false;
    if (fd < 0 && errno == ENOENT && missing == MissingFolders::Make) {
      const mode_t mode = maker ? maker->ModeOf(after) & 07777 : 0777;
      if (::mkdirat(cur.Get(), name.c_str(), mode) == 0) {
        madeHere = true;
        if (made) ++*made;
      } else if (errno != EEXIST) {
        return Refused(errno, relative);
      }
      fd = ::openat(cur.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
    }
    if (fd < 0) return Refused(StepError(cur.Get(), name, errno), relative);
    if (madeHere && maker) maker->Made(after, fd);
    cur.Reset(fd);
  }
  return cur;
}

}  // namespace

Result<UniqueFd> OpenFolderBeneath(int root, std::string_view relative, MissingFolders missing, int* made,
                                   FolderMaker* maker) {
  if (!relative.empty() && relative.front() == '/') return Refused(EXDEV, relative);
  const std::string rel = relative.empty() ? std::string(".") : std::string(relative);
  const int fd = OpenAt2(root, rel);
  if (fd >= 0) return UniqueFd(fd);
  const int err = errno;
  // Missing folders are made one step at a time; a kernel without openat2 (or a filter
  // that forbids it) takes the same steps.
  // EAGAIN: a rename elsewhere in the tree raced the lookup.
  const bool stepwise = err == ENOSYS || err == EPERM || err == E2BIG || err == EAGAIN ||
                        (err == ENOENT && missing == MissingFolders::Make);
  if (!stepwise) return Refused(err, relative);
  return StepByStep(root, relative, missing, made, maker);
}

}  // namespace kv
