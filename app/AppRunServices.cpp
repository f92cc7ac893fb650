#include "app/AppRunServices.h"

#include "foundation/XMail.h"

namespace kv {

int AppSystemStep::CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) {
  (void)engine;
  return kv::CloseOtherCopies(own_, progress);
}

txmail& AppRunServices::MailComponent() {
  if (xMail) return *xMail;
  static txmail own;
  return own;
}

}  // namespace kv
