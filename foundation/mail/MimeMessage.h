#pragma once
// One outgoing mail as a MIME message (GMime 3): sender, recipients, subject, date and
// message id, and the tree of parts the builder hangs in. Every header value is made
// safe (HeaderSafe) before it is set; names and subjects with umlauts become RFC 2047
// encoded words. Bcc recipients are envelope recipients only and never a header.
#include <memory>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "platform/Status.h"

namespace kv {

struct MimePartTree;  // the GMime objects, known only to the mail layer's sources

enum class RecipientKind { To, Cc, Bcc };

class MimeMessage {
 public:
  MimeMessage();
  ~MimeMessage();
  MimeMessage(const MimeMessage&) = delete;
  MimeMessage& operator=(const MimeMessage&) = delete;

  void SetFrom(const std::string& address, const std::string& name);
  void SetSubject(const std::string& subject);
  // One address text ("a@b; Name <c@d>"); addresses that are no mailbox are kept in
  // InvalidAddresses and not added.
  void AddRecipients(RecipientKind kind, const std::string& addressText);

  const std::string& FromAddress() const { return fromAddress_; }
  // The bare addresses of To, Cc and Bcc, each once, in that order.
  const std::vector<std::string>& EnvelopeRecipients() const { return envelope_; }
  const std::vector<std::string>& InvalidAddresses() const { return invalid_; }

  // The whole message with CR LF line ends, 7-bit clean (text quoted-printable, files
  // base64), into a file of mode 0600. Fails when a file part cannot be read.
  [[nodiscard]] Status WriteToFile(const std::string& path) const;
  // The same into memory (tests, small mails).
  Result<std::string> WriteToString() const;

  // The builder's access to the GMime message.
  MimePartTree& Tree() { return *tree_; }

 private:
  std::unique_ptr<MimePartTree> tree_;
  std::string fromAddress_;
  std::vector<std::string> envelope_;
  std::vector<std::string> invalid_;
};

}  // namespace kv
