#include "foundation/NetHelpers.h"

#include "platform/ProcessIdentity.h"

namespace kv {

std::uint32_t MyIP4Int() { return LocalIPv4(); }

}  // namespace kv

#include <cerrno>

#include "foundation/LastError.h"

namespace kv {

bool DownloadUrlToFile(const std::string& url, const std::string& fileName) {
  (void)fileName;
  // The program's HTTP client is not part of this build yet.
  SetLastError(ENOSYS, "HTTP-Download ist nicht verfügbar : " + url);
  return false;
}

}  // namespace kv
