/*
 * Syncs the job selector, then marks unsaved changes once, except during RestoreActive or
 * FirstTime.
 */
#include "jobs/JobFile.h"

namespace kv {

void FormChange(JobSession& s, const Option* /*sender*/) {
  if (s.OnJobSelectorSync) s.OnJobSelectorSync();
  if (!s.RestoreActive && !s.FirstTime && !s.SaveActionEnabled) {
    s.SaveActionEnabled = true;
    s.HasChanged = true;
  }
}

}  // namespace kv
