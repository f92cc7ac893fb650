/*
 * Runs HTTP and HTTPS requests through libcurl: a header-only query, a fetch into memory and a
 * download that replaces a file only once it is complete. Each public call fills a Transfer on its
 * own stack, and Request builds the handle and headers, lets Configure set the options and hands
 * over to Perform. While RunTransfer drives the connection, the callbacks write the body, read
 * headers and watch for timeouts or a halt, all through that one Transfer. A callback that stops
 * the transfer leaves its reason there, and Perform reads it before looking at libcurl's own code.
 * Nothing but the one-time library setup is shared between requests.
 */
#include "foundation/net/CurlHttp.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/FileIo.h"
#include "platform/LeftoverTemps.h"
#include "platform/Termination.h"
#include "platform/UniqueFd.h"

namespace kv::net {
namespace {

using Clock = std::chrono::steady_clock;

// Every request passes here first; call_once makes concurrent first requests wait until the one
// setup has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// What the callbacks share with the request while it runs.
struct Transfer {
  const HttpOptions* options = nullptr;
  CURL* curl = nullptr;
  std::string* body = nullptr;  // Get
  // Stays -1 for Head and Get, which also switches off the free-space test in CheckAnnouncedSize.
  int fd = -1;                  // Download
  std::string targetDir;        // Download: for the free-space test
  // Counts the bytes handed to OnWrite, whether they went to memory or to the file.
  std::int64_t received = 0;
  bool checkedSize = false;
  Status failure;               // set by a callback that stopped the transfer
  // The read timeout is measured from here. It starts when the Transfer is built, so time spent
  // connecting without a byte moving counts too.
  Clock::time_point lastActivity = Clock::now();
  // Sum of downloaded and uploaded bytes at the last progress call; a different sum means the
  // connection is alive.
  curl_off_t lastSeen = 0;
  bool readTimedOut = false;
  bool halted = false;  // the caller's halt test ended the transfer
  // Headers of the answer being read.
  long answerStatus = 0;
  std::string location;
  // The Date header of the latest answer; a new status line clears it, so a redirect's date never
  // ends up in the final response.
  std::optional<std::time_t> date;
  // Base for the next relative Location; it moves along with each redirect that OnHeader counts.
  std::string currentUrl;
  int redirectsSeen = 0;
};

// Perform puts URLs into its error texts only through this, so that a user name and password in
// the address are masked.
std::string ForMessage(const std::string& url) { return MaskUrlCredentials(url); }

// The caller's halt test, remembered once it answered true.
bool Halted(Transfer& t) {
  // Once true, the test is not asked again. Perform relies on the remembered flag to tell a halt
  // from other aborts, even if the caller's test would answer false by then.
  if (!t.halted && t.options->halted && t.options->halted()) t.halted = true;
  return t.halted;
}

// Rejects a body by its announced length before any of it is stored. An answer without a length
// passes, and the running count in OnWrite has to enforce the limit instead.
Status CheckAnnouncedSize(Transfer& t) {
  t.checkedSize = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0) return Status::Ok();
  const std::int64_t limit = t.options->maxBodyBytes;
  if (limit > 0 && length > limit)
    return Status::Error(kTransportErrorBase + CURLE_FILESIZE_EXCEEDED,
                         "Die Datei ist größer als erlaubt (" + std::to_string(length) + " Bytes)");
  if (t.fd >= 0) {
    struct statvfs vfs {};
    // A failing statvfs is no error: this test only fails early, and a full disk would still
    // surface as a write error in OnWrite.
    if (::statvfs(t.targetDir.c_str(), &vfs) == 0) {
      // Blocks available to unprivileged users times the fragment size: 1000 blocks of 4096 bytes
      // give 4,096,000 free bytes. Both factors are widened first so that the product is computed
      // in 64 bits.
      const auto freeBytes = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
      if (length > freeBytes)
        return Status::Error(ENOSPC, "Nicht genügend freier Speicher für " + std::to_string(length) +
                                         " Bytes : " + t.targetDir);
    }
  }
  return Status::Ok();
}

// Takes one piece of the body. Returning CURL_WRITEFUNC_ERROR makes libcurl end the transfer with
// a general write error, so the real reason must be put in t.failure first.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The length is known only after the headers, so the first piece of the body is the earliest
  // point for this test.
  if (!t.checkedSize) {
    t.failure = CheckAnnouncedSize(t);
    if (!t.failure.ok()) return CURL_WRITEFUNC_ERROR;
  }
  const std::int64_t limit = t.options->maxBodyBytes;
  // Checked before storing, so the limit is never exceeded: with a limit of 1000, 900 bytes
  // received and a piece of 200, the transfer stops at 900. This also covers answers without a
  // length and bodies that grow when decoded.
  if (limit > 0 && t.received + static_cast<std::int64_t>(n) > limit) {
    t.failure = Status::Error(kTransportErrorBase + CURLE_FILESIZE_EXCEEDED,
                              "Die Datei ist größer als erlaubt (mehr als " + std::to_string(limit) + " Bytes)");
    return CURL_WRITEFUNC_ERROR;
  }
  if (t.body) {
    t.body->append(data, n);
  } else if (t.fd >= 0) {
    size_t done = 0;
    // write may take only part of the piece, so the loop goes on from where it stopped; an
    // interruption by a signal is simply retried.
    while (done < n) {
      const ssize_t w = ::write(t.fd, data + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        t.failure = Status::FromErrno(errno, t.targetDir);
        return CURL_WRITEFUNC_ERROR;
      }
      done += static_cast<size_t>(w);
    }
  }
  t.received += static_cast<std::int64_t>(n);
  return n;
}

