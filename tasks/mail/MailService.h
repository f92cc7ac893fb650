#pragma once
// The mail family as the engine sees it: the protocol mail at the end of a run and the
// mass mailing, both through the foundation's mail component xMail.
#include "engine/services/MailStep.h"
#include "tasks/mail/MassMailing.h"
#include "tasks/mail/ProtocolMail.h"

namespace kv {

class MailService : public MailStep {
 public:
  // mail: the component to send with (xMail in the program; a test's own otherwise).
  MailService(RunProtocol& protocol, txmail& mail);
  void SendProtocolMail(RunContext& run) override;
  bool ProtocolMailFailed() const override { return mailFailed_; }
  void RunMassMailing(RunContext& run) override;

  ProtocolMail& Protocol() { return protocolMail_; }
  MassMailing& Mailing() { return mailing_; }

 private:
  ProtocolMail protocolMail_;
  MassMailing mailing_;
  bool mailFailed_ = false;
};

}  // namespace kv
