#pragma once
// The run services of the program: the tasks' services (the run protocol and what
// joins it there), the protocol mail and the mass mailing through the foundation's
// mail component, and closing the other running copies through the instance channel.
#include "jobs/lifecycle/InstanceChannel.h"
#include "tasks/TaskServices.h"
#include "tasks/mail/MailService.h"

namespace kv {

// The system step of the window: closing the other copies through the instance channel.
class AppSystemStep : public SystemStep {
 public:
  explicit AppSystemStep(const InstanceChannel* own) : own_(own) {}
  int CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) override;

 private:
  const InstanceChannel* own_;
};

class AppRunServices : public TaskServices {
 public:
  AppRunServices(AppState& app, const InstanceChannel* own)
      : TaskServices(app), system_(own), mail_(app, Protocol(), MailComponent()) {
    Services().System = &system_;
    Services().Mail = &mail_;
  }

  MailService& Mail() { return mail_; }

 private:
  // xMail; before the foundation started (tests of the window alone) a component of
  // this process's own.
  static txmail& MailComponent();

  AppSystemStep system_;
  MailService mail_;
};

}  // namespace kv
