#pragma once
// Mail around a run: the protocol mail and the mass mailing.
namespace kv {

class RunContext;

class MailStep {
 public:
  virtual ~MailStep() = default;
  // MailSendenButtonClick: mode 0 at the end of a run.
  virtual void SendProtocolMail(RunContext& run, int mode) { (void)run, (void)mode; }
  // RunMailing: one personalised mail per line of the address file.
  virtual void RunMassMailing(RunContext& run) { (void)run; }
};

}  // namespace kv
