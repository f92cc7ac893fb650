#include "app/AppRunServices.h"

namespace kv {

int AppSystemStep::CloseOtherCopies(Engine& engine, const std::function<void(int)>& progress) {
  (void)engine;
  return kv::CloseOtherCopies(own_, progress);
}

}  // namespace kv
