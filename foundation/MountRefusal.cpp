/*
 * Turns the output and exit of a failed mount.cifs run into a code, a RefusalKind and a German
 * reason. ReadMountRefusal goes first by the number in "mount error(N)", then by known phrases,
 * and last falls back to a general text with the tool's first useful line. The phrases below the
 * switch are looked at only when the number has not settled the case. The reasons take host, share
 * and fstab line from the MountPlace.
 */
#include "foundation/MountRefusal.h"

#include <unistd.h>

#include <cerrno>

#include "foundation/ProcessRun.h"
#include "foundation/TextUtils.h"
#include "platform/JobFolders.h"
#include "platform/Status.h"
#include "platform/Text.h"

namespace kv {

namespace {

const char* const kWrongLogin =
    "Zugriff verweigert: Benutzername oder Kennwort stimmt nicht, oder der Benutzer darf die Freigabe nicht "
    "benutzen";

// The number of the first "mount error(N)"; -1 without one.
int MountErrorNumber(std::string_view output) {
  static constexpr std::string_view kMark = "mount error(";
  // The position found in the lower-cased copy is used on the original output, so lower-casing
  // must not change the length of the text.
  const std::size_t at = AnsiLowerCase(std::string(output)).find(kMark);
  if (at == std::string::npos) return -1;
  std::size_t i = at + kMark.size();
  int n = 0;
  bool digits = false;
  // The limit on n stops the loop long before int overflows. "mount error(13)" gives 13; for
  // 1234567 the loop ends at 123456, the next character is not ")", and the result is -1.
  while (i < output.size() && output[i] >= '0' && output[i] <= '9' && n < 100000) {
    n = n * 10 + (output[i++] - '0');
    digits = true;
  }
  return digits && i < output.size() && output[i] == ')' ? n : -1;
}

bool Says(std::string_view output, std::string_view words) { return ContainsText(words, output, false); }

// The first line of the output that is not the pointer to the manual page.
std::string FirstLine(std::string_view output) {
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    // A last line without a line break counts as well: end becomes the size, and start then moves
    // past it and ends the loop.
    if (end == std::string_view::npos) end = output.size();
    std::string line = Trim(std::string(output.substr(start, end - start)));
    if (!line.empty() && !Says(line, "Refer to the mount.cifs(8)")) return line;
    start = end + 1;
  }
  return {};
}

std::string HostOf(const MountPlace& place) {
  const std::string host = NetworkPathHost(place.source);
  // When no host can be read from the source, the whole source takes its place in the sentence.
  return host.empty() ? place.source : host;
}

std::string ServerAway(const MountPlace& place) {
  return "Freigabe " + place.source + " ist nicht erreichbar: der Server " + HostOf(place) + " antwortet nicht";
}

std::string NoShare(const MountPlace& place) {
  return "der Server " + HostOf(place) + " kennt die Freigabe " + place.source + " nicht";
}

std::string Forbidden(const MountPlace& place, bool setuid) {
  const std::string line = UserMountFstabLine(place);
  // With the setuid bit only the fstab line is lacking; without it the user needs both, so the two
  // texts ask for different things.
  if (setuid)
    return "das System erlaubt das Einhängen nicht: mount.cifs ist setuid installiert, aber /etc/fstab hat "
           "keine Zeile, die diesem Benutzer die Freigabe erlaubt; nötig ist die Zeile \"" + line + "\"";
  return "das System erlaubt das Einhängen nicht: nur root darf Freigaben einhängen; ein Benutzer "
         "braucht mount.cifs setuid installiert und in /etc/fstab die Zeile \"" + line + "\"";
}

// fstab separates its fields by blanks; a blank inside a field is written in octal.
std::string FstabField(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case ' ': out += "\\040"; break;
      case '\t': out += "\\011"; break;
      case '\n': out += "\\012"; break;
      // The backslash is coded too, since a real one followed by digits would otherwise be read as
      // a code. "/mnt/My Share" becomes "/mnt/My\040Share".
      case '\\': out += "\\134"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace

std::string ToolMissingText(std::string_view tool, std::string_view package) {
  return std::string(tool) + " ist nicht installiert (Paket " + std::string(package) + ")";
}

std::string MountToolMissingText() { return ToolMissingText("mount.cifs", "cifs-utils"); }

std::string UserMountFstabLine(const MountPlace& place) {
  // The ids are those of the running process, so the line fits only when the program runs as the
  // user who is to mount the share.
  return FstabField(place.source) + " " + FstabField(place.mountPoint) + " cifs noauto,user,uid=" +
         std::to_string(::getuid()) + ",gid=" + std::to_string(::getgid()) + " 0 0";
}

bool IsLoginRefusal(int code) { return code == EACCES || code == EKEYREJECTED || code == EKEYEXPIRED; }

MountRefusal ReadMountRefusal(std::string_view output, const ExitInfo& exit, const MountPlace& place) {
  // Only a setuid mount.cifs compares the mount with /etc/fstab.
  const bool fstab = Says(output, "/etc/fstab");
  const int n = MountErrorNumber(output);
  // Without a number n is -1, which matches neither this test nor a case of the switch, as error
  // numbers are positive.
  if (IsLoginRefusal(n)) return {n, RefusalKind::LoginRefused, kWrongLogin};
  switch (n) {
    case EPERM:
      // Either sign is enough to choose the setuid wording: the flag from the caller or the tool's
      // own mention of /etc/fstab.
      return {n, RefusalKind::MountForbidden, Forbidden(place, place.toolSetuid || fstab)};
    case ENOENT:
      return {n, RefusalKind::NoShare, NoShare(place)};
    case ENODEV:  // no fstab line or setuid bit helps here: the kernel lacks the file system
      return {n, RefusalKind::Other,
              "das System kann keine Freigaben einhängen: der Kernel kennt das Dateisystem cifs nicht (Modul cifs)"};
    case ENXIO:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case EINPROGRESS:
      return {n, RefusalKind::ServerAway, ServerAway(place)};
    // A number without a case, such as EIO, still passes through the phrases below, and a phrase
    // that matches wins over it.
    default:
      break;
  }
  // Refusals that name no kernel error: this user may not mount, or the server's name
  // or address leads nowhere.
  if (Says(output, "permission denied: no match") || Says(output, "not installed setuid") ||
      Says(output, "must be superuser") || Says(output, "only root can"))
    return {EPERM, RefusalKind::MountForbidden, Forbidden(place, place.toolSetuid || fstab)};
  if (Says(output, "could not resolve address") || Says(output, "Unable to find suitable address") ||
      Says(output, "could not find target server"))
    return {EHOSTUNREACH, RefusalKind::ServerAway, ServerAway(place)};
  const std::string line = FirstLine(output);
  // Reached with a number that has no case and no matching phrase. A number of 0 names no error
  // and is treated like a missing one.
  if (n > 0)
    return {n, RefusalKind::Other,
            "Einhängen fehlgeschlagen: " + SystemErrorCause(n) + (line.empty() ? "" : " (mount.cifs: " + line + ")")};
  // Without a usable number the exit text gives the reason, and EIO keeps the code from being 0.
  return {EIO, RefusalKind::Other, "mount.cifs endete mit " + ExitText(exit) + (line.empty() ? "" : " (" + line + ")")};
}

}  // namespace kv
