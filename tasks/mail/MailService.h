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
  MailService(RunState& app, RunProtocol& protocol, txmail& mail);
  void SendProtocolMail(RunContext& engine, int mode) override;
  void RunMassMailing(RunContext& engine) override;

  ProtocolMail& Protocol() { return protocolMail_; }
  MassMailing& Mailing() { return mailing_; }

 private:
  RunState& app_;
  ProtocolMail protocolMail_;
  MassMailing mailing_;
};

}  // namespace kv
