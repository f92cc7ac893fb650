#include "platform/DrivePresence.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/FileIo.h"
#include "platform/MountTable.h"

namespace kv {

namespace {

std::mutex& LayoutMutex() {
  static std::mutex m;
  return m;
}
std::optional<DriveLayout>& TestLayout() {
  static std::optional<DriveLayout> layout;
  return layout;
}

std::string WithoutTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// path is folder or lies below it (both without trailing "/").
bool AtOrBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path.front() == '/';
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string Parent(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : p.substr(0, slash);
}

// The nearest folder of the path that exists (lexically, the path itself included).
std::string NearestExisting(std::string p) {
  struct stat st {};
  while (p != "/" && ::stat(p.c_str(), &st) != 0) p = Parent(p);
  return p;
}

// The folder of the path one level below folder ("/mnt/stick" for "/mnt/stick/a/b").
std::string OneBelow(const std::string& path, const std::string& folder) {
  const std::size_t from = folder == "/" ? 1 : folder.size() + 1;
  const std::size_t end = path.find('/', from);
  return path.substr(0, end);
}

std::vector<std::string> MountPoints() {
  std::vector<std::string> out;
  for (const MountRecord& m : ParseMountTable(MountTableText())) out.push_back(WithoutTrailingSlashes(m.mountPoint));
  return out;
}

bool IsMounted(const std::string& folder, const std::vector<std::string>& mounts) {
  for (const std::string& m : mounts)
    if (m == folder) return true;
  // The mount table may not be readable; a folder on another device than its parent is
  // a mount point all the same.
  struct stat self {}, parent {};
  return ::stat(folder.c_str(), &self) == 0 && ::stat(Parent(folder).c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

// A drive is mounted at a folder from existing up to parent (both included): the
// nearest existing folder then lies on that drive.
bool DriveMountedBetween(const std::string& parent, const std::string& existing,
                         const std::vector<std::string>& mounts) {
  for (std::string p = existing; AtOrBelow(p, parent); p = Parent(p)) {
    if (IsMounted(p, mounts)) return true;
    if (p == parent || p == "/") break;
  }
  return false;
}

std::vector<std::string> FstabMountPoints(const DriveLayout& layout) {
  std::string text;
  if (!ReadFileBytes(layout.fstab, text)) return {};
  return ParseFstabMountPoints(text);
}

}  // namespace

DriveLayout CurrentDriveLayout() {
  std::lock_guard<std::mutex> lock(LayoutMutex());
  return TestLayout() ? *TestLayout() : DriveLayout{};
}

void SetDriveLayoutForTesting(std::optional<DriveLayout> layout) {
  std::lock_guard<std::mutex> lock(LayoutMutex());
  TestLayout() = std::move(layout);
}

std::vector<std::string> ParseFstabMountPoints(const std::string& text) {
  // device mount-point type options [dump pass], "#" to the end of the line a comment
  std::vector<std::string> out;
  for (std::vector<std::string_view> fields : TableFields(text, " \t")) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].front() == '#') fields.resize(i);
    if (fields.size() < 3) continue;
    const std::string point = WithoutTrailingSlashes(UnescapeMountField(fields[1]));
    if (point.empty() || point.front() != '/' || point == "/" || fields[2] == "swap") continue;
    out.push_back(point);
  }
  return out;
}

bool IsUnmountedFstabPoint(const std::string& folder) {
  const std::string f = WithoutTrailingSlashes(folder);
  for (const std::string& point : FstabMountPoints(CurrentDriveLayout()))
    if (point == f) return !IsMounted(f, MountPoints());
  return false;
}

std::string MissingDriveOf(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  const std::string p = WithoutTrailingSlashes(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) return {};
  const DriveLayout layout = CurrentDriveLayout();
  const std::string existing = NearestExisting(p);
  const std::vector<std::string> mounts = MountPoints();
  // The deepest mount point the system expects that holds the path: with nothing
  // mounted there, the folder would be made on the disk that holds the empty place.
  std::string point;
  for (const std::string& m : FstabMountPoints(layout))
    if (AtOrBelow(p, m) && m.size() > point.size()) point = m;
  if (!point.empty()) {
    if (!AtOrBelow(existing, point)) return point;  // not even its folder is there
    return DriveMountedBetween(point, existing, mounts) ? std::string() : point;
  }
  auto placeOfDrives = [&](const std::vector<std::string>& parents, bool userLevel) {
    for (const std::string& given : parents) {
      const std::string parent = WithoutTrailingSlashes(given);
      // Only a drive mounted at the nearest folder itself holds the new folder (a disk
      // at /mnt, a stick at /media/USER); the place of the users' folders on a file
      // system of its own (a tmpfs at /media) is no drive.
      if (existing == parent && (userLevel || !IsMounted(existing, mounts))) return true;
      if (userLevel && Parent(existing) == parent && !IsMounted(existing, mounts)) return true;
    }
    return false;
  };
  if (placeOfDrives(layout.removableParents, false) || placeOfDrives(layout.userRemovableParents, true))
    return OneBelow(p, existing);
  return {};
}

}  // namespace kv
