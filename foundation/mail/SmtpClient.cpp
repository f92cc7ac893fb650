#include "foundation/mail/SmtpClient.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "foundation/mail/MailText.h"

namespace kv {

namespace {

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int ReplyCode(const std::string& line) {
  if (line.size() < 3) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

struct Capture {
  int greeting = 0;
  int lastCode = 0;
  std::string lastReply;
  // The first refusal (4xx or 5xx): a refused command makes the library close the
  // connection at once, so the QUIT reply would otherwise hide it.
  int refusalCode = 0;
  std::string refusal;
  std::string partial;
};

// Only the server's lines are looked at; what the client sends (AUTH among it) is never
// kept or shown.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN) return 0;
  auto* c = static_cast<Capture*>(user);
  c->partial.append(data, size);
  std::size_t nl;
  while ((nl = c->partial.find('\n')) != std::string::npos) {
    std::string line = c->partial.substr(0, nl);
    c->partial.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int code = ReplyCode(line);
    if (code == 0) continue;
    if (c->lastCode == 0 && c->greeting == 0 && code == 220) c->greeting = 220;
    c->lastCode = code;
    c->lastReply = HeaderSafe(line);
    if (code >= 400 && c->refusalCode == 0) {
      c->refusalCode = code;
      c->refusal = c->lastReply;
    }
  }
  return 0;
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(user));
}

std::string UrlOf(const SmtpSettings& s) {
  std::string host = s.host;
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return std::string(s.tls == SmtpTls::Implicit ? "smtps://" : "smtp://") + host + ":" + std::to_string(s.port);
}

std::string AngleAddress(const std::string& address) { return "<" + HeaderSafe(address) + ">"; }

// The dialogue: server, sender, recipients, the message file read as it is sent, the
// server's lines captured, the time limits.
void SetDialogueOptions(CURL* c, const SmtpSettings& s, const std::string& from, curl_slist* rcpt, std::FILE* file,
                        curl_off_t size, char* errorBuffer, Capture& capture) {
  curl_easy_setopt(c, CURLOPT_URL, UrlOf(s).c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, AngleAddress(from).c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &OnRead);
  curl_easy_setopt(c, CURLOPT_READDATA, file);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, size);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &OnDebug);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &capture);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(s.timeoutSeconds));
}

// TLS 1.2 at least, the peer and its name checked (a self-signed certificate only for
// the host it is named for), the login only where asked for.
void SetSecurityOptions(CURL* c, const SmtpSettings& s, bool login) {
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.caFile.c_str());
  if (!s.selfSignedHost.empty() && s.selfSignedHost == s.host) curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
  if (s.tls == SmtpTls::StartTls) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (login) {
    curl_easy_setopt(c, CURLOPT_USERNAME, s.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, s.password.c_str());
  }
}

// The German text of a failed dialogue, with the library's detail behind it.
void DescribeFailure(CURLcode rc, const std::string& detail, const SmtpSettings& s, SmtpOutcome& out) {
  switch (rc) {
    case CURLE_LOGIN_DENIED:
      out.loginRefused = true;
      out.error = "Anmeldung abgelehnt: Benutzer und Passwort (\"XAMU\", \"XAMP\") prüfen";
      if (s.tls == SmtpTls::None) out.error += " oder \"Start-TLS\" einschalten";
      break;
    case CURLE_USE_SSL_FAILED:
      out.error = "Der Server bietet kein STARTTLS an: Port 465 (TLS) verwenden oder \"Start-TLS\" ausschalten";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      out.error = "Das Zertifikat des Servers wurde nicht bestätigt (CA-Datei oder Servername prüfen)";
      break;
    case CURLE_SSL_CONNECT_ERROR:
      out.error = "TLS-Verbindung fehlgeschlagen";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      out.error = "Zeitlimit überschritten (" + std::to_string(s.timeoutSeconds) + " s ohne Antwort)";
      break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      out.error = "Keine Verbindung zum Server";
      break;
    default:
      out.error = "Senden fehlgeschlagen";
      break;
  }
  if (out.lastCode == 530 && !out.loginRefused && s.tls == SmtpTls::None)
    out.error += "; der Server verlangt die Anmeldung über TLS: \"Start-TLS\" einschalten";
  out.error += ": " + detail;
}

}  // namespace

struct SmtpSession::Impl {
  CURL* curl = nullptr;
  std::string key;  // the settings the open connection was made with
};

SmtpSession::SmtpSession() : impl_(std::make_unique<Impl>()) { EnsureCurl(); }

SmtpSession::~SmtpSession() { Close(); }

void SmtpSession::Close() {
  if (impl_->curl) curl_easy_cleanup(impl_->curl);
  impl_->curl = nullptr;
  impl_->key.clear();
}

SmtpOutcome SmtpSession::Send(const SmtpSettings& s, const std::string& from, const std::vector<std::string>& recipients,
                              const std::string& messageFile) {
  SmtpOutcome out;
  const bool login = s.login == SmtpLogin::Login && !s.user.empty();
  if (login && s.tls == SmtpTls::None && !IsLoopbackHost(s.host)) {
    // Our own refusal, not the server's: no reply code, so nobody takes it for a 530.
    out.tlsRequiredForLogin = true;
    out.error = kClearLoginRefusedText;
    return out;
  }
  if (recipients.empty()) {
    out.error = "Kein Empfänger";
    return out;
  }
  std::FILE* file = std::fopen(messageFile.c_str(), "rb");
  if (!file) {
    out.error = "Die Nachricht ist nicht lesbar: " + messageFile;
    return out;
  }
  struct stat st {};
  ::fstat(fileno(file), &st);

  // A connection is kept only for the same server, account and TLS settings.
  const std::string key = UrlOf(s) + "|" + s.user + "|" + s.caFile + "|" + s.selfSignedHost +
                          "|" + std::to_string(static_cast<int>(s.login));
  if (impl_->curl && impl_->key != key) Close();
  if (!impl_->curl) impl_->curl = curl_easy_init();
  impl_->key = key;
  CURL* c = impl_->curl;
  curl_easy_reset(c);

  Capture capture;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* rcpt = nullptr;
  for (const std::string& r : recipients) rcpt = curl_slist_append(rcpt, AngleAddress(r).c_str());

  SetDialogueOptions(c, s, from, rcpt, file, static_cast<curl_off_t>(st.st_size), errorBuffer, capture);
  SetSecurityOptions(c, s, login);

  const CURLcode rc = curl_easy_perform(c);
  std::fclose(file);
  curl_slist_free_all(rcpt);
  // The password is not left in the handle that stays open for the next mail.
  curl_easy_setopt(c, CURLOPT_PASSWORD, "");

  long response = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
  out.greeting = capture.greeting;
  out.lastCode = capture.lastCode != 0 ? capture.lastCode : static_cast<int>(response);
  out.lastReply = capture.lastReply;
  if (rc == CURLE_OK) {
    out.accepted = true;
    return out;
  }
  Close();  // a failed dialogue leaves no connection to reuse
  if (capture.refusalCode != 0) {
    out.lastCode = capture.refusalCode;
    out.lastReply = capture.refusal;
  } else if (out.lastCode < 400) {
    out.lastCode = 0;  // no refusal: the connection broke or timed out
  }
  const std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  DescribeFailure(rc, detail, s, out);
  return out;
}

}  // namespace kv