// The start offset must not lie beyond the line's end, or substr throws. HeaderIs guarantees this
// for its callers by having found the colon just before that offset.
std::string TrimmedValue(std::string_view line, size_t from) {
  std::string_view v = line.substr(from);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t'))
    v.remove_suffix(1);
  return std::string(v);
}

// The name must be given in lower case, since only the line's letters are folded. The colon must
// follow directly: "Location: /x" matches "location" because its character 8 is the colon.
bool HeaderIs(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != name[i]) return false;
  }
  return true;
}

// A Location relative to the address that answered, made absolute.
std::string ResolveLocation(const std::string& base, const std::string& location) {
  CURLU* u = curl_url();
  if (!u) return location;
  std::string out = location;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_URLENCODE) == CURLUE_OK) {
    char* full = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) {
      out = full;
      curl_free(full);
    }
  }
  curl_url_cleanup(u);
  return out;
}

// Called once per header line, for every answer of the request, including redirects and proxy
// replies. A status line starts a new answer and the blank line ends it.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    const auto blank = line.find(' ');
    // The three characters after the first blank are the code: "HTTP/1.1 302 Found" gives 302, and
    // "HTTP/2 200" works the same way. Without a blank the status is 0, which counts as no
    // redirect.
    t.answerStatus = blank == std::string_view::npos ? 0 : std::atol(std::string(line.substr(blank + 1, 3)).c_str());
    // Without this reset, a Location from an earlier answer could be taken for one of the answer
    // now starting.
    t.location.clear();
    t.date.reset();
  } else if (HeaderIs(line, "location")) {
    // 9 is the length of "location:" and, below, 5 that of "date:".
    t.location = TrimmedValue(line, 9);
  } else if (HeaderIs(line, "date")) {
    const std::string value = TrimmedValue(line, 5);
    // curl_getdate answers -1 for a date it cannot read; the date then stays unset.
    const std::time_t d = curl_getdate(value.c_str(), nullptr);
    if (d >= 0) t.date = d;
    else t.date.reset();
  } else if (line == "\r\n" || line == "\n") {
    // Only now are both status and Location known, in whatever order the headers came. A 304 is no
    // redirect, and with maxRedirects at 2 a third one is not reported, because redirectsSeen has
    // already reached 2.
    if (t.answerStatus >= 300 && t.answerStatus < 400 && t.answerStatus != 304 && !t.location.empty() &&
        t.options->maxRedirects > t.redirectsSeen) {
      t.currentUrl = ResolveLocation(t.currentUrl, t.location);
      ++t.redirectsSeen;
      if (t.options->onRedirect) t.options->onRedirect(t.redirectsSeen, t.currentUrl);
    }
  }
  return n;
}

