#pragma once
// The mount table of this process (/proc/self/mountinfo) and the names udev gives the
// links in /dev/disk/by-label and /dev/disk/by-uuid.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct MountRecord {
  std::string root;        // the folder of the file system that is mounted ("/" unless a bind mount)
  std::string mountPoint;  // where it is mounted
  std::string fsType;      // "ext4", "cifs", "fuse.sshfs", ...
  std::string source;      // "/dev/sda1", "//host/share", "host:/export", ...
};

// The records of mountinfo text in its order; lines that do not have the form are
// skipped. The octal escapes of the kernel ("\040" for a blank) are undone.
std::vector<MountRecord> ParseMountTable(std::string_view text);
// The lines of a table text (mountinfo, fstab) split into their fields at any of the
// blanks; empty fields are dropped, and so are empty lines.
std::vector<std::vector<std::string_view>> TableFields(std::string_view text, std::string_view blanks);
// The text of /proc/self/mountinfo (empty when it cannot be read), or of the source
// a test has set.
std::string MountTableText();
// Tests put their own mount table in; an empty function gives the real one back.
void SetMountTableForTesting(std::function<std::string()> source);

// File-system types whose data lie on another computer (cifs, nfs, sshfs, ...).
bool IsNetworkFsType(std::string_view fsType);

// A mount-table field with "\ooo" (three octal digits) turned back into its byte.
std::string UnescapeMountField(std::string_view field);
// A link name of /dev/disk/by-label with udev's "\xHH" escapes turned back into bytes.
std::string UnescapeDiskLinkName(std::string_view name);

}  // namespace kv
