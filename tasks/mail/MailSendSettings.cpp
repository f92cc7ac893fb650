/*
 * Collects the job's server, sender and login options into one value that SendSmtp copies for each
 * mail and keeps for both attempts.
 */
#include "tasks/mail/MailSendSettings.h"

#include "engine/services/RunContext.h"
#include "foundation/TextUtils.h"
#include "jobs/jobfile/PasswordEnvelope.h"
#include "platform/Text.h"

namespace kv {

MailSendSettings ReadMailSendSettings(RunContext& run) {
  MailSendSettings s;
  MailTexts& m = s.sender;
  m.Host = Trim(run.Text("XMSI"));
  if (!TryStrToIntTrim(run.Text("XMSP"), m.Port)) m.Port = 25;
  m.Auth = run.Checked("XAM") ? 1 : 0;
  m.User = run.Text("XAMU");
  if (Status st = UnprotectPassword(run.Text("XAMP"), m.Password); !st) {
    // A password that cannot be unprotected ends up empty; the reason goes on to the error memo.
    m.Password.clear();
    s.passwordFault = st.text;
  }
  m.FromName = run.Expand(run.Text("XMVN"));
  m.FromAddress = run.Text("XMVA");
  s.startTls = run.Checked("XAMTLS");
  return s;
}

}  // namespace kv