// A nonzero return makes libcurl abort. The idle timeout, the caller's progress function and the
// halt test are asked in that order; only the first and last leave a mark in the Transfer for
// Perform.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto& t = *static_cast<Transfer*>(user);
  const auto now = Clock::now();
  // Any moved byte restarts the idle clock, so a slow transfer may run far longer than
  // readTimeoutMs as long as something arrives or leaves.
  if (dlnow + ulnow != t.lastSeen) {
    t.lastSeen = dlnow + ulnow;
    t.lastActivity = now;
  } else if (t.options->readTimeoutMs > 0 &&
             now - t.lastActivity > std::chrono::milliseconds(t.options->readTimeoutMs)) {
    t.readTimedOut = true;
    return 1;
  }
  if (t.options->progress && !t.options->progress(dlnow, dltotal)) return 1;
  return Halted(t) ? 1 : 0;
}

// The setting that names the failure; setting a known option never fails, so only the
// options that depend on the build of libcurl are checked.
Status Configure(CURL* c, const HttpOptions& o, const std::string& url, Transfer& t, curl_slist* headers,
                 char* errorBuffer) {
  // The same list is applied to redirects below; otherwise an HttpsOnly request could be led on to
  // plain http.
  const char* protocols = o.transport == Transport::HttpsOnly ? "https" : "http,https";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols) != CURLE_OK ||
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols) != CURLE_OK)
    return Status::Error(kTransportErrorBase + CURLE_UNSUPPORTED_PROTOCOL, "libcurl kennt HTTP/HTTPS nicht");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, o.maxRedirects > 0 ? 1L : 0L);
  // Without following, the limit stays libcurl's: a limit of 0 would also stop the
  // second request of a proxy login.
  if (o.maxRedirects > 0) curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(o.maxRedirects));
  // Certificates and host names are always checked; TLS below 1.2 is refused.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate matches the host name.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  if (!o.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile.c_str());
  if (o.connectTimeoutMs > 0) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
  if (o.totalTimeoutMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
  if (!o.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, o.userAgent.c_str());
  // "" offers every encoding this libcurl can decode (gzip, deflate, br when built in).
  if (o.encoding == Encoding::Compressed) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  // Asks libcurl to read Last-Modified; without it Perform would get no file time and a download
  // could not take over the server's date.
  curl_easy_setopt(c, CURLOPT_FILETIME, 1L);
  // Cookies a server sets live for the redirects of this one request, in memory only.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  // Stops early when the size is announced; OnWrite keeps the same limit for the rest.
  if (o.maxBodyBytes > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
  // Only the proxy of the options is used, never one from the environment.
  if (o.proxy.host.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  } else {
    curl_easy_setopt(c, CURLOPT_PROXY, o.proxy.host.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(o.proxy.port));
    curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (!o.proxy.user.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, o.proxy.user.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, o.proxy.password.c_str());
      // Lets libcurl choose a login method from those the proxy offers, which can cost an extra
      // request.
      curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
  }
  if (o.ifModifiedSince) {
    // Sends If-Modified-Since. When a server ignores it and answers 200 with an older
    // Last-Modified, libcurl itself drops the body and reports the condition as unmet, which
    // Perform treats like a 304.
    curl_easy_setopt(c, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
    curl_easy_setopt(c, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*o.ifModifiedSince));
  }
  // libcurl keeps only the pointer, so the list must live until the transfer is over; Request owns
  // it for that long.
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  // Progress calls are off by default, and without them neither the read timeout nor the halt test
  // in OnProgress would run.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  return Status::Ok();
}

// Fixed German texts for the common failures; others show the handle's detailed message, or
// libcurl's general text for the code when the buffer is empty.
std::string TransportText(CURLcode code, const char* errorBuffer) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "Zeitüberschreitung";
    case CURLE_TOO_MANY_REDIRECTS: return "Zu viele Weiterleitungen";
    case CURLE_COULDNT_CONNECT: return "Verbindung abgelehnt";
    case CURLE_COULDNT_RESOLVE_HOST: return "Servername unbekannt";
    case CURLE_COULDNT_RESOLVE_PROXY: return "Proxy-Name unbekannt";
    case CURLE_PEER_FAILED_VERIFICATION: return "Zertifikat des Servers ungültig";
    case CURLE_SSL_CONNECT_ERROR: return "TLS-Verbindung fehlgeschlagen";
    case CURLE_PARTIAL_FILE: return "Übertragung unvollständig";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Protokoll nicht erlaubt";
    case CURLE_FILESIZE_EXCEEDED: return "Die Datei ist größer als erlaubt";
    default: break;
  }
  const std::string detail = errorBuffer && *errorBuffer ? errorBuffer : curl_easy_strerror(code);
  return "Übertragungsfehler (" + detail + ")";
}

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// The transfer of a caller that pumps or may halt: in slices of at most kSliceMs, with the
// window's events and the halt test between them; the termination signal's descriptor
// wakes the wait at once. Without either, libcurl's own blocking transfer.
CURLcode RunTransfer(CURL* c, Transfer& t) {
  using std::chrono::milliseconds;
  constexpr int kSliceMs = 50;
  const HttpOptions& o = *t.options;
  if (!o.pump && !o.halted) return curl_easy_perform(c);
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  // A termination signal wakes the wait only where the halt test will then end it; a test
  // that does not (a halt in force before the transfer, which lets it run) is not woken
  // again and again by the descriptor, which stays readable.
  int wake = o.halted ? TerminationWakeFd() : -1;
  CURLcode result = CURLE_OK;
  // Due at once, so the first round already pumps.
  Clock::time_point nextPump = Clock::now();
  for (;;) {
    int running = 0;
    // Moves the data that is ready without blocking; the callbacks run inside this call.
    const CURLMcode mc = curl_multi_perform(multi.get(), &running);
    if (mc != CURLM_OK) {
      result = mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_RECV_ERROR;
      break;
    }
    // Tested before the pump and the halt, so a transfer that has just finished keeps its own
    // result even if a halt arrives now.
    if (running == 0) {
      int left = 0;
      // The outcome of the transfer comes only through this message; curl_multi_perform reports
      // just errors of the multi handle.
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) result = msg->data.result;
      break;
    }
    // The poll below returns early whenever data arrives, so the time test keeps a fast download
    // from pumping on every round.
    if (o.pump && Clock::now() >= nextPump) {
      o.pump();
      nextPump = Clock::now() + milliseconds(kSliceMs);
    }
    if (Halted(t)) {
      // libcurl does not know of this stop, so its code for an aborted transfer is set by hand and
      // Perform sees the same as after a stop in OnProgress.
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (wake >= 0 && TerminationRequested()) wake = -1;
    curl_waitfd extra{};
    extra.fd = wake;
    extra.events = CURL_WAIT_POLLIN;
    if (curl_multi_poll(multi.get(), wake >= 0 ? &extra : nullptr, wake >= 0 ? 1u : 0u, kSliceMs, nullptr) !=
        CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
  }
  (void)curl_multi_remove_handle(multi.get(), c);  // the handle is cleaned up by its owner either way
  return result;
}

// Runs the prepared request and fills the response; the failure names the URL.
Result<HttpResponse> Perform(CURL* c, Transfer& t, const std::string& url, char* errorBuffer) {
  const CURLcode rc = RunTransfer(c, t);
  if (rc != CURLE_OK) {
    // From the most exact reason to the least: a callback's failure, the halt, the read timeout,
    // then the progress function's refusal and libcurl's own code. Tested later, the first three
    // would be hidden behind a general write or abort error.
    if (!t.failure.ok()) {
      Status s = t.failure;
      s.text += " : " + ForMessage(url);
      return s;
    }
    if (t.halted)
      return Status::Error(kTransportErrorBase + CURLE_ABORTED_BY_CALLBACK,
                           "Übertragung angehalten : " + ForMessage(url));
    if (t.readTimedOut)
      return Status::Error(kTransportErrorBase + CURLE_OPERATION_TIMEDOUT,
                           "Zeitüberschreitung beim Lesen : " + ForMessage(url));
    // Neither halted nor timed out, so the caller's progress function returned false.
    if (rc == CURLE_ABORTED_BY_CALLBACK)
      return Status::Error(kTransportErrorBase + rc, "Übertragung abgebrochen : " + ForMessage(url));
    return Status::Error(kTransportErrorBase + rc, TransportText(rc, errorBuffer) + " : " + ForMessage(url));
  }
  HttpResponse r;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  char* effective = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) r.effectiveUrl = effective;
  char* type = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = type;
  curl_off_t length = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  r.contentLength = length;
  curl_off_t fileTime = -1;
  // libcurl gives -1 when the server sent no usable Last-Modified; the field then stays unset.
  if (curl_easy_getinfo(c, CURLINFO_FILETIME_T, &fileTime) == CURLE_OK && fileTime >= 0)
    r.lastModified = static_cast<std::time_t>(fileTime);
  long redirects = 0;
  curl_easy_getinfo(c, CURLINFO_REDIRECT_COUNT, &redirects);
  r.redirects = static_cast<int>(redirects);
  long unmet = 0;
  curl_easy_getinfo(c, CURLINFO_CONDITION_UNMET, &unmet);
  // Either the server said so or libcurl found the time condition unmet; in the second case the
  // status can still be 200.
  r.notModified = r.status == 304 || unmet != 0;
  r.serverDate = t.date;
  // HTTP failures carry the bare status, such as 404, while transport failures are offset by
  // kTransportErrorBase.
  if (r.status >= 400)
    return Status::Error(static_cast<int>(r.status),
                         "HTTP-Fehler " + std::to_string(r.status) + " : " + ForMessage(url));
  // Reached for instance by a 302 when maxRedirects is 0, or by one without a Location.
  if (r.status >= 300 && !r.notModified)
    return Status::Error(static_cast<int>(r.status), "Weiterleitung nicht gefolgt (HTTP " +
                                                         std::to_string(r.status) + ") : " + ForMessage(url));
  return r;
}

