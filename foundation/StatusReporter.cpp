#include "foundation/StatusReporter.h"

namespace kv {

void MeldungServer(const std::string& server) { (void)server; }
void MeldungFinal() {}
void MeldungSendTimer() {}

}  // namespace kv
