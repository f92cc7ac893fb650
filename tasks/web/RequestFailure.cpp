/*
 * Turns a failed request's status into one line of German text with a class number from #0 to #5.
 * HTTP status errors are tested first and carry their code directly. Transport errors are reduced
 * to the libcurl code and sorted by a switch. Whatever neither branch claims falls through to the
 * general #3 text, so a caller gets a text for every failure.
 */
#include "tasks/web/RequestFailure.h"

#include "foundation/net/HttpClient.h"

namespace kv {
namespace {

// libcurl's codes as the client passes them on (kTransportErrorBase + code).
enum CurlCode : int {
  // The values must equal libcurl's own numbers, since they are compared with the code left after
  // the base is subtracted.
  kUrlMalformat = 3,
  kCouldntResolveProxy = 5,
  kCouldntResolveHost = 6,
  kCouldntConnect = 7,
  kPartialFile = 18,
  kOperationTimedOut = 28,
  kGotNothing = 52,
  kSendError = 55,
  kRecvError = 56,
};

}  // namespace

std::string ReasonPhrase(int status) {
  switch (status) {
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // An unlisted status such as 418 gives an empty phrase, so the failure text then ends right
    // after "Status-Info: ".
    default: return {};
  }
}

std::string RequestFailureText(const Status& failure) {
  if (net::IsHttpStatusError(failure))
    return "Protokollfehler - Status-Code: #0 / " + std::to_string(failure.code) +
           " / Status-Info: " + ReasonPhrase(failure.code);
  if (net::IsTransportError(failure)) {
    // Undoes the client's offset: kTransportErrorBase + 28 becomes 28, the time-out, and prints as
    // "#2 / 28".
    const int code = failure.code - net::kTransportErrorBase;
    switch (code) {
      // A body cut short and a reply that never came share one fixed text; the client's own
      // message is not shown.
      case kPartialFile:
      case kGotNothing:
        return "Verbindung vom Server beendet - Status-Code: #1 / Status-Info: Connection closed";
      case kCouldntResolveProxy:
      case kCouldntResolveHost:
      case kCouldntConnect:
      case kOperationTimedOut:
      case kSendError:
      case kRecvError:
        return "v." + net::HttpClientVersion() + " Socketfehler - Status-Code: #2 / " + std::to_string(code) +
               " / Status-Info: " + failure.text;
      case kUrlMalformat:
        return "Fehler-Info: #5 / " + failure.text;
      // Leaves the switch for the #3 text below, so a libcurl code not listed here still reports
      // failure.text, though without its number.
      default:
        break;
    }
  }
  return "Ausnahmefehler - Status-Code: #3 / Status-Info: " + failure.text;
}

}  // namespace kv
