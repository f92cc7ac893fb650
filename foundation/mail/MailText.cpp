/*
 * Holds the text rules for headers, content ids, file types, addresses and host names, as
 * functions without shared state. An address text passes through three of them in turn:
 * SplitAddressText cuts it into items, BareAddress takes the address out of an item, and
 * PlausibleAddress decides whether it can be used.
 */
#include "foundation/mail/MailText.h"

#include <algorithm>
#include <cctype>

#include "platform/Text.h"

namespace kv {

std::string HeaderSafe(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // Without the unsigned type, UTF-8 bytes from 0x80 up could compare as negative and be turned
    // into blanks; this way umlauts pass unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') continue;
    out += (u < 0x20 || u == 0x7F) ? ' ' : c;
  }
  return out;
}

std::string ContentIdOf(std::string_view fileName, bool prefix) {
  const std::size_t slash = fileName.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  return prefix ? "cid:" + name : name;
}

std::string MimeTypeOfFile(std::string_view fileName) {
  static const struct {
    const char* ext;
    const char* type;
  } kTypes[] = {
      {"png", "image/png"},        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"bmp", "image/bmp"},        {"svg", "image/svg+xml"},
      {"webp", "image/webp"},      {"ico", "image/x-icon"},     {"tif", "image/tiff"},
      {"tiff", "image/tiff"},      {"pdf", "application/pdf"},  {"txt", "text/plain"},
      {"log", "text/plain"},       {"csv", "text/csv"},         {"htm", "text/html"},
      {"html", "text/html"},       {"xml", "application/xml"},  {"zip", "application/zip"},
      {"7z", "application/x-7z-compressed"},
      {"gz", "application/gzip"},  {"json", "application/json"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"sql", "text/plain"},       {"kvc", "text/plain"},       {"ini", "text/plain"},
  };
  // The folder is removed first, so that a dot in it is not taken for the start of an extension:
  // "/a.b/readme" has none.
  const std::string name = ContentIdOf(fileName, false);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return "application/octet-stream";
  std::string ext = name.substr(dot + 1);
  // The table is in lower case, so "Scan.PDF" must be lowered to match "pdf".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& t : kTypes)
    if (ext == t.ext) return t.type;
  return "application/octet-stream";
}

std::vector<std::string> SplitAddressText(std::string_view text) {
  std::vector<std::string> out;
  std::string item;
  bool quoted = false;
  int angle = 0;
  auto flush = [&] {
    std::string t = Trim(HeaderSafe(item));
    if (!t.empty()) out.push_back(t);
    item.clear();
  };
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') ++angle;
    if (!quoted && c == '>' && angle > 0) --angle;
    if (!quoted && angle == 0 && (c == ';' || c == ',' || c == '\r' || c == '\n')) {
      flush();
      continue;
    }
    item += c;
  }
  flush();
  return out;
}

std::string BareAddress(std::string_view item) {
  std::string_view s = item;
  // The last "<" is used because a display name may contain one itself. In "Name <a@b>" open is 5
  // and close 9, so three characters from position 6 are taken; without a ">" the rest of the text
  // counts.
  const std::size_t open = s.rfind('<');
  if (open != std::string_view::npos) {
    const std::size_t close = s.find('>', open);
    s = s.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  }
  std::string out = Trim(s);
  if (out.compare(0, 7, "mailto:") == 0) out = out.substr(7);
  return out.find('@') == std::string::npos ? std::string() : out;
}

bool PlausibleAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  // Both sides of the "@" must be non-empty, which also makes front() and back() on the domain
  // valid below.
  if (at == std::string_view::npos || at == 0 || at + 1 >= address.size()) return false;
  if (address.find('@', at + 1) != std::string_view::npos) return false;
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == '"' || c == '(' || c == ')' || c == ',' ||
        c == ';' || c == '\\' || c == '[' || c == ']')
      return false;
  }
  const std::string_view domain = address.substr(at + 1);
  return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string_view::npos;
}

bool IsLoopbackHost(std::string_view host) {
  std::string h(host);
  // IPv6 hosts may be written in brackets, so "[::1]" is compared as "::1".
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h == "localhost" || h == "::1") return true;
  if (h.compare(0, 4, "127.") != 0) return false;
  int dots = 0;
  for (char c : h) {
    if (c == '.')
      ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  }
  return dots == 3;
}

}  // namespace kv
