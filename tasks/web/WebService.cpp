#include "tasks/web/WebService.h"

namespace kv {

void WebService::RunHtmlPart(RunContext& run, int phase) {
  (void)phase;  // every caller runs the same steps
  html_.JobHtmlRun(run);
}

void WebService::CheckSelfUpdate(RunContext& run) { update_.CheckAutoUpdate(run); }

}  // namespace kv
