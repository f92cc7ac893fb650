#pragma once
// The transports of mail and HTTP as the program sees them. They and their libraries
// (libcurl with its TLS, Kerberos and LDAP libraries, GMime, libxml2) are the module
// "karveno-net.so", which the program loads only when a mail is sent, a page fetched or
// a file downloaded; this header is all the program includes of it
// (foundation/transport/NetPartsEntry.cpp makes it). HttpClient and txmail call it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/mail/EmailBuilder.h"
#include "foundation/mail/SmtpClient.h"
#include "foundation/net/HttpClient.h"
#include "platform/Result.h"
#include "platform/StringList.h"

namespace kv {

// One mail to be built: the bodies, images and attachments of TEmailBuilder and the
// message's headers.
struct MailContent {
  std::string imageFolder;
  StringList html, plainText, htmlImages, attachments;
  std::string fromAddress, fromName, subject;
  StringList to, cc, bcc;  // each line one address text
};

// The built message (MimeMessage): why building failed, the addresses, the file.
class ComposedMail {
 public:
  virtual ~ComposedMail() = default;
  virtual const Status& Built() const = 0;
  virtual const std::string& FromAddress() const = 0;
  virtual const std::vector<std::string>& EnvelopeRecipients() const = 0;
  virtual const std::vector<std::string>& InvalidAddresses() const = 0;
  [[nodiscard]] virtual Status WriteToFile(const std::string& path) const = 0;
};

// An SMTP session (SmtpSession): one kept connection for the next mail to its server.
class MailSender {
 public:
  virtual ~MailSender() = default;
  virtual SmtpOutcome Send(const SmtpSettings& settings, const std::string& from,
                           const std::vector<std::string>& recipients, const std::string& messageFile) = 0;
  virtual void Close() = 0;
};

class NetParts {
 public:
  virtual ~NetParts() = default;
  // HttpClient's transfers with its options, and libcurl's version.
  virtual Result<net::HttpResponse> Head(const net::HttpOptions& options, const std::string& url) = 0;
  virtual Result<net::HttpResponse> Get(const net::HttpOptions& options, const std::string& url) = 0;
  virtual Result<net::HttpResponse> Download(const net::HttpOptions& options, const std::string& url,
                                             const std::string& targetPath) = 0;
  virtual std::string HttpLibraryVersion() = 0;
  // The mail: HtmlToPlainText, PlanHtmlImages, the message built from its content, a new
  // SMTP session.
  virtual std::string HtmlToPlainText(std::string_view html) = 0;
  virtual HtmlImagePlan PlanHtmlImages(const std::string& html, const std::string& imageFolder) = 0;
  virtual std::unique_ptr<ComposedMail> Compose(const MailContent& content) = 0;
  virtual std::unique_ptr<MailSender> NewSmtpSession() = 0;
};

// The module's parts, loaded on the first call and kept for the process's life; the
// error line "Der Netz- und Mailteil <Pfad> konnte nicht geladen werden: <Grund>" when
// the module cannot be loaded.
Result<NetParts*> LoadNetParts();

inline constexpr const char* kNetModuleName = "karveno-net.so";
inline constexpr const char* kNetPartsEntry = "karveno_net_parts";

}  // namespace kv

// The entry itself, where the transports are linked into the program that calls them
// (the tests link them; the program has them only in the module, and finds it null).
extern "C" kv::NetParts* karveno_net_parts() __attribute__((weak));