enum class Verb { Head, Get };

// Owns the handle, header list and error buffer for the whole transfer. The caller sets body or fd
// in the Transfer before; the fields that tie it to this request are filled here.
Result<HttpResponse> Request(const HttpOptions& o, const std::string& rawUrl, Verb verb, Transfer& t) {
  GlobalInit();
  const std::string url = EncodeUrl(rawUrl);
  CurlPtr curl(curl_easy_init());
  if (!curl) return Status::Error(kTransportErrorBase + CURLE_FAILED_INIT, "libcurl nicht verfügbar");
  SlistPtr headers;
  std::vector<std::string> all = o.headers;
  // Asks for the plain bytes, as an addition to the caller's own headers.
  if (o.encoding == Encoding::Identity) all.emplace_back("Accept-Encoding: identity");
  for (const auto& h : all) {
    curl_slist* next = curl_slist_append(headers.get(), h.c_str());
    // On failure the old list is untouched and still owned by headers, so it is freed on return.
    if (!next) return Status::Error(ENOMEM, "Kein Speicher für die Kopfzeilen");
    (void)headers.release();
    // The append returns the head of the same list, so ownership is released first; a reset alone
    // would free the nodes that next still points to.
    headers.reset(next);
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  t.options = &o;
  t.curl = curl.get();
  t.currentUrl = url;
  if (Status s = Configure(curl.get(), o, url, t, headers.get(), errorBuffer); !s.ok()) return s;
  if (verb == Verb::Head) curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
  return Perform(curl.get(), t, url, errorBuffer);
}

}  // namespace

