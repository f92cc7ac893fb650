// The entry of the net module: the HTTP client's transfers through libcurl, the MIME
// messages through GMime, the plain text of HTML bodies through libxml2 and the SMTP
// sessions through libcurl.
#include "foundation/NetParts.h"
#include "foundation/mail/HtmlToText.h"
#include "foundation/mail/MimeMessage.h"
#include "foundation/net/CurlHttp.h"

namespace kv {
namespace {

// Does all its work in the constructor and afterwards hands out what message_ holds. The outcome
// of building the body is kept in built_; sender, subject and recipients are set whatever it was,
// and WriteToFile does not look at it, so a caller has to ask Built.
class BuiltMail : public ComposedMail {
 public:
  explicit BuiltMail(const MailContent& c) {
    TEmailBuilder builder;
    builder.ImageFolder = c.imageFolder;
    builder.SetHtml(c.html);
    builder.SetHtmlImages(c.htmlImages);
    builder.SetPlainText(c.plainText);
    builder.SetAttachments(c.attachments);
    // The builder lives only as long as the constructor, so its settings must be complete before
    // this call fills message_.
    built_ = builder.BuildMessageParts(message_);
    message_.SetFrom(c.fromAddress, c.fromName);
    message_.SetSubject(c.subject);
    for (const std::string& line : c.to) message_.AddRecipients(RecipientKind::To, line);
    for (const std::string& line : c.cc) message_.AddRecipients(RecipientKind::Cc, line);
    for (const std::string& line : c.bcc) message_.AddRecipients(RecipientKind::Bcc, line);
  }
  const Status& Built() const override { return built_; }
  const std::string& FromAddress() const override { return message_.FromAddress(); }
  const std::vector<std::string>& EnvelopeRecipients() const override { return message_.EnvelopeRecipients(); }
  const std::vector<std::string>& InvalidAddresses() const override { return message_.InvalidAddresses(); }
  Status WriteToFile(const std::string& path) const override { return message_.WriteToFile(path); }

 private:
  MimeMessage message_;
  Status built_;
};

// Keeps one SmtpSession across its Send calls, so what the session holds carries over from one
// message to the next.
class SmtpSender : public MailSender {
 public:
  SmtpOutcome Send(const SmtpSettings& settings, const std::string& from, const std::vector<std::string>& recipients,
                   const std::string& messageFile) override {
    return session_.Send(settings, from, recipients, messageFile);
  }
  void Close() override { session_.Close(); }

 private:
  SmtpSession session_;
};

// Passes the calls of the interface on and holds no state of its own. Compose and NewSmtpSession
// make a new object each time, which the caller owns.
class LinkedNetParts : public NetParts {
 public:
  Result<net::HttpResponse> Head(const net::HttpOptions& options, const std::string& url) override {
    return net::CurlHead(options, url);
  }
  Result<net::HttpResponse> Get(const net::HttpOptions& options, const std::string& url) override {
    return net::CurlGet(options, url);
  }
  Result<net::HttpResponse> Download(const net::HttpOptions& options, const std::string& url,
                                     const std::string& targetPath) override {
    return net::CurlDownload(options, url, targetPath);
  }
  std::string HttpLibraryVersion() override { return net::CurlVersion(); }
  // The kv:: is needed: the bare name would find this method and call itself without end. The same
  // goes for PlanHtmlImages.
  std::string HtmlToPlainText(std::string_view html) override { return kv::HtmlToPlainText(html); }
  HtmlImagePlan PlanHtmlImages(const std::string& html, const std::string& imageFolder) override {
    return kv::PlanHtmlImages(html, imageFolder);
  }
  std::unique_ptr<ComposedMail> Compose(const MailContent& content) override {
    return std::make_unique<BuiltMail>(content);
  }
  std::unique_ptr<MailSender> NewSmtpSession() override { return std::make_unique<SmtpSender>(); }
};

}  // namespace
}  // namespace kv

// C linkage and default visibility keep the name plain and exported, so it can be found by name in
// a shared library.
extern "C" __attribute__((visibility("default"))) kv::NetParts* karveno_net_parts() {
  // Made on the first call and shared by later ones; the caller must not delete it.
  static kv::LinkedNetParts parts;
  return &parts;
}
