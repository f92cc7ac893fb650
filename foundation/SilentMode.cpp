#include "foundation/SilentMode.h"

namespace kv {

bool SilentMode = false;

}  // namespace kv
