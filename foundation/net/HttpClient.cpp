/*
 * Forwards each request to the net module and keeps the work that needs no transfer here: sorting
 * status codes and cleaning URLs, file names and header values. The three request methods and the
 * version query first ask LoadNetParts for the module; when that fails, a request returns the load
 * status and no transfer starts. The client's only state is its options, which go along with each
 * request. The free functions work on their arguments alone, so they can be used without a client
 * or a loaded module.
 */
#include "foundation/net/HttpClient.h"

#include <curl/curl.h>  // the transfer codes only; the transfers are the net module's

#include <cerrno>

#include "foundation/NetParts.h"

namespace kv::net {
namespace {

// Returns -1 for a character that is no hex digit, so the caller can tell it from the digit 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass: "%41" gives "A", while "%2541" gives "%41", which is not decoded
// again. A "%" without two hex digits after it stays as it is.
std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The second digit must still lie inside the text, so "a%2" is copied unchanged instead of
    // being read past its end.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's own step then passes the "%".
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {}

Result<HttpResponse> HttpClient::Head(const std::string& url) const {
  Result<NetParts*> parts = LoadNetParts();
  if (!parts) return parts.status();
  return (*parts)->Head(options_, url);
}

Result<HttpResponse> HttpClient::Get(const std::string& url) const {
  Result<NetParts*> parts = LoadNetParts();
  if (!parts) return parts.status();
  return (*parts)->Get(options_, url);
}

Result<HttpResponse> HttpClient::Download(const std::string& url, const std::string& targetPath) const {
  Result<NetParts*> parts = LoadNetParts();
  if (!parts) return parts.status();
  return (*parts)->Download(options_, url, targetPath);
}

std::string HttpClientVersion() {
  Result<NetParts*> parts = LoadNetParts();
  return parts ? (*parts)->HttpLibraryVersion() : std::string();
}

// Starts at 300, so a redirect status that comes back as the result also counts. The range stays
// below kTransportErrorBase, which keeps the two tests from overlapping.
bool IsHttpStatusError(const Status& s) { return s.code >= 300 && s.code < 1000; }
// The base itself is excluded because libcurl's code 0 means success: 10028 is the failure with
// code 28, 10000 is none.
bool IsTransportError(const Status& s) { return s.code > kTransportErrorBase && s.code < kTransportErrorBase + 1000; }

// Anything without a name of its own, an HTTP status included, ends as Other. Callers that want
// the HTTP status must test IsHttpStatusError themselves.
TransferFailure ClassifyFailure(const Status& s) {
  if (s.ok()) return TransferFailure::None;
  // A full disk is an errno, not a transfer code, so it has to be caught before the transport test
  // would turn it into Other.
  if (s.code == ENOSPC) return TransferFailure::TooLarge;
  if (!IsTransportError(s)) return TransferFailure::Other;
  switch (static_cast<CURLcode>(s.code - kTransportErrorBase)) {
    case CURLE_OPERATION_TIMEDOUT: return TransferFailure::Timeout;
    case CURLE_TOO_MANY_REDIRECTS: return TransferFailure::TooManyRedirects;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return TransferFailure::TlsOrCertificate;
    case CURLE_COULDNT_CONNECT: return TransferFailure::Refused;
    case CURLE_FILESIZE_EXCEEDED: return TransferFailure::TooLarge;
    case CURLE_PARTIAL_FILE: return TransferFailure::Truncated;
    case CURLE_UNSUPPORTED_PROTOCOL: return TransferFailure::Protocol;
    case CURLE_ABORTED_BY_CALLBACK: return TransferFailure::Halted;
    default: return TransferFailure::Other;
  }
}

// Works byte by byte, so "ü" in UTF-8 (C3 BC) becomes "%C3%BC". A "%" is copied as it is, which
// keeps an encoded address from being encoded twice.
std::string EncodeUrl(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char ch : url) {
    // Unsigned, so bytes from 0x80 up compare as large values and index the digit table correctly.
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0F]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string SafeFileNameFromUrl(const std::string& url) {
  std::string_view v(url);
  if (const auto cut = v.find_first_of("?#"); cut != std::string_view::npos) v = v.substr(0, cut);
  if (const auto scheme = v.find("://"); scheme != std::string_view::npos) {
    v = v.substr(scheme + 3);
    const auto slash = v.find('/');
    // An address with a host but no path gives "", so the host is never used as the file name.
    v = slash == std::string_view::npos ? std::string_view{} : v.substr(slash);
  }
  if (const auto slash = v.find_last_of('/'); slash != std::string_view::npos) v = v.substr(slash + 1);
  std::string name = PercentDecode(v);
  // A decoded "%2F" or "\" may hide a folder part again.
  if (const auto cut = name.find_last_of("/\\"); cut != std::string::npos) name = name.substr(cut + 1);
  std::string clean;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' ||
        ch == '|')
      clean.push_back('_');
    else
      clean.push_back(ch);
  }
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.')) clean.pop_back();
  // Leading dots and spaces go as well, so ".." ends up empty and ".profile" becomes "profile".
  size_t lead = 0;
  while (lead < clean.size() && (clean[lead] == ' ' || clean[lead] == '.')) ++lead;
  clean.erase(0, lead);
  // The limit counts bytes, not characters.
  if (clean.size() > 255) clean.resize(255);
  return clean;
}

std::string MaskUrlCredentials(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto authorityStart = scheme + 3;
  const auto authorityEnd = url.find_first_of("/?#", authorityStart);
  // Searches backwards from the end of the host part, so an "@" in the path does not count and a
  // password that itself holds an "@" is masked whole.
  const auto at = url.rfind('@', authorityEnd == std::string::npos ? url.size() : authorityEnd);
  if (at == std::string::npos || at < authorityStart) return url;
  const auto colon = url.find(':', authorityStart);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

std::string MaskedProxyText(const HttpProxy& proxy) {
  if (proxy.host.empty()) return {};
  std::string out;
  if (!proxy.user.empty()) out = proxy.user + ":***@";
  return out + proxy.host + ":" + std::to_string(proxy.port);
}

std::string CharsetOfContentType(const std::string& contentType) {
  std::string lower;
  // Lowers ASCII letters only, independent of the locale.
  for (const char c : contentType) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string value = lower.substr(at + 8);
  // Cuts off following parameters before the quotes are removed: 'text/html; charset="UTF-8"; x=1'
  // gives "utf-8".
  if (const auto end = value.find_first_of("; \t"); end != std::string::npos) value.resize(end);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace kv::net
