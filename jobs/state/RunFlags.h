#pragma once
// The flags a run is steered by, apart from the window: what breaks off, what mode runs.

namespace kv {

struct RunFlags {
  bool kvnBreak = false;       // skip the rest of the current job repetition
  bool BreakAll = false;       // every later job of the run returns at once
  bool AllJobsHalted = false;  // no protocol mail
  // A job was halted by its own check (a query's {HALT} or {OK} column with "APF"): the
  // run ends as a halted one.
  bool JobHalted = false;
  // The next run is a mass mailing.
  bool MailingMode = false;
  // The automatic mode runs.
  bool AutomatikActive = false;
};

}  // namespace kv
