// Built only by the tests of the copier's door (tests/CMakeLists.txt): code outside the
// engine that writes through the engine's copier does not compile. Each case is built on
// its own; case 0 is the same unit without such a write, so that a failure of the others
// is the door's and nothing else.
#include "engine/Engine.h"

namespace kv {

CopyOutcome OutsideWrite(Engine& engine, const std::string& path) {
#if KV_OUTSIDE == 1
  // The copier itself.
  return engine.Copier1.DeleteFile(path);
#elif KV_OUTSIDE == 2
  // The one call around every write.
  return engine.Write(copier::DeleteFile{path});
#else
  (void)engine;
  (void)path;
  return CopyOutcome::Done();
#endif
}

}  // namespace kv
