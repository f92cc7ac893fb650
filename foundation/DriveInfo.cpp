#include "foundation/DriveInfo.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "foundation/FileHelpers.h"
#include "foundation/ShareReachability.h"
#include "platform/DrivePresence.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/MountTable.h"
#include "platform/Text.h"
#include "platform/UniqueDir.h"

namespace kv {

namespace {

// "//host/share" of a network path, empty for other paths; rest receives what
// follows the share.
std::string NetworkVolume(const std::string& path, std::string* rest = nullptr) {
  const std::string host = NetworkPathHost(path);
  const std::string share = NetworkPathShare(path, rest);
  if (host.empty() || share.empty()) return {};
  return "//" + host + "/" + share;
}

// The nearest folder of the path that exists (the path itself when it does).
std::string ExistingAncestor(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  std::string p = path;
  struct stat st {};
  while (!p.empty()) {
    if (::stat(p.c_str(), &st) == 0) return p;
    if (p == "/") return {};
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    p = ExtractFileDir(p);
  }
  return {};
}

// Walks up from an existing path while the parent lies on the same device.
std::string MountPointOf(const std::string& existing) {
  char buf[PATH_MAX];
  if (!::realpath(existing.c_str(), buf)) return {};
  std::string p = buf;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode)) {
    p = ExtractFileDir(p);
    if (::stat(p.c_str(), &st) != 0) return {};
  }
  const dev_t dev = st.st_dev;
  while (p != "/") {
    const std::string parent = ExtractFileDir(p);
    struct stat ps {};
    if (::stat(parent.c_str(), &ps) != 0 || ps.st_dev != dev || ps.st_ino == st.st_ino) break;
    p = parent;
    st = ps;
  }
  return p;
}

// The folder whose statvfs answers for the path.
std::string QueryPath(const std::string& path) {
  // A share that is not mounted, or a drive without its link, has no folder here.
  const std::string local = LocalPathOf(path);
  return NamesShareOrDrive(local) ? std::string() : ExistingAncestor(local);
}

// False for a drive that is not there or a folder the system cannot answer for: the
// sizes say -1 then, and the label and serial their unknown forms.
bool StatVfs(const std::string& path, struct statvfs& out) {
  const std::string q = QueryPath(path);
  return !q.empty() && ::statvfs(q.c_str(), &out) == 0;
}

// The name of the link in the folder that points to the device of the path.
std::string DiskLinkName(const std::string& folder, const std::string& path) {
  const std::string q = QueryPath(path);
  struct stat st {};
  if (q.empty() || ::stat(q.c_str(), &st) != 0) return {};
  const UniqueDir d(::opendir(folder.c_str()));
  if (!d) return {};
  std::string found;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat ds {};
    if (::stat((folder + "/" + name).c_str(), &ds) == 0 && S_ISBLK(ds.st_mode) && ds.st_rdev == st.st_dev) {
      found = name;
      break;
    }
  }
  return UnescapeDiskLinkName(found);
}

}  // namespace

std::string DrivePart(const std::string& path) {
  const std::string t = Trim(path);
  if (t.empty()) return {};
  const std::string net = NetworkVolume(t);
  if (!net.empty()) return net;
  if (t.size() >= 2 && t[1] == ':' && std::isalpha(static_cast<unsigned char>(t[0]))) return t.substr(0, 2);
  if (t[0] != '/') return {};
  // A missing folder on a stick or disk that is not plugged in: that drive.
  if (std::string missing = MissingDriveOf(t); !missing.empty()) return missing;
  const std::string existing = ExistingAncestor(t);
  if (existing.empty()) return {};
  return MountPointOf(existing);
}

std::string NetworkMountPoint(const std::string& drive) {
  const std::string want = NetworkVolume(drive);
  if (want.empty()) return {};
  return ResolveJobFolder(want).place;
}

bool DriveExists(const std::string& drive) {
  const std::string t = Trim(drive);
  if (t.empty()) return false;
  const LocalFolder local = ResolveJobFolder(t);
  if (local.Resolved()) return DirExistsW(local.path);
  // A share that is not mounted and a drive letter without link do not exist here,
  // nor does an empty mount point of a drive that is not plugged in.
  if (t[0] != '/' || IsNetworkPath(t)) return false;
  return DirExistsW(t) && !IsUnmountedFstabPoint(t);
}

Status ForceDirsOnDrive(const std::string& folder) {
  const std::string local = LocalPathOf(folder);
  if (NamesShareOrDrive(local)) return Status::Error(ENOENT, "Freigabe oder Laufwerk ist nicht verbunden: " + folder);
  if (const std::string missing = MissingDriveOf(local); !missing.empty())
    return Status::Error(ENOENT, "Laufwerk nicht gefunden: " + missing);
  return MakeFolders(local);
}

std::int64_t GetDiskSize(const std::string& path) {
  struct statvfs v {};
  if (!StatVfs(path, v)) return -1;
  return static_cast<std::int64_t>(v.f_blocks) * static_cast<std::int64_t>(v.f_frsize);
}

std::int64_t GetFreeSize(const std::string& path) {
  struct statvfs v {};
  if (!StatVfs(path, v)) return -1;
  return static_cast<std::int64_t>(v.f_bfree) * static_cast<std::int64_t>(v.f_frsize);
}

std::int64_t GetAvailableSize(const std::string& path) {
  struct statvfs v {};
  if (!StatVfs(path, v)) return -1;
  return static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize);
}

std::string GetVolumeLabel(const std::string& path) {
  const std::string label = DiskLinkName("/dev/disk/by-label", path);
  return label.empty() ? "?" : label;
}

std::string GetVolumeSerial(const std::string& path) {
  std::string hex;
  for (char c : DiskLinkName("/dev/disk/by-uuid", path))
    if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (hex.size() < 8) {
    struct statvfs v {};
    if (!StatVfs(path, v) || v.f_fsid == 0) return "\?\?\?\?-\?\?\?\?";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(v.f_fsid) & 0xFFFFFFFFull);
    hex = buf;
  }
  hex = hex.substr(hex.size() - 8);
  return hex.substr(0, 4) + "-" + hex.substr(4);
}

}  // namespace kv
