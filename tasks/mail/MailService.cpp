#include "tasks/mail/MailService.h"

namespace kv {

MailService::MailService(AppState& app, RunProtocol& protocol, txmail& mail)
    : protocolMail_(app, protocol, mail), mailing_(app, protocol, protocolMail_, mail) {}

void MailService::SendProtocolMail(Engine& engine, int mode) {
  (void)mode;  // the button index: it does not change what is sent
  protocolMail_.MailSendenButtonClick(engine);
}

void MailService::RunMassMailing(Engine& engine) { mailing_.RunMailing(engine); }

}  // namespace kv
