/*
 * Joins the protocol mail and the mass mailing on one mail component and one protocol, and stands
 * between them and the engine so that a failure inside becomes a log line.
 */
#include "tasks/mail/MailService.h"

#include <exception>

#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"

namespace kv {

MailService::MailService(RunProtocol& protocol, txmail& mail)
    : protocolMail_(protocol, mail), mailing_(protocol, protocolMail_, mail) {}

// No exception leaves an entry point: it becomes a line of the error memo.
void MailService::SendProtocolMail(RunContext& run) {
  try {
    protocolMail_.MailSendenButtonClick(run);
    // An empty target list is no failure; the mass mailing leaves this flag alone.
    mailFailed_ = protocolMail_.LastCallFailed();
  } catch (const std::exception& e) {
    run.Log().dxMemoErr.Add(DateTimeStampText(Now()) + " .MailSendenButtonClick " + e.what());
    mailFailed_ = true;
  }
}

void MailService::RunMassMailing(RunContext& run) {
  try {
    mailing_.RunMailing(run);
  } catch (const std::exception& e) {
    run.Log().dxMemoErr.Add(DateTimeStampText(Now()) + " .RunMailing " + e.what());
  }
}

}  // namespace kv
