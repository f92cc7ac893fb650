#include "tasks/web/WebService.h"

namespace kv {

void WebService::RunHtmlPart(RunContext& engine, int phase) {
  (void)phase;  // every caller runs the same steps
  html_.JobHtmlRun(engine);
}

void WebService::CheckSelfUpdate(RunContext& engine) { update_.CheckAutoUpdate(engine); }

}  // namespace kv
