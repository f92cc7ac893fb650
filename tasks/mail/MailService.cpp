#include "tasks/mail/MailService.h"

#include <exception>

#include "foundation/DateUtils.h"

namespace kv {

MailService::MailService(RunState& app, RunProtocol& protocol, txmail& mail)
    : app_(app), protocolMail_(app, protocol, mail), mailing_(app, protocol, protocolMail_, mail) {}

// No exception leaves an entry point: it becomes a line of the error memo.
void MailService::SendProtocolMail(RunContext& engine, int mode) {
  (void)mode;  // the button index: it does not change what is sent
  try {
    protocolMail_.MailSendenButtonClick(engine);
  } catch (const std::exception& e) {
    app_.Log.dxMemoErr.Add(DateTimeStampText(Now()) + " .MailSendenButtonClick " + e.what());
  }
}

void MailService::RunMassMailing(RunContext& engine) {
  try {
    mailing_.RunMailing(engine);
  } catch (const std::exception& e) {
    app_.Log.dxMemoErr.Add(DateTimeStampText(Now()) + " .RunMailing " + e.what());
  }
}

}  // namespace kv
