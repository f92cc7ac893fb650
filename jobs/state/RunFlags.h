#pragma once
// The flags a run is steered by, apart from the window: what breaks off, what mode runs.

namespace kv {

struct RunFlags {
  bool kvnBreak = false;       // skip the rest of the current job repetition
  bool BreakAll = false;       // every later job of the run returns at once
  bool AllJobsHalted = false;  // no protocol mail
  // The next run is a mass mailing.
  bool MailingMode = false;
  // The automatic mode runs.
  bool AutomatikActive = false;
};

}  // namespace kv
