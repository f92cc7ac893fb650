#pragma once
// Drives, volumes and network logins on Linux.
//
// The old program spoke of drive letters and UNC shares. Here the place of a drive is
// taken by the volume that holds a path:
// - a network path ("//host/share/...", "\\host\share\...", "smb://host/share/...")
//   has the volume "//host/share"; it exists when that share is mounted (by a job's
//   login or by the system) and its mount point can be listed;
// - a local absolute path has the mount point of its nearest existing folder as its
//   volume (the path need not exist yet); a missing folder on a removable drive that
//   is not plugged in, or below a mount point of /etc/fstab with nothing mounted, has
//   that drive, which does not exist (platform/DrivePresence.h);
// - a text with a drive letter ("X:...") has the volume "X:", which exists when the
//   drive is a link of "xmap" to a folder that is there; a relative or empty text has
//   none.
// Sizes, labels and serial numbers of a share or drive are those of the folder it
// stands for (platform/JobFolders.h).
// Free space comes from statvfs; the label and serial number from the links in
// /dev/disk/by-label and /dev/disk/by-uuid where the file system has them.
// The network login of a share is foundation/DriveMapping.h.
//
// Failures answer -1, "?" or "????-????" and leave the reason in the last-error pair.
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace kv {

// The volume of a path as described above; empty when it has none.
std::string DrivePart(const std::string& path);
// The volume exists and can be listed (a network volume: it is mounted).
bool DriveExists(const std::string& drive);
// Makes the folder (a job's or a user's text, placed by platform/JobFolders.h) with
// its parents, but never where its share or drive is not there: a share that is not
// mounted, a drive letter without link, a stick that is not plugged in. The reason when
// it is not made.
[[nodiscard]] Status ForceDirsOnDrive(const std::string& folder);
// The mount point of a network volume ("//host/share"); empty when it is not mounted.
std::string NetworkMountPoint(const std::string& drive);

// Bytes of the volume that holds the path: total, free, available to this user; -1
// when unknown.
std::int64_t GetDiskSize(const std::string& path);
std::int64_t GetFreeSize(const std::string& path);
std::int64_t GetAvailableSize(const std::string& path);

// Label of the volume that holds the path; "?" when it has none or it cannot be read.
std::string GetVolumeLabel(const std::string& path);
// Serial number as "XXXX-XXXX" (upper-case hexadecimal): the last eight digits of the
// file system's UUID (for FAT and NTFS this is the number Windows shows), else of its
// statvfs id; "????-????" when unknown.
std::string GetVolumeSerial(const std::string& path);

}  // namespace kv
