/*
 * Gets the NetParts through ModuleParts, given the entry and module names.
 */
#include "foundation/NetParts.h"

#include "platform/PartModule.h"

namespace kv {

Result<NetParts*> LoadNetParts() {
  return ModuleParts<NetParts>(karveno_net_parts, kNetModuleName, "Der Netz- und Mailteil", kNetPartsEntry);
}

}  // namespace kv
