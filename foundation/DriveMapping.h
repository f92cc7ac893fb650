#pragma once
// Drive letters on Linux: a "drive" X is a per-user symbolic link named X in the
// folder "drives" of the program's data folder. A substitute drive links to a local
// folder; a mapped network drive links to the mount point of its share: a share that
// the system has mounted already, else one mounted here through mount.cifs, which gets
// the password through a pipe (CifsMount.h): it is never in a file, on a command line
// or in a message. Each failure comes back as the call's Status: code and German text.
#include <functional>
#include <string>

#include "platform/Status.h"

namespace kv {

// The folder of the drive links (created on first use, mode 0700).
std::string DriveLinkFolder();
// Makes the drive links known to the resolver of job folders (platform/JobFolders.h),
// so that a job folder "X:\rest" lies below the drive's folder. The foundation's start
// calls it.
void RegisterDriveLinks();
// The drive letter of a text ("x", "X:", "X:\..."), upper case; 0 when it has none.
char DriveLetterOf(const std::string& drive);

// The folder the substitute drive stands for; empty when it is none.
std::string SubstQuery(const std::string& drive);
[[nodiscard]] Status SubstCreate(const std::string& drive, const std::string& folder);
[[nodiscard]] Status SubstDelete(const std::string& drive);

// Ok, or why the drive could not be mapped.
[[nodiscard]] Status MapNetworkDrive(const std::string& drive, const std::string& remote, const std::string& user,
                                     const std::string& password, bool checkExisting);
[[nodiscard]] Status UnmapNetworkDrive(const std::string& drive);
bool IsDriveMapped(const std::string& drive);
// The share the drive is mapped to; the drive's link path when it is not mapped.
std::string DriveRemoteName(const std::string& drive);

// The network login of a share without a drive letter ("//host/share", "\\host\share",
// "smb://host/share"). A share that is reachable already (mounted by the system, or a
// local folder) needs none. Otherwise the share is mounted below the drives' folder
// through mount.cifs, as a mapped drive is, and the job's folders on the share are read
// from that mount (NoteShareMount). Mounting needs a mount.cifs that this user may run
// (root, or the tool installed setuid with its line in /etc/fstab). A refusal says in
// German why (the server away, the user or password refused, no such share, the system
// forbids the mount; MountRefusal.h); mount.cifs's own lines are not passed on. The
// password is never logged. A halt test that answers true meanwhile ends mount.cifs at
// once (ECANCELED).
[[nodiscard]] Status NetAddConnection(const std::string& remoteName, const std::string& user,
                                      const std::string& password, const std::function<bool()>& halted = {});

// For tests: the data folder that holds "drives" (empty: the program's).
void SetDriveLinkBaseForTesting(const std::string& folder);

}  // namespace kv
