#pragma once
// Whether the drive a missing folder belongs on is there.
//
// On Windows a folder on a drive letter that is not there cannot be made. Here a stick
// or disk that is not plugged in leaves only an empty place in the tree: its mount
// point below /media, /run/media or /mnt (or the folder those hold for the user), or a
// mount point that /etc/fstab names. A folder made there lands on the system disk, and
// a backup "succeeds" where nobody will find it. So a missing folder whose nearest
// existing folder is such a place, and no drive is mounted there, lies on a drive that
// is not there.
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct DriveLayout {
  // Where removable drives are mounted: a drive is a folder right below one of these
  // ("/mnt/stick") ...
  std::vector<std::string> removableParents{"/mnt"};
  // ... or below these or the user's folder in them ("/media/USER/STICK").
  std::vector<std::string> userRemovableParents{"/media", "/run/media"};
  // The file systems the system expects, with the mount point in the second field.
  std::string fstab = "/etc/fstab";
};

// The layout in use; tests set their own (nullopt: the system's again).
DriveLayout CurrentDriveLayout();
void SetDriveLayoutForTesting(std::optional<DriveLayout> layout);

// The mount points that an fstab text names, in its order ("none", swap and "/" left
// out; the octal escapes "\040" undone).
std::vector<std::string> ParseFstabMountPoints(const std::string& text);

// The drive that the absolute local path lies on when that drive is not there and the
// path does not exist: the mount point fstab names ("/srv/usb"), or the folder below
// the removable parent that stands for the drive ("/mnt/stick" for
// "/mnt/stick/sicherung"). Empty when the path exists, is not absolute, or its drive is
// there (a missing folder there is made as any other).
std::string MissingDriveOf(const std::string& path);

// The folder is a mount point that fstab names and nothing is mounted there.
bool IsUnmountedFstabPoint(const std::string& folder);

}  // namespace kv
