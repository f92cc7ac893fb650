/*
 * Saves an address into a file by turning the module's download limits into HTTP options, running
 * one HttpClient download and putting any failure into a German message. The limits are shared by
 * the whole program and are read when a download starts, so SetDownloadLimits has to come first.
 * The status code of a failure is passed on unchanged, so callers can still classify it.
 */
#include "foundation/net/UrlDownload.h"

#include <cerrno>

#include "foundation/net/HttpClient.h"
#include "platform/EventPump.h"
#include "platform/Text.h"

namespace kv {

namespace {

DownloadLimits gLimits;

// The HTTP status is tested first, because ClassifyFailure would report a 404 merely as Other and
// its number would be lost.
std::string Reason(const Status& s) {
  if (net::IsHttpStatusError(s)) return "HTTP-Status " + std::to_string(s.code);
  switch (net::ClassifyFailure(s)) {
    case net::TransferFailure::Timeout: return "Zeitüberschreitung";
    case net::TransferFailure::TooManyRedirects: return "zu viele Weiterleitungen";
    case net::TransferFailure::TlsOrCertificate: return "Zertifikat oder TLS-Verbindung nicht gültig";
    case net::TransferFailure::Refused: return "Verbindung abgelehnt";
    case net::TransferFailure::TooLarge: return "Größenlimit überschritten";
    case net::TransferFailure::Truncated: return "Übertragung unvollständig";
    case net::TransferFailure::Protocol: return "Protokollfehler";
    case net::TransferFailure::Halted: return "angehalten";
    case net::TransferFailure::None:
    case net::TransferFailure::Other: break;
  }
  return "Fehler";
}

}  // namespace

void SetDownloadLimits(const DownloadLimits& limits) { gLimits = limits; }
// Returns a reference to the shared limits, so a caller that wants to restore them later must take
// a copy.
const DownloadLimits& CurrentDownloadLimits() { return gLimits; }

Status DownloadUrlToFile(const std::string& url, const std::string& fileName, const std::string& caFile,
                         const std::function<bool()>& halted) {
  // Trimmed before encoding; otherwise a trailing space would be sent as "%20".
  const std::string address = Trim(url);
  // The messages name this masked form, while the request itself uses the real address.
  const std::string shown = net::MaskUrlCredentials(address);
  if (Trim(fileName).empty()) return Status::Error(EINVAL, "Download " + shown + " : keine Zieldatei angegeben");
  net::HttpOptions o;
  o.connectTimeoutMs = gLimits.connectTimeoutMs;
  o.readTimeoutMs = gLimits.readTimeoutMs;
  o.totalTimeoutMs = gLimits.totalTimeoutMs;
  o.maxBodyBytes = gLimits.maxBytes;
  o.maxRedirects = gLimits.maxRedirects;
  o.caFile = caFile.empty() ? gLimits.caFile : caFile;
  // Events are pumped only when the caller can halt the transfer; without a halt test it blocks.
  if (halted) {
    o.halted = halted;
    o.pump = [] { ProcessMessages(); };
  }
  Result<net::HttpResponse> r = net::HttpClient(o).Download(net::EncodeUrl(address), Trim(fileName));
  if (!r.ok())
    return Status::Error(r.status().code,
                         "Download " + shown + " fehlgeschlagen: " + Reason(r.status()) + " (" + r.status().text + ")");
  return Status::Ok();
}

}  // namespace kv
