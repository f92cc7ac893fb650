/*
 * Computes when a schedule is next due and where a retry may fall. The functions keep no state;
 * PlanNextDate alone carries its result forward, through the caller's `next`. Retry times are bare
 * times of day, so a change of day has to be learned separately, from RetryPassesMidnight or the
 * nextDay flag.
 */
#include "jobs/auto/SchedulePlan.h"

#include <algorithm>

#include "foundation/DateUtils.h"

namespace kv {
namespace {

int Clamp(long long minutes) { return static_cast<int>(std::clamp<long long>(minutes, 0, 1000000)); }

TDateTime AddMinutesWrapped(TDateTime time, long long minutes) {
  return SetTimeParts(IncTimeWrap(TimeOnly(time), 0, Clamp(minutes), 0), -1, -1, 0);
}

}  // namespace

bool WeekdayReleased(const Option& weekdays, TDateTime day) {
  return weekdays.ItemChecked(IsoDayOfWeek(day) - 1);
}

TDateTime NextReleasedDay(TDateTime from, const Option& weekdays, int steps) {
  TDateTime d = DateOnly(from);
  for (int i = 0; i < steps && !WeekdayReleased(weekdays, d); ++i) d += 1;
  return d;
}

std::optional<TDateTime> PlanNextDate(TDateTime& next, TDateTime start, TDateTime stop,
                                      const Option& weekdays, TDateTime today) {
  today = DateOnly(today);
  if (DateOnly(stop) < today) return std::nullopt;
  if (DateOnly(start) > DateOnly(next)) next = DateOnly(start);
  if (today > DateOnly(next)) next = today;
  const TDateTime from = DateOnly(next);
  // Seven days in a row meet each weekday once, so no result here means that no weekday is
  // released.
  for (int i = 0; i < 7; ++i)
    if (WeekdayReleased(weekdays, from + i)) return from + i;
  return std::nullopt;
}

TDateTime RetryTime(TDateTime lastTime, long long retryMinutes, TDateTime now) {
  TDateTime t = AddMinutesWrapped(lastTime, retryMinutes);
  // The left side is not wrapped. Last start 14:00, 10 minutes, now 13:00: 790 < 850, so 13:10
  // replaces 14:10.
  if (MinuteOfDay(now) + retryMinutes < MinuteOfDay(t)) t = AddMinutesWrapped(now, retryMinutes);
  return t;
}

bool RetryPassesMidnight(TDateTime lastTime, long long retryMinutes) {
  return SecondOfDay(lastTime) + retryMinutes * 60 >= 86400;
}

TDateTime FitIntoWindow(TDateTime t, TDateTime von, TDateTime bis, bool& nextDay) {
  nextDay = false;
  const int st = SecondOfDay(t), sv = SecondOfDay(von), sb = SecondOfDay(bis);
  if (sb > sv) {
    if (st < sv) return TimeOnly(von);
    if (st > sb) {
      nextDay = true;
      return TimeOnly(von);
    }
  } else if (st > sb && st < sv) {
    return TimeOnly(von);
  }
  return t;
}

}  // namespace kv