Result<HttpResponse> CurlHead(const HttpOptions& options, const std::string& url) {
  Transfer t;
  return Request(options, url, Verb::Head, t);
}

Result<HttpResponse> CurlGet(const HttpOptions& options, const std::string& url) {
  std::string body;
  Transfer t;
  t.body = &body;
  Result<HttpResponse> r = Request(options, url, Verb::Get, t);
  // The body is handed over only on success, so a failed or unmodified answer never carries a
  // partial one.
  if (r.ok() && !r->notModified) r->body = std::move(body);
  return r;
}

// Loads into a temporary file, gives it mode and time, and renames it over the target last. On any
// failure before that, and when the server reports no change, an existing target stays as it was.
Result<HttpResponse> CurlDownload(const HttpOptions& options, const std::string& url, const std::string& targetPath) {
  struct stat old {};
  const bool hadOld = ::stat(targetPath.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode))
    return Status::Error(EISDIR, "Das Ziel ist keine Datei : " + targetPath);
  // A download of an ended process of this computer may have left its temporary file.
  RemoveLeftoverTempFiles(targetPath);
  std::string tmp;
  // The name goes into tmp, which the guard below refers to and removes on every early return.
  UniqueFd fd(CreateTempFileAt(AT_FDCWD, targetPath, tmp));
  if (!fd) return Status::FromErrno(errno, targetPath);
  // Until the rename the temporary file is the only thing written.
  struct TempGuard {
    const std::string& path;
    bool keep = false;
    ~TempGuard() {
      if (!keep) ::unlink(path.c_str());
    }
  } guard{tmp};

  Transfer t;
  t.fd = fd.Get();
  t.targetDir = ExtractFileDir(targetPath);
  // A bare file name has no folder part; the free-space test then looks at the current folder.
  if (t.targetDir.empty()) t.targetDir = ".";
  Result<HttpResponse> r = Request(options, url, Verb::Get, t);
  if (!r.ok() || r->notModified) return r;
  if (r->status < 200 || r->status >= 300)
    return Status::Error(static_cast<int>(r->status), "HTTP-Status " + std::to_string(r->status) + " : " +
                                                          MaskUrlCredentials(url));
  if (r->contentLength >= 0 && t.received != r->contentLength)
    return Status::Error(kTransportErrorBase + CURLE_PARTIAL_FILE,
                         "Übertragung unvollständig : " + MaskUrlCredentials(url));
  // A replaced file keeps its permissions. A new one gets the usual default: with a umask of 022,
  // 0666 becomes 0644.
  const mode_t mode = hadOld ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  // Set on the open descriptor before the rename, so the target never appears under its name with
  // other permissions.
  if (::fchmod(fd.Get(), mode) != 0) return Status::FromErrno(errno, targetPath);
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // an incomplete file.
  if (::fsync(fd.Get()) != 0) return Status::FromErrno(errno, targetPath);
  if (r->lastModified) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // The access time becomes now, and tv_sec is ignored for it; only the modification time comes
    // from the server. This runs after the last write, which would change that time again.
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = *r->lastModified;
    times[1].tv_nsec = 0;
    if (::futimens(fd.Get(), times) != 0) return Status::FromErrno(errno, targetPath);
  }
  // Closed by hand because some file systems report a write error only here, and the old target
  // must then survive.
  if (fd.Close() != 0) return Status::FromErrno(errno, targetPath);
  if (::rename(tmp.c_str(), targetPath.c_str()) != 0) return Status::FromErrno(errno, targetPath);
  // The temporary name no longer exists, so the guard must not unlink it: another process could
  // have taken the name by now.
  guard.keep = true;
  (void)SyncParentFolder(targetPath);  // the file is complete either way; a lost entry is the folder's fault
  return r;
}

std::string CurlVersion() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  return v && v->version ? v->version : "";
}

}  // namespace kv::net
