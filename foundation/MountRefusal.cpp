#include "foundation/MountRefusal.h"

#include <cerrno>

#include "foundation/ProcessRun.h"
#include "foundation/TextUtils.h"
#include "platform/Status.h"
#include "platform/Text.h"

namespace kv {

namespace {

const char* const kWrongLogin =
    "Zugriff verweigert: Benutzername oder Kennwort stimmt nicht, oder der Benutzer darf die Freigabe nicht "
    "benutzen";
const char* const kNotAllowed =
    "Einhängen ist diesem Benutzer nicht erlaubt (nur root darf Freigaben einhängen, oder mount.cifs ist setuid "
    "installiert)";
const char* const kNoServer = "der Server ist nicht erreichbar";
const char* const kNoShare = "der Server kennt diese Freigabe nicht";

// The number of the first "mount error(N)"; -1 without one.
int MountErrorNumber(std::string_view output) {
  static constexpr std::string_view kMark = "mount error(";
  const std::size_t at = AnsiLowerCase(std::string(output)).find(kMark);
  if (at == std::string::npos) return -1;
  std::size_t i = at + kMark.size();
  int n = 0;
  bool digits = false;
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
    if (end == std::string_view::npos) end = output.size();
    std::string line = Trim(std::string(output.substr(start, end - start)));
    if (!line.empty() && !Says(line, "Refer to the mount.cifs(8)")) return line;
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string MountToolMissingText() { return "mount.cifs ist nicht installiert (Paket cifs-utils)"; }

MountRefusal ReadMountRefusal(std::string_view output, const ExitInfo& exit) {
  const int n = MountErrorNumber(output);
  switch (n) {
    case EACCES:
    case EKEYREJECTED:
    case EKEYEXPIRED:
      return {n, kWrongLogin};
    case EPERM:
      return {n, kNotAllowed};
    case ENOENT:
      return {n, kNoShare};
    case ENXIO:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case EINPROGRESS:
      return {n, kNoServer};
    default:
      break;
  }
  // Refusals that name no kernel error: this user may not mount, or the server's name
  // or address leads nowhere.
  if (Says(output, "permission denied: no match") || Says(output, "not installed setuid") ||
      Says(output, "must be superuser") || Says(output, "only root can"))
    return {EPERM, kNotAllowed};
  if (Says(output, "could not resolve address") || Says(output, "Unable to find suitable address") ||
      Says(output, "could not find target server"))
    return {EHOSTUNREACH, kNoServer};
  const std::string line = FirstLine(output);
  if (n > 0)
    return {n, "Einhängen fehlgeschlagen: " + SystemErrorCause(n) + (line.empty() ? "" : " (mount.cifs: " + line + ")")};
  return {EIO, "mount.cifs endete mit " + ExitText(exit) + (line.empty() ? "" : " (" + line + ")")};
}

}  // namespace kv
