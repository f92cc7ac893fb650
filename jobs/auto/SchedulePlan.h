#pragma once
// The date and time arithmetic of the automatic mode's schedules, without the window:
// the next-date rule of the plan, retry times and the fit of a retry into the job's
// release window. Dates compare by their date part, times by their time of day to the
// second.
#include <optional>

#include "jobs/options/OptionModel.h"
#include "platform/DateTime.h"

namespace kv {

// The weekday of the day is checked in a weekday list ("Mo".."So", ISO weekday - 1).
bool WeekdayReleased(const Option& weekdays, TDateTime day);
// From `from` (tried first) on by one day at a time, at most `steps` times, until the
// weekday is released; after `steps` unreleased days the date is from + steps.
TDateTime NextReleasedDay(TDateTime from, const Option& weekdays, int steps = 7);

// The next-date rule of a schedule. No row (nothing) when the stop date lies before
// today; `next` is then left as it was. Otherwise `next` moves to the start date when
// that is later, then to today when today is later, and the answer is the first of the
// seven days from `next` whose weekday is released (nothing when none is). The stop
// date is not compared with the day found.
std::optional<TDateTime> PlanNextDate(TDateTime& next, TDateTime start, TDateTime stop,
                                      const Option& weekdays, TDateTime today);

// The last start plus the retry minutes, wrapped within the day, seconds 0; when now
// plus the retry minutes is earlier (to the minute), that instead.
TDateTime RetryTime(TDateTime lastTime, long long retryMinutes, TDateTime now);
// The retry after a start at that time would fall on the next day.
bool RetryPassesMidnight(TDateTime lastTime, long long retryMinutes);

// A retry time fitted into the daily window von..bis: with bis after von, a time before
// von becomes von, a time after bis becomes von of the next day (nextDay set); with a
// window across midnight (or von equal to bis) a time between bis and von becomes von.
TDateTime FitIntoWindow(TDateTime t, TDateTime von, TDateTime bis, bool& nextDay);

}  // namespace kv
