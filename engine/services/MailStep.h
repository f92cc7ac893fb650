#pragma once
// Mail around a run: the protocol mail and the mass mailing.
namespace kv {

class Engine;

class MailStep {
 public:
  virtual ~MailStep() = default;
  // MailSendenButtonClick: mode 0 at the end of a run.
  virtual void SendProtocolMail(Engine& engine, int mode) { (void)engine, (void)mode; }
  // RunMailing: one personalised mail per line of the address file.
  virtual void RunMassMailing(Engine& engine) { (void)engine; }
};

}  // namespace kv
