#include "foundation/XDialog.h"

namespace kv {

std::unique_ptr<tXdialog> xDialog;

}  // namespace kv
