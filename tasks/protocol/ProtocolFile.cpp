#include "tasks/protocol/ProtocolFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

bool FileHasUtf8Bom(const std::string& path) {
  if (!FileExists(path)) return false;  // a FIFO or device is never opened
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char head[3] = {};
  ssize_t n = 0;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == 3 && std::string_view(head, 3) == kBom;
}

Status SaveProtocolFile(const StringList& list, const std::string& path) {
  const std::string text = list.Text();
  if (FileHasUtf8Bom(path)) {
    std::string bytes(kBom);
    bytes += text;
    return WriteFileAtomic(path, bytes);
  }
  return WriteFileAtomic(path, EncodeTextFile(text));
}

Status ProbeProtocolFile(const std::string& path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  if (PathExists(path)) {
    if (DirectoryExists(path)) return Status::FromErrno(EISDIR, path);
    // Only a regular file is read and replaced (reading a FIFO would block the run).
    if (!FileExists(path)) return Status::FromErrno(EINVAL, path);
    if (::access(path.c_str(), W_OK) != 0) return Status::FromErrno(errno, path);
  }
  std::string tmpl = JoinPath(dir, ".kvprobe-XXXXXX");
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, dir);
  ssize_t n = 0;
  do {
    n = ::write(fd, "\n", 1);
  } while (n < 0 && errno == EINTR);
  const int e = n == 1 ? 0 : (n < 0 ? errno : ENOSPC);
  ::close(fd);
  ::unlink(name.data());
  if (e != 0) return Status::FromErrno(e, dir);
  return Status::Ok();
}

FolderLock::FolderLock(const std::string& folder) {
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // A save is short; another process holding the folder longer than this has hung.
  for (int i = 0; i < 50; ++i) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  if (held_) ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

}  // namespace kv
