/*
 * Joins the services a run needs in one object and hands them out as a table of pointers.
 */
#include "app/host/AppRunServices.h"

#include "foundation/Trace.h"
#include "foundation/XMail.h"

namespace kv {

AppRunServices::AppRunServices(const InstanceChannel* own, TimedNote timedNote)
    : system_(own), mail_(Protocol(), MailComponent()) {
  // Without a window the self-update's notes go to the debug trace; the window shows them.
  if (!timedNote) timedNote = [](const std::string& text) { DebugTrace("Aktualisierung : " + text); };
  Web().Update().Hooks().timedNote = std::move(timedNote);
}

void AppRunServices::AttachTo(RunContext& run) {
  TaskServices::AttachTo(run);
  data_.AttachTo(run);
}

// The table points at members such as mail_ and data_, so it must not be used after this object is
// gone.
RunServices AppRunServices::ForRun() {
  RunServices s;
  s.Protocol = &ProtocolStep();
  s.Programs = &Programs();
  s.Web = &Web();
  s.Sepa = &sepa_;
  s.Data = &data_;
  s.Mail = &mail_;
  s.System = &system_;
  s.SyncList = &syncList_;
  return s;
}

int AppSystemStep::CloseOtherCopies(RunContext& run, const std::function<void(int)>& progress) {
  (void)run;
  // The kv:: is needed: inside the class the bare name finds this member, which takes other
  // arguments.
  return kv::CloseOtherCopies(own_, progress);
}

txmail& AppRunServices::MailComponent() {
  if (xMail) return *xMail;
  static txmail own;
  return own;
}

}  // namespace kv
