#pragma once
// Why mount.cifs refused to mount a share, in German, from what it wrote (standard
// output and errors together) and how it ended. Its own lines are English and name
// kernel error numbers ("mount error(13): Permission denied"); a user needs to know
// whether the server is away, the server refused the user or password, or this system
// forbids the mount (and then which line of /etc/fstab a user mount needs).
#include <string>
#include <string_view>

#include "platform/ChildProcess.h"

namespace kv {

enum class RefusalKind {
  ServerAway,      // the server did not answer, or its name leads nowhere
  LoginRefused,    // the server answered and refused the user or the password
  NoShare,         // the server answered but has no such share
  MountForbidden,  // this system does not let this user mount it
  Other,
};

// The share and where it was to be mounted, for the reason's wording.
struct MountPlace {
  std::string source;      // //host/share
  std::string mountPoint;  // the folder it was to be mounted on
  // mount.cifs is installed setuid root (a user mount then needs its line in /etc/fstab).
  bool toolSetuid = false;
};

struct MountRefusal {
  int code = 0;  // the error number mount.cifs names, else one that fits the reason
  RefusalKind kind = RefusalKind::Other;
  std::string reason;  // German; names the share where the reason is about it
};

// The code is one of a refused login: the server answered and refused the user or the
// password (a try with other credentials may help; with any other refusal it cannot).
bool IsLoginRefusal(int code);

MountRefusal ReadMountRefusal(std::string_view output, const ExitInfo& exit, const MountPlace& place);

// The line of /etc/fstab that lets this user mount the share on the mount point with a
// setuid mount.cifs (blanks in the mount point written as fstab wants them).
std::string UserMountFstabLine(const MountPlace& place);

// The reason when a tool a command needs is not installed: "7z ist nicht installiert
// (Paket p7zip-full)".
std::string ToolMissingText(std::string_view tool, std::string_view package);
// The reason when mount.cifs cannot be found on PATH.
std::string MountToolMissingText();

}  // namespace kv
