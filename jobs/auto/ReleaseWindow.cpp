/*
 * Decides whether a job may run at a given moment. The options are first read into plain rules,
 * which are then tested in a fixed order: weekday, time window, month, day of the month. The first
 * rule that fails supplies the log line and ends the test. The ChkFreigabeZeit overloads all end
 * in one helper, which lets a user's single start through, writes the logs and turns an exception
 * into a refusal.
 */
#include "jobs/auto/ReleaseWindow.h"

#include <cmath>
#include <exception>

#include "foundation/DateUtils.h"

namespace kv {
namespace {

// Milliseconds since midnight, so that "equal" and "the last second" hold exactly.
long long MsOfDay(TDateTime t) {
  // floor rather than truncation keeps the fraction between 0 and 1 for negative dates as well.
  const double frac = t - std::floor(t);
  long long ms = std::llround(frac * kMsPerDay);
  // A time less than half a millisecond before midnight rounds up to 86400000, which is no time of
  // this day; it stays at the last millisecond.
  return ms >= 86400000 ? 86399999 : ms;
}

const std::string kHalted = "|    Angehalten: ";

}  // namespace

ReleaseRules ReadReleaseRules(const OptionModel& m) {
  ReleaseRules r;
  r.window = m.Checked("OptFreigabe");
  // With the window off, its times and weekdays are not read and keep their defaults; CheckRelease
  // skips them by the same flag.
  if (r.window) {
    r.from = m.Time("FreigabeVon");
    r.to = m.Time("FreigabeBis");
    const Option& days = m.Opt("FreigabeWochentag");
    for (int i = 0; i < 7; ++i) r.weekdays[i] = days.ItemChecked(i);
  }
  r.months = m.Checked("OptMonat");
  if (r.months) {
    const Option& months = m.Opt("OptMonatFreigabe");
    for (int i = 0; i < 12; ++i) r.month[i] = months.ItemChecked(i);
  }
  const Option& tag = m.Opt("OptFreigabeTag");
  r.firstDay = tag.ItemChecked(0);
  r.lastDay = tag.ItemChecked(1);
  r.dayNumber = m.Value("OptFreigabeTagNr");
  return r;
}

ReleaseVerdict CheckRelease(const ReleaseRules& r, TDateTime now) {
  if (r.window) {
    const long long t = MsOfDay(now), a = MsOfDay(r.from), b = MsOfDay(r.to);
    // Both ends count as open. For 22:00 to 06:00, b < a, so 23:00 passes by t >= a, 05:00 by t <=
    // b, and 12:00 fails both. After midnight the weekday tested below is already the new day's.
    const bool open = b >= a ? (a <= t && t <= b) : (t >= a || t <= b);
    // The weekday wins over the window.
    const int weekday = IsoDayOfWeek(now) - 1;
    if (weekday < 0 || weekday >= 7 || !r.weekdays[weekday])
      return {false, kHalted + TimeText(now) + " der aktuelle Wochentag ist nicht freigegeben"};
    if (!open)
      return {false, kHalted + TimeText(now) + " Zeitbeschränkung: " + TimeText(r.from) + " - " + TimeText(r.to)};
  }
  if (r.months) {
    const int month = MonthOfDate(now) - 1;
    if (month < 0 || month >= 12 || !r.month[month])
      return {false, kHalted + TimeText(now) + " der aktuelle Monat " + MonthNameShort(now) + " ist nicht freigegeben"};
  }
  // The day rules are alternatives and apply whether or not OptFreigabe is checked.
  if (r.firstDay || r.lastDay || r.dayNumber > 0) {
    const int day = DayOfDate(now);
    // One match is enough: with firstDay set and dayNumber 15, the 1st and the 15th are both
    // released.
    const bool match = (r.firstDay && day == 1) || (r.lastDay && DateOnly(now) == LastOfMonthDate(now)) ||
                       (r.dayNumber > 0 && r.dayNumber == day);
    if (!match) return {false, kHalted + TimeText(now) + " der aktuelle Tag " + DayText(now) + " ist nicht freigegeben"};
  }
  return {};
}

ReleaseVerdict CheckRelease(const OptionModel& m, TDateTime now) { return CheckRelease(ReadReleaseRules(m), now); }

bool ChkFreigabeZeit(RunState& app) { return ChkFreigabeZeit(app, Now()); }

namespace {

// The rules read before, or read from the model now.
bool Released(RunState& app, TDateTime now, const ReleaseRules* rules) {
  // Answered before the rules are read or tested, so a single start neither logs a refusal nor
  // fails on a missing option.
  if (app.SelectStartTag == 1) return true;
  const OptionModel& m = app.Session.Model();
  try {
    const ReleaseVerdict v = rules ? CheckRelease(*rules, now) : CheckRelease(m, now);
    if (!v.released) {
      const CheckState summe = m.State("SummeLog");
      if (summe == CheckState::Checked || summe == CheckState::Grayed) app.Log.dxMemoAll.Add(v.line);
      if (m.Checked("ErrorLog")) app.Log.dxMemoErr.Add(v.line);
    }
    return v.released;
  } catch (const std::exception& e) {
    app.Log.dxMemoErr.Add(DateTimeStampText(now) + " .ChkFreigabeZeit " + e.what());
    return false;
  }
}

}  // namespace

bool ChkFreigabeZeit(RunState& app, TDateTime now) { return Released(app, now, nullptr); }

bool ChkFreigabeZeit(RunState& app, const ReleaseRules& rules, TDateTime now) { return Released(app, now, &rules); }

}  // namespace kv
