#pragma once
// DownloadUrlToFile: an address saved into a file through the program's HTTP client.
// Certificates and host names are verified, TLS 1.2 or newer; the transfer has time
// and size limits, and the file is replaced only when the download is complete, so a
// failed download keeps the old file.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Status.h"

namespace kv {

struct DownloadLimits {
  long connectTimeoutMs = 30000;
  long readTimeoutMs = 60000;               // longest pause without data
  long totalTimeoutMs = 30 * 60 * 1000;     // the whole transfer
  std::int64_t maxBytes = 4LL << 30;        // 4 GiB
  int maxRedirects = 5;
  std::string caFile;                       // extra CA bundle (tests); empty: the system's
};

// The limits of the following downloads (tests set small ones).
void SetDownloadLimits(const DownloadLimits& limits);
const DownloadLimits& CurrentDownloadLimits();

// Ok when the file holds the download; else the German reason (the address shown
// without a password). caFile: a further CA bundle
// the server's certificate may chain to (the program CFG's "CaFile"); empty: the one of
// the limits. halted: asked while the download runs, with the window's events let
// through about every 50 ms; true ends it at once, the old file untouched (the reason then
// says "angehalten").
[[nodiscard]] Status DownloadUrlToFile(const std::string& url, const std::string& fileName,
                                       const std::string& caFile = {}, const std::function<bool()>& halted = {});

}  // namespace kv
