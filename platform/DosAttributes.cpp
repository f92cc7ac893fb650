#include "platform/DosAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/FileIo.h"

namespace kv {
namespace {

constexpr const char* kOwnAttr = "user.karveno.dosattr";
constexpr const char* kSambaAttr = "user.DOSATTRIB";

struct Stored {
  bool present = false;
  int bits = 0;               // hidden, system and archive as stored
  std::int64_t mtimeNs = 0;   // change state when archive was cleared
  std::int64_t size = -1;
};

// Where the stored bits are read: a path, or an open file (which spares the lookup of
// its path).
struct XattrPlace {
  const char* path = nullptr;
  int fd = -1;
  ssize_t List(char* names, std::size_t size) const {
    return fd >= 0 ? ::flistxattr(fd, names, size) : ::listxattr(path, names, size);
  }
  ssize_t Get(const char* name, char* buf, std::size_t size) const {
    return fd >= 0 ? ::fgetxattr(fd, name, buf, size) : ::getxattr(path, name, buf, size);
  }
};

// Which of the two attributes the file carries, from one listing of its names (most
// files have none, so one call answers); both when the listing does not fit.
void PresentNames(const XattrPlace& place, bool& own, bool& samba) {
  own = samba = true;
  char names[1024];
  const ssize_t n = place.List(names, sizeof names);
  if (n < 0) {
    if (errno == ENOTSUP || errno == ENODATA) own = samba = false;
    return;  // ERANGE and others: ask for each one
  }
  own = samba = false;
  for (ssize_t i = 0; i < n;) {
    const char* name = names + i;
    const std::size_t len = ::strnlen(name, static_cast<std::size_t>(n - i));
    if (std::strcmp(name, kOwnAttr) == 0) own = true;
    if (std::strcmp(name, kSambaAttr) == 0) samba = true;
    i += static_cast<ssize_t>(len) + 1;
  }
}

Stored ReadStored(const XattrPlace& place) {
  Stored s;
  bool own = true, samba = true;
  PresentNames(place, own, samba);
  if (!own && !samba) return s;
  char buf[128];
  ssize_t n = own ? place.Get(kOwnAttr, buf, sizeof buf - 1) : -1;
  if (n > 0) {
    buf[n] = '\0';
    int bits = 0;
    long long m = 0, z = -1;
    if (std::sscanf(buf, "%d;%lld;%lld", &bits, &m, &z) >= 1) {
      s.present = true;
      s.bits = bits & (faHidden | faSysFile | faArchive);
      s.mtimeNs = m;
      s.size = z;
    }
    return s;
  }
  n = samba ? place.Get(kSambaAttr, buf, sizeof buf - 1) : -1;
  if (n > 0) {
    // Samba's older text form "0x20"; the binary forms start with a version word.
    buf[n] = '\0';
    if (n > 2 && buf[0] == '0' && (buf[1] == 'x' || buf[1] == 'X')) {
      s.present = true;
      const long v = std::strtol(buf + 2, nullptr, 16);
      s.bits = static_cast<int>(v) & (faHidden | faSysFile | faArchive);
      // Samba's archive bit is its own; a cleared one means "backed up".
      s.size = -2;
    }
  }
  return s;
}

Stored ReadStored(const std::string& path) { return ReadStored(XattrPlace{path.c_str(), -1}); }

int Combine(const std::string& name, const StatLite& st, const Stored& stored) {
  int a = 0;
  if (S_ISDIR(st.mode)) a |= faDirectory;
  if ((st.mode & S_IWUSR) == 0) a |= faReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= faHidden;
  if (!stored.present) {
    if (!S_ISDIR(st.mode)) a |= faArchive;
    return a;
  }
  a |= stored.bits & (faHidden | faSysFile);
  if (stored.bits & faArchive) {
    a |= faArchive;
  } else if (stored.size != -2 && (stored.mtimeNs != st.mtimeNs || stored.size != st.size)) {
    // Changed since the archive bit was cleared.
    a |= faArchive;
  }
  return a;
}

}  // namespace

StatLite FromStat(const struct stat& st) {
  StatLite l;
  l.mode = st.st_mode;
  l.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  l.size = st.st_size;
  return l;
}

int DosAttributesFromStat(const std::string& path, const std::string& name, const StatLite& st) {
  return Combine(name, st, ReadStored(path));
}

int DosAttributesOfOpenFile(int fd, const std::string& name, const StatLite& st) {
  return Combine(name, st, ReadStored(XattrPlace{nullptr, fd}));
}

int DosAttributesWithoutStored(const std::string& name, const StatLite& st) { return Combine(name, st, Stored{}); }

int GetDosAttributes(const std::string& path, Status* err) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (err) *err = Status::FromErrno(errno, path);
    return -1;
  }
  if (err) *err = Status::Ok();
  return Combine(ExtractFileName(ExcludeTrailingPathDelimiter(path)), FromStat(st), ReadStored(path));
}

namespace {

// Stores hidden, system and archive; the file must be writable for it.
Status StoreBits(const std::string& path, const struct stat& st, int keep) {
  char buf[96];
  const StatLite l = FromStat(st);
  std::snprintf(buf, sizeof buf, "%d;%lld;%lld", keep, static_cast<long long>(l.mtimeNs),
                static_cast<long long>(l.size));
  const bool plain = keep == faArchive || (S_ISDIR(st.st_mode) && keep == 0);
  if (plain) {
    // Nothing beyond the platform's defaults: drop the stored state.
    if (::removexattr(path.c_str(), kOwnAttr) != 0 && errno != ENODATA && errno != ENOTSUP &&
        errno != EPERM)
      return Status::FromErrno(errno, path);
    return Status::Ok();
  }
  if (::setxattr(path.c_str(), kOwnAttr, buf, std::strlen(buf), 0) != 0) {
    if (errno == ENOTSUP || errno == EPERM) return Status::Ok();
    return Status::FromErrno(errno, path);
  }
  return Status::Ok();
}

}  // namespace

Status SetDosAttributes(const std::string& path, int attrs) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, path);
  const mode_t oldMode = st.st_mode & 07777;
  mode_t mode = oldMode;
  if (attrs & faReadOnly) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    mode |= S_IWUSR;
  }
  // The stored bits need write access to the file: a read-only file is made writable for
  // the owner while they change, and the write bits are set last.
  mode_t now = oldMode;
  if ((oldMode & S_IWUSR) == 0 && ::chmod(path.c_str(), oldMode | S_IWUSR) == 0) now |= S_IWUSR;
  const Status stored = StoreBits(path, st, attrs & (faHidden | faSysFile | faArchive));
  if (mode != now && ::chmod(path.c_str(), mode) != 0) {
    const int e = errno;
    if (now != oldMode) (void)::chmod(path.c_str(), oldMode);
    return Status::FromErrno(e, path);
  }
  return stored;
}

}  // namespace kv
