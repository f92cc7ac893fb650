#include <dlfcn.h>

#include "app/host/ProgramHost.h"
#include "platform/ProgramParts.h"

namespace kv {

Result<WindowParts*> LoadWindowParts() {
  const std::string path = ProgramPartPath(kWindowModuleName);
  // The module uses the program's own code (it is exported by the program), so every
  // symbol must be found now, not in the middle of a run. It is never unloaded.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    return Status::Error(-1, "Das Programmfenster " + path + " kann nicht geladen werden: " + (why ? why : ""));
  }
  auto entry = reinterpret_cast<WindowPartsEntry>(::dlsym(module, kWindowPartsEntry));
  WindowParts* parts = entry ? entry() : nullptr;
  if (!parts) return Status::Error(-1, "Das Programmfenster " + path + " ist unvollständig.");
  return parts;
}

}  // namespace kv
