#pragma once
// The proxy field of the HTML part: "host:port", for the query optionally followed by
// "(user:password)".
#include <string>

#include "foundation/net/HttpClient.h"

namespace kv {

struct HtmlProxySetting {
  std::string hostPart;  // the text before the first "(", as the log shows it
  net::HttpProxy proxy;  // host empty: no proxy; port 0: the client's default
};

// The query's reading: host and port from the part before "(", the login between "("
// and ")" (user before its first ":", the password after it), used only with a user.
HtmlProxySetting ParseQueryProxy(const std::string& text);
// The download's reading: host before the first ":" of the whole text, the port after
// it; never a login.
HtmlProxySetting ParseDownloadProxy(const std::string& text);

}  // namespace kv
