/*
 * Answers with the computer's name, an IPv4 address and the process id, with fixed fallbacks for
 * the name and the address.
 */
#include "platform/ProcessIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>

namespace kv {

std::string ComputerName() {
  if (const char* c = std::getenv("COMPUTERNAME"); c && *c) return c;
  // gethostname is not given the last byte, so that zero ends even a name cut to fit.
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
  return "localhost";
}

std::uint32_t LocalIPv4() {
  std::uint32_t found = 0x7F000001u;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    const std::uint32_t a = ntohl(sin->sin_addr.s_addr);
    if ((a >> 24) == 127) continue;
    found = a;
    break;
  }
  ::freeifaddrs(list);
  return found;
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

}  // namespace kv
