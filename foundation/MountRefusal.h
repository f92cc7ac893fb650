#pragma once
// Why mount.cifs refused to mount a share, in German, from what it wrote (standard
// output and errors together) and how it ended. Its own lines are English and name
// kernel error numbers ("mount error(13): Permission denied"); a user needs to know
// whether the password is wrong, the server is away or this user may not mount.
#include <string>
#include <string_view>

#include "platform/ChildProcess.h"

namespace kv {

struct MountRefusal {
  int code = 0;        // the error number mount.cifs names, else one that fits the reason
  std::string reason;  // one German sentence part, without the share
};

MountRefusal ReadMountRefusal(std::string_view output, const ExitInfo& exit);

// The reason when mount.cifs cannot be found on PATH.
std::string MountToolMissingText();

}  // namespace kv
