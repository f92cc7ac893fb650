#pragma once
// Where the program and its user keep files.
#include <string>

#include "platform/Status.h"

namespace kv {

// Full path of the running program (from /proc/self/exe).
std::string ExecutablePath();
// The program's path from the text of /proc/self/exe: once the file was replaced (an
// update renamed a new version over it) the system appends " (deleted)", which is no
// part of the name under which the program lives on.
std::string ExecutablePathFromLink(const std::string& linkText);
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserDataHome();
// $XDG_STATE_HOME, else $HOME/.local/state: what lasts but is no user document (logs,
// protocols of runs without a job file of their own).
std::string UserStateHome();
// $TMPDIR when it names a folder, else /tmp; without trailing "/".
std::string TempDir();
// A folder of this user only (mode 0700): $XDG_RUNTIME_DIR/karveno when that exists,
// else <TempDir>/karveno-<uid>. Created on first use; a folder that belongs to another
// user or that others may write is refused.
Status UserPrivateTempDir(std::string& out);
// The user's home folder.
std::string HomeDir();

}  // namespace kv
