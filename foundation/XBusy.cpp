#include "foundation/XBusy.h"

namespace kv {

std::unique_ptr<tXbusy> xBusy;

}  // namespace kv
