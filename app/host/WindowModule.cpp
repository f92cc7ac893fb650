#include "app/host/DataFamilyLoader.h"
#include "app/host/ProgramHost.h"
#include "platform/PartModule.h"
#include "platform/ProgramParts.h"

namespace kv {

Result<WindowParts*> LoadWindowParts() {
  // The module uses the program's own code (it is exported by the program) and the data
  // family's (its data page), so that module comes first.
  if (Status st = DataModule().Load(); !st.ok()) return st;
  static PartModule module(kWindowModuleName, "Das Programmfenster", PartSymbols::Own);
  Result<void*> entry = module.Entry(kWindowPartsEntry);
  if (!entry) return entry.status();
  WindowParts* parts = reinterpret_cast<WindowPartsEntry>(*entry)();
  if (!parts) return Status::Error(-1, "Das Programmfenster " + ProgramPartPath(kWindowModuleName) + " ist unvollständig.");
  return parts;
}

}  // namespace kv
