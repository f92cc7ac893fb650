#include "jobs/lifecycle/InstanceChannel.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/Trace.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/UniqueDir.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

constexpr const char kCloseRequest[] = "close\n";

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string DefaultFolder() {
  std::string dir;
  if (!UserPrivateTempDir(dir)) return {};
  return JoinPath(dir, "instances");
}

bool IsSocket(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Connects to the socket; not valid when nobody listens (errno says why).
UniqueFd Connect(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return UniqueFd();
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int err = errno;
    fd.Reset();
    errno = err;
  }
  return fd;
}

}  // namespace

InstanceChannel::~InstanceChannel() { Close(); }

Status InstanceChannel::Open(const std::string& folder) {
  Close();
  folder_ = folder.empty() ? DefaultFolder() : folder;
  if (folder_.empty()) return Status::Error(ENOENT, "Kein privater Ordner für die Programmkopien");
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return Status::FromErrno(errno, folder_);
  path_ = JoinPath(folder_, std::to_string(::getpid()) + ".sock");
  sockaddr_un addr;
  if (!FillAddress(path_, addr)) return Status::Error(ENAMETOOLONG, "Pfad zu lang: " + path_);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return Status::FromErrno(errno, path_);
  if (IsSocket(path_)) ::unlink(path_.c_str());  // left by an ended process with our id
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.Get(), 8) != 0)
    return Status::FromErrno(errno, path_);
  ::chmod(path_.c_str(), 0600);
  fd_ = std::move(fd);
  return Status::Ok();
}

void InstanceChannel::Close() {
  if (!fd_) return;
  fd_.Reset();
  ::unlink(path_.c_str());
}

bool InstanceChannel::TakeCloseRequest() {
  bool close = false;
  for (;;) {
    const UniqueFd conn(::accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn) break;
    const int c = conn.Get();
    ucred cred {};
    socklen_t len = sizeof cred;
    const bool sameUser = ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
    // The sender writes at once; wait for it a little.
    pollfd p {c, POLLIN, 0};
    char buf[16] = {};
    if (sameUser && ::poll(&p, 1, 200) > 0) {
      const ssize_t n = ::read(c, buf, sizeof buf - 1);
      if (n > 0 && std::strncmp(buf, kCloseRequest, sizeof kCloseRequest - 1) == 0) close = true;
    }
  }
  return close;
}

std::vector<std::string> OtherCopies(const std::string& folder, const std::string& ownPath) {
  std::vector<std::string> out;
  const UniqueDir d(::opendir(folder.c_str()));
  if (!d) return out;
  while (dirent* e = ::readdir(d.get())) {
    const std::string name = e->d_name;
    if (name.size() < 6 || name.substr(name.size() - 5) != ".sock") continue;
    const std::string path = JoinPath(folder, name);
    if (path == ownPath || !IsSocket(path)) continue;
    if (!Connect(path)) {
      if (errno == ECONNREFUSED) ::unlink(path.c_str());  // its copy has ended
      continue;
    }
    out.push_back(path);
  }
  return out;
}

namespace {

// The file name of the program a process runs ("" when it cannot be read).
std::string ProgramName(const std::string& exeLink) {
  char buf[4096];
  const ssize_t n = ::readlink(exeLink.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";  // a program replaced while it runs
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

bool OtherCopyRunning(const std::string& folder) {
  const std::string dir = folder.empty() ? DefaultFolder() : folder;
  if (dir.empty()) return true;
  const UniqueDir d(::opendir(dir.c_str()));
  if (!d) return errno != ENOENT;  // no folder: no copy has opened its channel
  const std::string own = ProgramName("/proc/self/exe");
  const long self = static_cast<long>(::getpid());
  bool running = false;
  while (dirent* e = ::readdir(d.get())) {
    const std::string name = e->d_name;
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    const std::string digits = name.substr(0, name.size() - 5);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const long pid = std::stol(digits);
    if (pid <= 0 || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) continue;  // ended
    if (own.empty() || ProgramName("/proc/" + digits + "/exe") == own) {
      running = true;
      break;
    }
  }
  return running;
}

bool SendCloseRequest(const std::string& socketPath) {
  const UniqueFd fd = Connect(socketPath);
  if (!fd) return false;
  const ssize_t n = ::send(fd.Get(), kCloseRequest, sizeof kCloseRequest - 1, MSG_NOSIGNAL);
  return n == static_cast<ssize_t>(sizeof kCloseRequest - 1);
}

int CloseOtherCopies(const InstanceChannel* own, const std::function<void(int)>& progress) {
  const std::string folder = own && !own->Folder().empty() ? own->Folder() : DefaultFolder();
  const std::string ownPath = own ? own->Path() : std::string();
  int count = 0;
  // A copy that does not answer must not keep this one waiting for ever.
  for (int round = 0; round < 150 && !folder.empty(); ++round) {
    const std::vector<std::string> others = OtherCopies(folder, ownPath);
    if (others.empty()) break;
    for (const std::string& other : others) {
      ++count;
      if (progress) progress(count);
      SendCloseRequest(other);
    }
    for (int i = 0; i < 4; ++i) {
      ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  DebugTrace("CloseOtherCopies " + std::to_string(count));
  return count;
}

}  // namespace kv
