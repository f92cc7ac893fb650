#pragma once
// Mounting a share with mount.cifs. The password reaches mount.cifs through a pipe that
// is its standard input (mount.cifs reads PASSWD_FD): it is never in a file, on a
// command line or in the environment, so nothing that holds it outlives the process,
// however the process ends. The user name goes in the options and in USER, which a
// setuid mount.cifs reads where /etc/fstab's options replace ours.
#include <functional>
#include <string>

#include "platform/Status.h"

namespace kv {

// Mounts source (//host/share) on mountPoint, an existing folder, as this user's files.
// A halt test that answers true while mount.cifs works ends it (its group) at once:
// ECANCELED. Refusals say in German why (MountRefusal.h), mount.cifs's own lines are
// not passed on.
[[nodiscard]] Status MountCifs(const std::string& source, const std::string& mountPoint, const std::string& user,
                               const std::string& password, const std::function<bool()>& halted = {});

// Earlier versions handed mount.cifs the password in a file ("cred-XXXXXX") of the
// private temp folder, under $XDG_RUNTIME_DIR or the temp folder; a run that was killed
// during the mount left it behind. Removes those files of this user (the start calls it).
void RemoveLeftCredentialFiles();

}  // namespace kv
