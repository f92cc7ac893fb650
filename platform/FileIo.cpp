#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/StreamedFile.h"
#include "platform/UniqueFd.h"

namespace kv {

Status ReadFileBytes(const std::string& path, std::string& out) {
  out.clear();
  // Opened without blocking: a FIFO named as a file would otherwise wait for a writer.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return Status::FromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Status::FromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) {
    // A folder, FIFO or device (a device like /dev/zero never ends) is no file to read.
    if (S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR, path);
    return Status::Error(EINVAL, "Keine gewöhnliche Datei: " + path);
  }
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return Status::FromErrno(errno, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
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
constexpr std::size_t kTempRandom = 8;
constexpr std::size_t kTempCheck = 4;
constexpr std::size_t kMaxName = 255;
constexpr char kNameChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kNameCharCount = sizeof kNameChars - 1;

bool IsNameChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Letters and digits for the random part; seeded once per thread, so a new name costs no
// system call (the exclusive create is what makes it unique).
char RandomNameChar() {
  thread_local std::uint64_t state = [] {
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
      seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
             static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed;
  }();
  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return kNameChars[z % kNameCharCount];
}

// The check letters of a temporary name: they follow from the rest of it, so a user's
// file that merely looks like one (".report.kvtmp-Zz9Zz9Zz") does not pass for ours.
std::string TempCheck(std::string_view base, std::string_view random) {
  std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  auto mix = [&](std::string_view part) {
    for (const unsigned char c : part) h = (h ^ c) * 0x100000001b3ULL;
  };
  mix("karveno-temp");
  mix(base);
  mix(std::string_view("\0", 1));
  mix(random);
  std::string out(kTempCheck, '0');
  for (char& c : out) {
    c = kNameChars[h % kNameCharCount];
    h /= kNameCharCount;
  }
  return out;
}

}  // namespace

std::string NewTempFilePath(std::string_view path) {
  const TempOwner own = ThisProcessTempOwner();
  return NewTempFilePath(path, &own);
}

std::string NewTempFilePath(std::string_view path, const TempOwner* owner) {
  const std::string dir = ExtractFileDir(path);
  std::string name = ExtractFileName(path);
  // Marked: the owner and a "-" before the random letters.
  const std::string mark = owner ? TempOwnerText(*owner) + "-" : std::string();
  const std::size_t extra = 1 + kTempTag.size() + mark.size() + kTempRandom + kTempCheck;
  if (name.size() + extra > kMaxName) name.resize(kMaxName - extra);
  std::string random(kTempRandom, '0');
  for (char& c : random) c = RandomNameChar();
  const std::string temp = "." + name + std::string(kTempTag) + mark + random + TempCheck(name, mark + random);
  return dir.empty() ? temp : JoinPath(dir, temp);
}

namespace {

// The part behind the tag of a temporary name of `tail` letters (owner mark, random
// letters and check); empty when the name is none of that form.
std::string_view TempTail(std::string_view name, std::size_t tail) {
  if (name.size() < 1 + kTempTag.size() + tail || name[0] != '.') return {};
  const std::string_view base = name.substr(1, name.size() - 1 - kTempTag.size() - tail);
  if (name.substr(1 + base.size(), kTempTag.size()) != kTempTag) return {};
  const std::string_view rest = name.substr(name.size() - tail);
  const std::string_view random = rest.substr(0, tail - kTempCheck);
  for (const char c : random)
    if (!IsNameChar(c) && c != '-') return {};
  if (rest.substr(tail - kTempCheck) != TempCheck(base, random)) return {};
  return rest;
}

constexpr std::size_t kUnmarkedTail = kTempRandom + kTempCheck;
constexpr std::size_t kMarkedTail = kTempOwnerTextSize + 1 + kTempRandom + kTempCheck;

}  // namespace

bool IsTempFileName(std::string_view name) {
  return !TempTail(name, kUnmarkedTail).empty() || TempFileNameOwner(name).has_value();
}

std::optional<TempOwner> TempFileNameOwner(std::string_view name) {
  const std::string_view rest = TempTail(name, kMarkedTail);
  if (rest.empty() || rest[kTempOwnerTextSize] != '-') return std::nullopt;
  return ParseTempOwner(rest.substr(0, kTempOwnerTextSize));
}

bool IsTempFileNameFor(std::string_view tempName, std::string_view fileName) {
  for (const std::size_t tail : {kMarkedTail, kUnmarkedTail}) {
    if (TempTail(tempName, tail).empty()) continue;
    // The base as NewTempFilePath cut it to keep the whole within a file name's length.
    const std::size_t extra = 1 + kTempTag.size() + tail;
    const std::string_view base = tempName.substr(1, tempName.size() - extra);
    const std::string_view want = fileName.substr(0, std::min(fileName.size(), kMaxName - extra));
    if (base == want) return true;
  }
  return false;
}

namespace {

// Tries fresh temporary names for path until `make` (0 or more: done, -1 with errno) does
// not find one taken.
template <class Make>
int WithFreshTempName(std::string_view path, std::string& tempPath, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = NewTempFilePath(path);
    const int r = make(name);
    if (r >= 0) {
      tempPath = std::move(name);
      return r;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int CreateTempFileAt(int dirFd, std::string_view path, std::string& tempPath) {
  return WithFreshTempName(path, tempPath, [&](const std::string& name) {
    return ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  });
}

int LinkFileAt(int fd, int dirFd, const char* name) {
  // The descriptor itself (AT_EMPTY_PATH) where the kernel allows it: always with
  // CAP_DAC_READ_SEARCH, and since Linux 6.10 for a file the caller opened itself. Else
  // through the descriptor's entry in /proc, which needs no privilege but a look-up.
  static std::atomic<bool> emptyPath{true};
  if (emptyPath.load(std::memory_order_relaxed)) {
    const int r = ::linkat(fd, "", dirFd, name, AT_EMPTY_PATH);
    if (r == 0 || (errno != ENOENT && errno != EPERM && errno != EINVAL)) return r;
    emptyPath.store(false, std::memory_order_relaxed);
  }
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, self, dirFd, name, AT_SYMLINK_FOLLOW);
}

int LinkTempFileAt(int dirFd, std::string_view path, int fd, std::string& tempPath) {
  return WithFreshTempName(path, tempPath, [&](const std::string& name) { return LinkFileAt(fd, dirFd, name.c_str()); });
}

int SyncParentFolder(const std::string& path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return errno;
  return ::fsync(fd.Get()) == 0 ? 0 : errno;
}

mode_t CurrentUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

Status WriteStagedFile(const std::string& linkOrPath, std::string_view bytes, FileAccess access, StagedFile& out) {
  // A file reached through a symbolic link is replaced where it really lies; renaming
  // over the link would leave the real file stale and turn the link into a copy.
  out.Discard();
  out.target = linkOrPath;
  struct stat lst {};
  if (::lstat(linkOrPath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(linkOrPath.c_str(), nullptr)) {
      out.target = real;
      std::free(real);
    }
  }
  const std::string& path = out.target;
  out.fd.Reset(CreateTempFileAt(AT_FDCWD, path, out.path));
  if (!out.fd) return Status::FromErrno(errno, path);
  auto fail = [&](Status s) {
    out.Discard();
    if (s.text.find(path) == std::string::npos) s.text += " : " + path;
    return s;
  };
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  mode_t mode = existed ? old.st_mode & 07777 : 0666 & ~CurrentUmask();
  if (access == FileAccess::OwnerOnly) mode = existed ? mode & 0600 : 0600;
  if (Status s = WriteAll(out.fd.Get(), bytes); !s) return fail(s);
  // A private file another user owns (root saving a user's job file) stays that user's;
  // where the owner cannot be given back (an ordinary user), the file becomes the
  // writer's, as a new one would. Before the mode: a change of owner drops set-id bits.
  if (access == FileAccess::OwnerOnly && existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(out.fd.Get(), old.st_uid, old.st_gid) != 0 &&
      ::fchown(out.fd.Get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
    // not even the group (given back where allowed): the file is the writer's, as a new one would be
  }
  if (::fchmod(out.fd.Get(), mode) != 0) return fail(Status::FromErrno(errno));
  return Status::Ok();
}

void StagedFile::Discard() {
  fd.Reset();
  if (!path.empty()) ::unlink(path.c_str());
  path.clear();
}

Status StagedFile::CloseAndRename() {
  if (fd.Close() != 0) {
    const int e = errno;
    Discard();
    return Status::FromErrno(e, target);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) {
    const int e = errno;
    Discard();
    return Status::FromErrno(e, target);
  }
  path.clear();
  return Status::Ok();
}

Status WriteFileAtomic(const std::string& linkOrPath, std::string_view bytes, Durability durability,
                       FileAccess access) {
  StreamedFile file;
  if (Status s = file.Open(linkOrPath, access, bytes); !s) return s;
  return file.Commit(durability);
}

Status CheckPathLength(std::string_view path) {
  constexpr std::size_t kMax = PATH_MAX - 1;
  if (path.size() <= kMax) return Status::Ok();
  return Status::Error(ENAMETOOLONG, "Pfad zu lang (" + std::to_string(path.size()) + " Bytes, höchstens " +
                                         std::to_string(kMax) + "): " + std::string(path.substr(0, 80)) + "...");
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
