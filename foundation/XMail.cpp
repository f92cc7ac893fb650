#include "foundation/XMail.h"

namespace kv {

std::unique_ptr<txmail> xMail;

}  // namespace kv
