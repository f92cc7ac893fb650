#include "jobs/auto/ReleaseWindow.h"

#include <cmath>
#include <exception>

#include "foundation/DateUtils.h"

namespace kv {
namespace {

// Milliseconds since midnight, so that "equal" and "the last second" hold exactly.
long long MsOfDay(TDateTime t) {
  const double frac = t - std::floor(t);
  long long ms = std::llround(frac * kMsPerDay);
  return ms >= 86400000 ? 86399999 : ms;
}

const std::string kHalted = "|    Angehalten: ";

}  // namespace

ReleaseVerdict CheckRelease(const OptionModel& m, TDateTime now) {
  const std::string nowText = TimeText(now);
  if (m.Checked("OptFreigabe")) {
    const TDateTime von = m.Time("FreigabeVon");
    const TDateTime bis = m.Time("FreigabeBis");
    const long long t = MsOfDay(now), a = MsOfDay(von), b = MsOfDay(bis);
    const bool open = b >= a ? (a <= t && t <= b) : (t >= a || t <= b);
    // The weekday wins over the window.
    if (!m.Opt("FreigabeWochentag").ItemChecked(IsoDayOfWeek(now) - 1))
      return {false, kHalted + nowText + " der aktuelle Wochentag ist nicht freigegeben"};
    if (!open)
      return {false, kHalted + nowText + " Zeitbeschränkung: " + TimeText(von) + " - " + TimeText(bis)};
  }
  if (m.Checked("OptMonat") && !m.Opt("OptMonatFreigabe").ItemChecked(MonthOfDate(now) - 1))
    return {false, kHalted + nowText + " der aktuelle Monat " + MonthNameShort(now) + " ist nicht freigegeben"};

  // The day rules are alternatives and apply whether or not OptFreigabe is checked.
  const Option& tag = m.Opt("OptFreigabeTag");
  const bool first = tag.ItemChecked(0), last = tag.ItemChecked(1);
  const long long nr = m.Value("OptFreigabeTagNr");
  if (first || last || nr > 0) {
    const int day = DayOfDate(now);
    const bool match = (first && day == 1) || (last && DateOnly(now) == LastOfMonthDate(now)) ||
                       (nr > 0 && nr == day);
    if (!match) return {false, kHalted + nowText + " der aktuelle Tag " + DayText(now) + " ist nicht freigegeben"};
  }
  return {};
}

bool ChkFreigabeZeit(AppState& app) { return ChkFreigabeZeit(app, Now()); }

bool ChkFreigabeZeit(AppState& app, TDateTime now) {
  if (app.SelectStartTag == 1) return true;
  const OptionModel& m = app.Session.Model();
  try {
    const ReleaseVerdict v = CheckRelease(m, now);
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

}  // namespace kv
