#include "app/AppRunServices.h"

#include "foundation/Trace.h"
#include "foundation/XMail.h"

namespace kv {

AppRunServices::AppRunServices(RunState& app, const InstanceChannel* own)
    : TaskServices(app),
      system_(own),
      mail_(app, Protocol(), MailComponent()),
      data_(app) {
  Services().System = &system_;
  Services().Data = &data_;
  Services().Sepa = &sepa_;
  Services().Mail = &mail_;
  Services().SyncList = &syncList_;
  // Without a window the self-update's notes go to the debug trace; the window shows them.
  Web().Update().Hooks().timedNote = [](const std::string& text) { DebugTrace("Aktualisierung : " + text); };
}

int AppSystemStep::CloseOtherCopies(RunContext& engine, const std::function<void(int)>& progress) {
  (void)engine;
  return kv::CloseOtherCopies(own_, progress);
}

txmail& AppRunServices::MailComponent() {
  if (xMail) return *xMail;
  static txmail own;
  return own;
}

}  // namespace kv
