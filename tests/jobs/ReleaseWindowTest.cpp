/*
 * Decides whether a job may run at a given moment, judged by weekday, daily time window, month and
 * day of the month. The rules are set as named options in an OptionModel and handed to
 * CheckRelease with an explicit time, so the real clock plays no part. The verdict says whether
 * the job is released and carries a log line when it is held. ChkFreigabeZeit works on the whole
 * run state instead, which adds the choice of memos and the single start.
 */
#include "jobs/auto/ReleaseWindow.h"

#include <gtest/gtest.h>

#include "foundation/DateUtils.h"

namespace kv {
namespace {

// 2025-06-02 is a Monday.
TDateTime At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

// Turns the time rule on and allows all seven weekdays (0x7F), so that only the time of day
// decides. Seconds can be given for the end only; the start falls on a full minute.
void Window(OptionModel& m, int vonH, int vonM, int bisH, int bisM, int bisS = 0) {
  m.SetChecked("OptFreigabe", true);
  m.SetEditValue("FreigabeWochentag", 0x7F);
  m.SetTime("FreigabeVon", EncodeTime(vonH, vonM, 0));
  m.SetTime("FreigabeBis", EncodeTime(bisH, bisM, bisS));
}

TEST(ReleaseWindow, NoRulesAlwaysReleased) {
  OptionModel m;
  for (TDateTime t : {At(2025, 6, 2, 0, 0), At(2025, 12, 31, 23, 59, 59, 999)})
    EXPECT_TRUE(CheckRelease(m, t).released);
}

TEST(ReleaseWindow, DailyWindowIncludingAcrossMidnight) {
  // A start later than the end means a window across midnight: 22:00 to 06:00 admits 23:30 and
  // 05:59 but not 12:00. Both ends belong to the window, to the millisecond: 17:00:00.000 is still
  // inside, 06:00:00.001 is outside.
  struct Case {
    int vonH, vonM, bisH, bisM, bisS;
    TDateTime now;
    bool released;
  } cases[] = {
      {22, 0, 6, 0, 0, At(2025, 6, 2, 23, 30), true},
      {22, 0, 6, 0, 0, At(2025, 6, 2, 5, 59), true},
      {22, 0, 6, 0, 0, At(2025, 6, 2, 6, 0, 0, 1), false},
      {22, 0, 6, 0, 0, At(2025, 6, 2, 12, 0), false},
      {8, 0, 17, 0, 0, At(2025, 6, 2, 7, 59, 59, 999), false},
      {8, 0, 17, 0, 0, At(2025, 6, 2, 17, 0), true},
      // Start equal to end: open at exactly that time only.
      {9, 0, 9, 0, 0, At(2025, 6, 2, 9, 0), true},
      {9, 0, 9, 0, 0, At(2025, 6, 2, 9, 0, 0, 1), false},
      // The default window is closed during the last second of the day.
      {0, 0, 23, 59, 59, At(2025, 6, 2, 23, 59, 59, 0), true},
      {0, 0, 23, 59, 59, At(2025, 6, 2, 23, 59, 59, 1), false},
  };
  for (const auto& c : cases) {
    OptionModel m;
    Window(m, c.vonH, c.vonM, c.bisH, c.bisM, c.bisS);
    const auto v = CheckRelease(m, c.now);
    EXPECT_EQ(v.released, c.released) << TimeText(c.now);
    // The line must be empty exactly when the job is released, so a held job has to give a reason.
    EXPECT_EQ(v.line.empty(), c.released);
  }
  OptionModel m;
  Window(m, 22, 0, 6, 0);
  EXPECT_EQ(CheckRelease(m, At(2025, 6, 2, 12, 0)).line,
            "|    Angehalten: 12:00:00 Zeitbeschränkung: 22:00:00 - 06:00:00");
}

TEST(ReleaseWindow, WeekdayWinsOverWindowAndMonthRule) {
  OptionModel m;
  Window(m, 22, 0, 6, 0);
  // Bit 0 stands for Monday, so 0x7E remains: Tuesday to Sunday.
  m.SetEditValue("FreigabeWochentag", 0x7F & ~1u);  // no Monday
  // Monday noon breaks both the weekday rule and the time window; the line names only the weekday.
  EXPECT_EQ(CheckRelease(m, At(2025, 6, 2, 12, 0)).line,
            "|    Angehalten: 12:00:00 der aktuelle Wochentag ist nicht freigegeben");
  EXPECT_TRUE(CheckRelease(m, At(2025, 6, 3, 23, 0)).released);  // Tuesday

  OptionModel mo;
  mo.SetChecked("OptMonat", true);
  // Bit 0 is January, so bit 2 is March.
  mo.SetEditValue("OptMonatFreigabe", 1u << 2);  // March only
  EXPECT_TRUE(CheckRelease(mo, At(2025, 3, 9, 8, 0)).released);
  EXPECT_EQ(CheckRelease(mo, At(2025, 6, 2, 8, 0, 5)).line,
            "|    Angehalten: 08:00:05 der aktuelle Monat Jun ist nicht freigegeben");
}

TEST(ReleaseWindow, DaysOfTheMonthAreAlternatives) {
  // One matching rule is enough: 30 June with items 2 and nr 31 is released as the last day,
  // although the number does not match. An nr of 0 adds no day of its own.
  struct Case {
    std::uint32_t items;  // bit 0 first day, bit 1 last day
    int nr;
    TDateTime day;
    bool released;
  } cases[] = {
      {1, 0, At(2025, 6, 1, 10, 0), true},
      {1, 0, At(2025, 6, 2, 10, 0), false},
      {1, 5, At(2025, 6, 5, 10, 0), true},
      {0, 5, At(2025, 6, 1, 10, 0), false},
      {2, 0, At(2025, 2, 28, 10, 0), true},   // common year
      {2, 0, At(2024, 2, 28, 10, 0), false},  // leap year: not yet the last day
      {2, 0, At(2024, 2, 29, 10, 0), true},
      {0, 31, At(2025, 6, 30, 10, 0), false},  // June has no 31st
      {2, 31, At(2025, 6, 30, 10, 0), true},
  };
  for (const auto& c : cases) {
    OptionModel m;  // OptFreigabe stays unchecked: the day rules still apply
    m.SetEditValue("OptFreigabeTag", c.items);
    m.SetValue("OptFreigabeTagNr", c.nr);
    EXPECT_EQ(CheckRelease(m, c.day).released, c.released) << DateTextDMY(c.day);
  }
  OptionModel m;
  m.SetValue("OptFreigabeTagNr", 5);
  EXPECT_EQ(CheckRelease(m, At(2025, 6, 2, 7, 0)).line,
            "|    Angehalten: 07:00:00 der aktuelle Tag 02 ist nicht freigegeben");
}

TEST(ReleaseWindow, ChkFreigabeZeitLogsToTheChosenMemosAndHonoursTheSingleStart) {
  // SummeLog and ErrorLog choose the memos: Checked writes to dxMemoAll, Grayed with ErrorLog to
  // both, Unchecked with ErrorLog to dxMemoErr alone.
  struct Case {
    CheckState summe;
    bool errorLog;
    int all, err;
  } cases[] = {
      {CheckState::Checked, false, 1, 0},
      {CheckState::Grayed, true, 1, 1},
      {CheckState::Unchecked, true, 0, 1},
  };
  for (const auto& c : cases) {
    RunState app;
    OptionModel& m = app.Session.Model();
    Window(m, 8, 0, 17, 0);
    m.SetState("SummeLog", c.summe);
    m.SetChecked("ErrorLog", c.errorLog);
    EXPECT_FALSE(ChkFreigabeZeit(app, At(2025, 6, 2, 18, 0)));
    EXPECT_EQ(app.Log.dxMemoAll.Count(), c.all);
    EXPECT_EQ(app.Log.dxMemoErr.Count(), c.err);
    // With the single start chosen, the same closed time is let through and adds no further line
    // to dxMemoAll.
    app.SelectStartTag = 1;
    EXPECT_TRUE(ChkFreigabeZeit(app, At(2025, 6, 2, 18, 0)));
    EXPECT_EQ(app.Log.dxMemoAll.Count(), c.all);
  }
}

}  // namespace
}  // namespace kv
