#pragma once
// Mail around a run: the protocol mail and the mass mailing.
namespace kv {

class RunContext;

class MailStep {
 public:
  virtual ~MailStep() = default;
  // MailSendenButtonClick: the protocol mail, at the end of a run or from the window's
  // button (both send the same).
  virtual void SendProtocolMail(RunContext& run) { (void)run; }
  // Whether the last protocol mail had a mail to send that could not be sent (its
  // reason is in the protocol and the error memo): the run then ends as one with errors.
  virtual bool ProtocolMailFailed() const { return false; }
  // RunMailing: one personalised mail per line of the address file.
  virtual void RunMassMailing(RunContext& run) { (void)run; }
};

}  // namespace kv
