/*
 * Turns the text of a proxy field into host, port and login, in two readings that differ. Both cut
 * the text at the first "(" and share one splitter for host and port. The query's reading goes on
 * to the login, while the download's needs a ":" and drops the login. Neither reports an error: a
 * blank host clears the whole proxy.
 */
#include "tasks/web/HtmlProxy.h"

#include <cstdlib>

#include "platform/Text.h"

namespace kv {
namespace {

// Host before the first ":", the port the integer after it when greater than 0.
void SplitHostPort(const std::string& text, net::HttpProxy& out) {
  const auto colon = text.find(':');
  out.host = Trim(text.substr(0, colon));
  out.port = 0;
  if (colon != std::string::npos) {
    const int port = std::atoi(text.c_str() + colon + 1);
    if (port > 0) out.port = port;
  }
  // A missing, non-numeric, zero or negative port ends here alike: "proxy" and "proxy:abc" both
  // get 8080.
  if (out.port == 0) out.port = 8080;
}

}  // namespace

HtmlProxySetting ParseQueryProxy(const std::string& text) {
  HtmlProxySetting s;
  const auto open = text.find('(');
  s.hostPart = text.substr(0, open);
  SplitHostPort(s.hostPart, s.proxy);
  if (open != std::string::npos) {
    const auto close = text.find(')', open + 1);
    // A missing ")" is tolerated: "proxy:3128(bob:pw" still yields bob and pw.
    const std::string login = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    const auto colon = login.find(':');
    const std::string user = login.substr(0, colon);
    const std::string password = colon == std::string::npos ? login : login.substr(colon + 1);
    if (!user.empty()) {
      s.proxy.user = user;
      s.proxy.password = password;
    }
  }
  // Port and login mean nothing without a host, so ":3128(bob:pw)" resets them too; hostPart keeps
  // ":3128".
  if (s.proxy.host.empty()) s.proxy = {};
  return s;
}

HtmlProxySetting ParseDownloadProxy(const std::string& text) {
  HtmlProxySetting s;
  const auto open = text.find('(');
  s.hostPart = text.substr(0, open);
  if (text.find(':') == std::string::npos) return s;  // without a ":" there is no proxy
  SplitHostPort(text.substr(0, open), s.proxy);
  if (s.proxy.host.empty()) s.proxy = {};
  return s;
}

}  // namespace kv
