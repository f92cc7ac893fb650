#include "tasks/data/scripts/DataScripts.h"

namespace kv {

void DataScripts::RunCommands() {}

}  // namespace kv
