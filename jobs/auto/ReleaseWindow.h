#pragma once
// The release rules of a job: weekdays and a daily time window, months, days of the
// month. The automatic mode asks before every scheduled start, the engine before a job
// starts and while it runs, so a run stops when its window closes.
#include <string>

#include "jobs/state/RunState.h"
#include "platform/DateTime.h"

namespace kv {

struct ReleaseVerdict {
  bool released = true;
  // The log line of the failing rule ("|    Angehalten: ..."); empty when released.
  std::string line;
};

// The release options of a job as values (OptFreigabe with FreigabeWochentag,
// FreigabeVon, FreigabeBis; OptMonat with OptMonatFreigabe; OptFreigabeTag and
// OptFreigabeTagNr), read once where they are asked for often (a pass asks for every
// file). Misuse of the model (a missing option) throws.
struct ReleaseRules {
  bool window = false;     // OptFreigabe
  TDateTime from = 0, to = 0;
  bool weekdays[7] = {};   // Monday first
  bool months = false;     // OptMonat
  bool month[12] = {};
  bool firstDay = false, lastDay = false;
  long long dayNumber = 0;
  // No rule at all: every moment is released.
  bool Unrestricted() const { return !window && !months && !firstDay && !lastDay && dayNumber <= 0; }
};
ReleaseRules ReadReleaseRules(const OptionModel& m);

// The rules at the time now. The window is compared to the millisecond; a window whose
// end lies before its start runs across midnight.
ReleaseVerdict CheckRelease(const ReleaseRules& rules, TDateTime now);
ReleaseVerdict CheckRelease(const OptionModel& m, TDateTime now);

// ChkFreigabeZeit: true when the loaded job is released now (or at the given time).
// A single start by the user (SelectStartTag 1) is always released. A failing rule adds
// its line to the summary memo (SummeLog checked or grayed) and the error memo (ErrorLog
// checked); an exception adds a stamped line to the error memo and answers false.
bool ChkFreigabeZeit(RunState& app);
bool ChkFreigabeZeit(RunState& app, TDateTime now);
// The same with the rules read before (a pass reads them when it begins).
bool ChkFreigabeZeit(RunState& app, const ReleaseRules& rules, TDateTime now);

}  // namespace kv
