#pragma once
// The SMTP dialogue of the mail component, through libcurl: plain SMTP, STARTTLS on
// the given port, or implicit TLS ("smtps", port 465). TLS is 1.2 or newer with the
// server's certificate and host name verified (against the system's roots, or a CA
// file of the company's own). A password is never sent over a connection without TLS
// unless the server is a loopback address. One SmtpSession keeps its connection for
// the next mail to the same server (a mass mailing); Close ends it with QUIT.
//
// Nothing here writes the password anywhere: the replies the session keeps are the
// server's lines only, never what the client sent.
#include <memory>
#include <string>
#include <vector>

namespace kv {

enum class SmtpTls { None, StartTls, Implicit };
enum class SmtpLogin { None, Login };

struct SmtpSettings {
  std::string host;
  int port = 25;
  SmtpTls tls = SmtpTls::None;
  SmtpLogin login = SmtpLogin::None;
  std::string user;
  std::string password;
  // A PEM file of further trusted CAs (a company relay's own CA); empty: system roots.
  std::string caFile;
  // A host whose self-signed certificate is accepted without a CA (its name is still
  // checked); empty: none. Off unless the user names the host.
  std::string selfSignedHost;
  // Seconds without progress before the dialogue is given up, and for the connect.
  int timeoutSeconds = 60;
};

// Why a login without TLS to a host that is no loopback is refused before connecting.
inline constexpr const char* kClearLoginRefusedText =
    "Anmeldung ohne TLS abgelehnt: das Passwort würde unverschlüsselt gesendet; "
    "\"Start-TLS\" einschalten oder Port 465 (TLS) verwenden";

// What one send found out.
struct SmtpOutcome {
  bool accepted = false;   // the server accepted the message data
  int greeting = 0;        // code of the greeting (0 when the connection was reused)
  int lastCode = 0;        // code of the last reply received (0: none)
  std::string lastReply;   // text of the last reply received
  std::string error;       // why it failed (German first, the library's text after)
  bool loginRefused = false;
  bool tlsRequiredForLogin = false;  // refused before connecting: password without TLS
};

class SmtpSession {
 public:
  SmtpSession();
  ~SmtpSession();
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  // Sends the message file to the recipients. Every recipient must be accepted; a
  // refused one fails the whole send, so a mail counts as sent only when all got it.
  SmtpOutcome Send(const SmtpSettings& settings, const std::string& from, const std::vector<std::string>& recipients,
                   const std::string& messageFile);
  // QUIT and close (also done by the destructor).
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv
