#pragma once
// The run services of the program: the tasks' services (the run protocol, the HTML part
// and the self-update, and what joins them there), the data part, the SEPA conversion,
// the protocol mail and the mass mailing through the foundation's mail component, closing
// the other running copies through the instance channel, and the window's browser control
// and timed notes for the web family.
#include <functional>
#include <string>

#include "app/host/DataFamilyLoader.h"
#include "engine/SyncList.h"
#include "jobs/lifecycle/InstanceChannel.h"
#include "tasks/TaskServices.h"
#include "tasks/mail/MailService.h"
#include "tasks/programs/ProgramSystemStep.h"
#include "tasks/sepa/SepaService.h"

namespace kv {

// The system step of the window: the program family's, and closing the other copies
// through the instance channel.
class AppSystemStep : public ProgramSystemStep {
 public:
  explicit AppSystemStep(const InstanceChannel* own) : own_(own) {}
  int CloseOtherCopies(RunContext& run, const std::function<void(int)>& progress) override;

 private:
  const InstanceChannel* own_;
};

// Every family's service of the program. The window and the command line each make one
// and attach it to their engine, so that every run (started by a switch, the window,
// the scheduler or a folder monitor) is given the same families.
class AppRunServices : public TaskServices {
 public:
  using TimedNote = std::function<void(const std::string&)>;
  // timedNote shows the self-update's timed notes (the window's); empty: the debug trace.
  explicit AppRunServices(const InstanceChannel* own, TimedNote timedNote = {});
  // The data part also keeps the run it serves; Detach ends it before that run ends.
  void AttachTo(RunContext& run) override;
  void Detach() { data_.Release(); }
  // Every family's service for a run, in one table.
  RunServices ForRun() override;
  // The browser control of the page "Html" (not owned; null: pages kept in memory).
  void AttachBrowser(HtmlBrowser* browser) { Web().Html().SetBrowser(browser); }

  MailService& Mail() { return mail_; }
  // The rows of the page "Sync", filled by test runs.
  SyncList& Sync() { return syncList_; }

  // The data part: connections, SQL log, queries and the result grid of the data page;
  // only where the data family is loaded (the window loads it with itself).
  DataTasks& Data() { return data_.Loaded().Tasks(); }
  // Import, export, scripts, transfer and the script generator on top of it.
  DataOperations& DataOps() { return data_.Loaded().Operations(); }

 private:
  // xMail; before the foundation started (tests of the window alone) a component of
  // this process's own.
  static txmail& MailComponent();

  AppSystemStep system_;
  SepaService sepa_;
  MailService mail_;
  DataFamilyLoader data_;
  SyncList syncList_;
};

}  // namespace kv
