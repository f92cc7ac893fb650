#pragma once
// The job's settings for sending one protocol mail over SMTP, read once before the
// first attempt instead of by name for every mail of every attempt. The retry with TLS
// changes startTls alone.
#include <string>

#include "foundation/XMail.h"

namespace kv {

class RunContext;

struct MailSendSettings {
  // The server and the sender, as every mail of the call takes them:
  //   Host        XMSI, trimmed
  //   Port        XMSP (25 when it is no number)
  //   Auth        XAM
  //   User        XAMU
  //   Password    XAMP, unprotected (empty when it cannot be read)
  //   FromName    XMVN, expanded
  //   FromAddress XMVA
  MailTexts sender;
  bool startTls = false;  // XAMTLS
  // Why XAMP could not be read (empty: it could, or there is none).
  std::string passwordFault;
};

MailSendSettings ReadMailSendSettings(RunContext& run);

}  // namespace kv
