#include "foundation/NetParts.h"

#include "platform/PartModule.h"

namespace kv {

Result<NetParts*> LoadNetParts() {
  // The parts are made once and live as long as the process, as the module does.
  static const Result<NetParts*> parts = []() -> Result<NetParts*> {
    NetPartsEntry entry = karveno_net_parts;
    if (!entry) {
      static PartModule module(kNetModuleName, "Der Netz- und Mailteil", PartSymbols::Own);
      Result<void*> found = module.Entry(kNetPartsEntry);
      if (!found) return found.status();
      entry = reinterpret_cast<NetPartsEntry>(*found);
    }
    NetParts* made = entry();
    if (!made) return Status::Error(-1, "Der Netz- und Mailteil ist unvollständig.");
    return made;
  }();
  return parts;
}

}  // namespace kv
