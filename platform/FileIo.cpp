#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace kv {

Status ReadFileBytes(const std::string& path, std::string& out) {
  out.clear();
  // Opened without blocking: a FIFO named as a file would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::FromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return Status::FromErrno(e, path);
  }
  if (!S_ISREG(st.st_mode)) {
    // A folder, FIFO or device (a device like /dev/zero never ends) is no file to read.
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR, path);
    return Status::Error(EINVAL, "Keine gewöhnliche Datei: " + path);
  }
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      out.clear();
      return Status::FromErrno(e, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Status::Ok();
}

Status WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

namespace {

constexpr std::string_view kTempTag = ".kvtmp-";
constexpr std::size_t kTempRandom = 6;
constexpr std::size_t kMaxName = 255;

}  // namespace

std::string TempFileTemplate(std::string_view path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  std::string name = ExtractFileName(path);
  const std::size_t extra = 1 + kTempTag.size() + kTempRandom;
  if (name.size() + extra > kMaxName) name.resize(kMaxName - extra);
  return JoinPath(dir, "." + name + std::string(kTempTag) + std::string(kTempRandom, 'X'));
}

bool IsTempFileName(std::string_view name) {
  if (name.size() < 2 + kTempTag.size() + kTempRandom || name[0] != '.') return false;
  for (const char c : name.substr(name.size() - kTempRandom)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return name.substr(name.size() - kTempRandom - kTempTag.size(), kTempTag.size()) == kTempTag;
}

int SyncParentFolder(const std::string& path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int r = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return r;
}

mode_t CurrentUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

Status WriteFileAtomic(const std::string& linkOrPath, std::string_view bytes) {
  // A file reached through a symbolic link is replaced where it really lies; renaming
  // over the link would leave the real file stale and turn the link into a copy.
  std::string path = linkOrPath;
  struct stat lst {};
  if (::lstat(linkOrPath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(linkOrPath.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  const std::string tmpl = TempFileTemplate(path);
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno, path);
  const std::string tmp(name.data());
  auto fail = [&](Status s) {
    ::close(fd);
    ::unlink(tmp.c_str());
    if (s.text.find(path) == std::string::npos) s.text += " : " + path;
    return s;
  };
  struct stat old {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  if (Status s = WriteAll(fd, bytes); !s) return fail(s);
  if (::fchmod(fd, mode) != 0) return fail(Status::FromErrno(errno));
  if (::fsync(fd) != 0) return fail(Status::FromErrno(errno));
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return Status::FromErrno(e, path);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return Status::FromErrno(e, path);
  }
  (void)SyncParentFolder(path);
  return Status::Ok();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string ExtractFileDir(std::string_view path) {
  const std::size_t p = path.rfind('/');
  if (p == std::string_view::npos) return {};
  if (p == 0) return "/";
  std::size_t e = p;
  while (e > 1 && path[e - 1] == '/') --e;
  return std::string(path.substr(0, e));
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t p = path.rfind('/');
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const std::size_t p = name.rfind('.');
  if (p == std::string::npos) return {};
  return name.substr(p);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  std::string base(path);
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    base = std::string(path.substr(0, dot));
  return base + std::string(ext);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  std::size_t b = 0;
  while (b < name.size() && name[b] == '/') ++b;
  if (out != "/") out.push_back('/');
  out.append(name.substr(b));
  return out;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out.push_back('/');
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string ExpandFileName(std::string_view path) {
  std::string full;
  if (!path.empty() && path[0] == '/') {
    full = std::string(path);
  } else {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return std::string(path);
    full = JoinPath(cwd, path);
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    const std::size_t j = full.find('/', i);
    const std::size_t e = j == std::string::npos ? full.size() : j;
    const std::string part = full.substr(i, e - i);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace kv
