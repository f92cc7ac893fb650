/*
 * Finds a page's charset in the Content-Type, then in a meta tag, and converts the body to UTF-8
 * accordingly. The bytes have the last word unless a Western single-byte charset is named.
 */
#include <algorithm>
#include <cctype>

#include "foundation/net/HttpClient.h"
#include "platform/Text.h"
#include "tasks/web/HtmlBrowser.h"

namespace kv {
namespace {

// The charset a <meta charset="..."> or <meta http-equiv content="...; charset=...">
// near the start of the page names, lower case.
std::string MetaCharset(const std::string& body) {
  std::string head = body.substr(0, 4096);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A meta tag without a charset, or with an empty one, does not end the search.
  for (auto meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
    const auto end = head.find('>', meta);
    const std::string tag = head.substr(meta, end == std::string::npos ? std::string::npos : end - meta);
    const auto at = tag.find("charset=");
    if (at == std::string::npos) continue;
    std::string value;
    for (char c : tag.substr(at + 8)) {
      if (c == '"' || c == '\'') {
        // An opening quote is skipped and a closing one ends the value: both charset="utf-8" and
        // content="text/html; charset=utf-8" give utf-8.
        if (value.empty()) continue;
        break;
      }
      if (c == ';' || c == ' ' || c == '/' || c == '>') break;
      value.push_back(c);
    }
    if (!value.empty()) return value;
  }
  return {};
}

bool IsWesternSingleByte(const std::string& cs) {
  return cs == "windows-1252" || cs == "cp1252" || cs == "iso-8859-1" || cs == "iso-8859-15" || cs == "latin1" ||
         cs == "latin-1" || cs == "us-ascii" || cs == "ascii";
}

}  // namespace

std::string DecodePage(const std::string& body, const std::string& contentType) {
  std::string cs = net::CharsetOfContentType(contentType);
  if (cs.empty()) cs = MetaCharset(body);
  if (cs == "utf-8" || cs == "utf8") return IsValidUtf8(body) ? body : Win1252ToUtf8(body);
  if (IsWesternSingleByte(cs)) return Win1252ToUtf8(body);
  // A charset not handled above ends here too and is judged by the bytes, as if none were named.
  return IsValidUtf8(body) ? body : Win1252ToUtf8(body);
}

}  // namespace kv
