#include "tasks/mail/MailSendSettings.h"

#include "engine/services/RunContext.h"
#include "foundation/TextUtils.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "platform/Text.h"

namespace kv {

MailSendSettings ReadMailSendSettings(RunContext& engine) {
  MailSendSettings s;
  MailTexts& m = s.sender;
  m.Host = Trim(engine.Text("XMSI"));
  if (!TryStrToIntTrim(engine.Text("XMSP"), m.Port)) m.Port = 25;
  m.Auth = engine.Checked("XAM") ? 1 : 0;
  m.User = engine.Text("XAMU");
  if (Status st = UnprotectPassword(engine.Text("XAMP"), m.Password); !st) {
    m.Password.clear();
    s.passwordFault = st.text;
  }
  m.FromName = engine.Expand(engine.Text("XMVN"));
  m.FromAddress = engine.Text("XMVA");
  s.startTls = engine.Checked("XAMTLS");
  return s;
}

}  // namespace kv
