#pragma once
// The program's one HTTP client: HEAD and GET into memory, and downloads into a file that
// appears only when it is complete. Certificates and host names are always verified and
// TLS is 1.2 or newer; there is no switch to turn that off. Cookies live for the
// redirects of one request and are never stored.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/Status.h"

namespace kv::net {

// Which schemes a request (and each redirect) may use.
enum class Transport { HttpOrHttps, HttpsOnly };
// Compressed: every encoding libcurl can decode is offered and the body arrives
// decoded. Identity: "Accept-Encoding: identity", the body as the server stores it.
enum class Encoding { Compressed, Identity };

struct HttpProxy {
  std::string host;  // "proxy.example" or "10.0.0.1"; empty = no proxy
  int port = 8080;
  std::string user;      // empty = no proxy login
  std::string password;  // never logged; see MaskedProxyText
};

struct HttpOptions {
  std::string userAgent;             // empty = no User-Agent header
  long connectTimeoutMs = 30000;     // 0 = libcurl's default
  long readTimeoutMs = 60000;        // longest pause without a received byte; 0 = none
  long totalTimeoutMs = 0;           // whole transfer; 0 = none
  int maxRedirects = 5;              // 0 = redirects are not followed
  Transport transport = Transport::HttpOrHttps;
  HttpProxy proxy;
  std::string caFile;                // extra CA bundle (PEM); empty = the system's store
  std::int64_t maxBodyBytes = 0;     // 0 = no limit
  std::optional<std::time_t> ifModifiedSince;  // sends If-Modified-Since
  std::vector<std::string> headers;  // further request headers, "Name: value"
  Encoding encoding = Encoding::Compressed;
  // Called while data arrives; returning false cancels the transfer.
  std::function<bool(std::int64_t received, std::int64_t total)> progress;
  // While a transfer runs it waits in slices of at most 50 ms: pump lets the window's
  // events run between them (a halt from another copy arrives with them), and halted is
  // asked after each slice and whenever data arrive; true ends the transfer at once
  // (TransferFailure::Halted; a download leaves no temporary file). A termination
  // signal wakes the wait at once to ask it. Without either the transfer blocks.
  std::function<void()> pump;
  std::function<bool()> halted;
  // Called for every redirect that is followed: its number (from 1) and the new address.
  std::function<void(int number, const std::string& url)> onRedirect;
};

struct HttpResponse {
  long status = 0;                          // final HTTP status (after redirects)
  std::string effectiveUrl;                 // the URL that answered
  std::optional<std::time_t> lastModified;  // absent when missing or unreadable
  std::optional<std::time_t> serverDate;    // the "Date" header; absent when missing or unreadable
  std::string contentType;                  // as sent, e.g. "text/html; charset=utf-8"
  std::int64_t contentLength = -1;          // -1 = not announced
  std::string body;                         // Get only; empty for Head and Download
  int redirects = 0;
  // The server's copy is not newer than ifModifiedSince (304 or an older Last-Modified);
  // nothing was transferred and, for Download, the old file is untouched.
  bool notModified = false;
};

// Status codes of failures: an HTTP status of 400 and above is returned as itself; a
// transfer failure as kTransportErrorBase + the libcurl code; file failures as the errno.
inline constexpr int kTransportErrorBase = 10000;
bool IsHttpStatusError(const Status& s);
bool IsTransportError(const Status& s);
// Named transfer failures callers react to.
// Halted: ended by the caller (the halt test or the progress callback).
enum class TransferFailure { None, Other, Timeout, TooManyRedirects, TlsOrCertificate, Refused, TooLarge, Truncated, Protocol, Halted };
TransferFailure ClassifyFailure(const Status& s);

class HttpClient {
 public:
  explicit HttpClient(HttpOptions options);

  Result<HttpResponse> Head(const std::string& url) const;
  Result<HttpResponse> Get(const std::string& url) const;
  // Downloads url to targetPath: a temporary file in the target's folder, flushed and
  // renamed over the target only when the body is complete and the status is 2xx; its
  // modification time is the server's Last-Modified. On any failure, and when the
  // server's copy is not newer, the old file stays as it was. A body announced larger
  // than the folder's free space is refused before anything is written. Temporary files
  // of the target that an ended process of this computer left are removed first.
  Result<HttpResponse> Download(const std::string& url, const std::string& targetPath) const;

  const HttpOptions& options() const { return options_; }

 private:
  HttpOptions options_;
};

// The URL with spaces, control characters and bytes above 0x7E percent-encoded (an
// umlaut becomes its UTF-8 bytes); what is already encoded stays.
std::string EncodeUrl(const std::string& url);
// A file name for the last path segment of url, decoded and reduced to a safe base
// name: no "/" or "\\", no "..", no control characters; "" when nothing is left.
std::string SafeFileNameFromUrl(const std::string& url);
// The URL with a password in its user part replaced by "***".
std::string MaskUrlCredentials(const std::string& url);
// "host:port" or "user:***@host:port" for log lines; "" without a proxy.
std::string MaskedProxyText(const HttpProxy& proxy);
// The version of the HTTP library, "7.88.1".
std::string HttpClientVersion();
// The charset named in a Content-Type value, lower case; "" when none is named.
std::string CharsetOfContentType(const std::string& contentType);

}  // namespace kv::net
