/*
 * Checks the date helpers with fixed dates: parts and German names, month and year bounds, week
 * numbers, rotation codes, date and time arithmetic, and text stamps. Most tests run a table of
 * inputs and expected results and compare times through EXPECT_SAME_TIME, since a TDateTime is a
 * floating-point number of days. The tests that need the current time put in a fixed clock, and
 * one also changes the shared locale settings. They have to put these back at the end, because
 * later tests in the same process use them too.
 */
#include "foundation/DateUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/TempDir.h"
#include "support/EnvGuard.h"

namespace kv {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
TDateTime DT(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

// Compares date-times to the millisecond.
#define EXPECT_SAME_TIME(a, b) EXPECT_EQ(DateTimeToMs(a), DateTimeToMs(b))

TEST(DateParts, NamesAndParts) {
  const TDateTime t = DT(2026, 3, 5, 14, 7, 9, 42);  // a Thursday
  EXPECT_EQ(YearOfDate(t), 2026);
  EXPECT_EQ(MonthOfDate(t), 3);
  EXPECT_EQ(DayOfDate(t), 5);
  EXPECT_EQ(IsoDayOfWeek(t), 4);
  EXPECT_EQ(IsoDayOfWeek(D(2026, 3, 8)), 7);
  EXPECT_EQ(DayNameShort(t), "Do");
  EXPECT_EQ(DayNameLong(t), "Donnerstag");
  EXPECT_EQ(DayNameShort(D(2026, 3, 8)), "So");
  // The expected names are UTF-8, with the two bytes C3 A4 for the umlaut. The hex escape ends at
  // the r, which is no hex digit.
  EXPECT_EQ(MonthNameShort(t), "M\xC3\xA4r");
  EXPECT_EQ(MonthNameLong(t), "M\xC3\xA4rz");
  EXPECT_EQ(MonthNameLongOf(12), "Dezember");
  EXPECT_EQ(DayNameShortOf(1), "Mo");
  // Day numbers run from 1 for Monday to 7 for Sunday, and a number past that gives an empty name.
  EXPECT_EQ(DayNameShortOf(8), "");
  EXPECT_EQ(SecondOfTime(t), 9);
  EXPECT_EQ(MinuteOfDay(t), 14 * 60 + 7);
  EXPECT_EQ(SecondOfDay(t), 14 * 3600 + 7 * 60 + 9);
  EXPECT_SAME_TIME(DateOnly(t), D(2026, 3, 5));
  EXPECT_SAME_TIME(TimeOnly(t), EncodeTime(14, 7, 9, 0));  // milliseconds dropped
  // NaN is no point in time and must come out as midnight, not as NaN, which would compare unequal
  // even to itself.
  EXPECT_EQ(TimeOnly(std::nan("")), 0.0);
}

TEST(DateParts, MonthAndYearBounds) {
  // Each row names the function to call, so functions of the same signature share one loop.
  struct Case {
    TDateTime (*fn)(TDateTime);
    TDateTime in, out;
  };
  // The rows starting on 31 March matter for the previous month: February has no day 31, so
  // keeping the day while stepping back would go wrong. The January rows have to step back into
  // the year before.
  const std::vector<Case> cases = {
      {FirstOfMonth, DT(2024, 2, 15, 10, 0, 0), D(2024, 2, 1)},
      {LastOfMonth, D(2024, 2, 15), D(2024, 2, 29)},
      {LastOfMonthDate, D(2025, 2, 15), D(2025, 2, 28)},
      {FirstOfMonthDate, D(2025, 12, 31), D(2025, 12, 1)},
      {FirstOfPrevMonth, D(2024, 3, 31), D(2024, 2, 1)},
      {LastOfPrevMonth, D(2024, 3, 31), D(2024, 2, 29)},
      {FirstOfPrevMonth, D(2026, 1, 10), D(2025, 12, 1)},
      {LastOfPrevMonth, D(2026, 1, 10), D(2025, 12, 31)},
      {FirstOfYear, D(2026, 7, 4), D(2026, 1, 1)},
      {LastOfYear, D(2026, 7, 4), D(2026, 12, 31)},
      {FirstOfPrevYear, D(2026, 7, 4), D(2025, 1, 1)},
      {LastOfPrevYear, D(2026, 7, 4), D(2025, 12, 31)},
  };
  for (const Case& c : cases) EXPECT_SAME_TIME(c.fn(c.in), c.out) << DateTimeStampText(c.in);
}

TEST(DateWeek, WeekNumbers) {
  struct Case {
    TDateTime date;
    int week;
  };
  // The number changes on Sunday: Saturday 10 January 2026 is still week 1, Sunday the 11th is
  // week 2. In the years here that start on a Thursday, Friday or Saturday, the days before the
  // first Sunday get 53 or 52. The years that start on a Sunday or Monday begin with week 1 at
  // once.
  const std::vector<Case> cases = {
      {D(2026, 1, 1), 53},  {D(2026, 1, 2), 53},  {D(2026, 1, 3), 53},  // 1.1. a Thursday
      {D(2026, 1, 4), 1},   {D(2026, 1, 10), 1},  {D(2026, 1, 11), 2},
      {D(2024, 1, 1), 1},   {D(2024, 1, 6), 1},   {D(2024, 1, 7), 2},   // 1.1. a Monday
      {D(2024, 12, 31), 53}, {D(2024, 3, 1), 9},
      {D(2021, 1, 1), 52},  {D(2021, 1, 2), 52},  {D(2021, 1, 3), 1},   // 1.1. a Friday
      {D(2022, 1, 1), 52},  {D(2022, 1, 2), 1},                         // 1.1. a Saturday
      {D(2023, 1, 1), 1},   {D(2023, 12, 31), 53},                      // 1.1. a Sunday
      {DT(2026, 1, 4, 23, 59, 59, 999), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(WeekNumber(c.date), c.week) << DateTextDots(c.date);
  EXPECT_EQ(WeekNumberText(D(2026, 1, 4)), "01");
  EXPECT_EQ(WeekNumberText(D(2026, 1, 1)), "53");
  // Sunday counts with the following Monday.
  EXPECT_EQ(WeekNumberSun(D(2023, 12, 31)), 1);
  EXPECT_EQ(WeekNumberSun(D(2026, 1, 11)), WeekNumber(D(2026, 1, 12)));
  // 10 January 2026 is a Saturday, and it keeps its own number; the shift to the next day is for
  // Sundays.
  EXPECT_EQ(WeekNumberSun(D(2026, 1, 10)), WeekNumber(D(2026, 1, 10)));
  EXPECT_EQ(WeekNumberSunText(D(2023, 12, 31)), "01");
}

// The first argument is the chosen weekday, 1 for Monday to 7 for Sunday. On that weekday the code
// is the label of the week; on other days it is T and the number of the day. So with 5, Friday 30
// January 2026 gives the week label M1 and Monday 5 January gives T1.
TEST(DateWeek, RotationCodes) {
  EXPECT_EQ(RotationCode(5, D(2026, 1, 2)), "W1");   // week 53
  EXPECT_EQ(RotationCode(5, D(2026, 1, 30)), "M1");  // week 4
  EXPECT_EQ(RotationCode(5, D(2026, 1, 5)), "T1");   // a Monday
  EXPECT_EQ(RotationCode(5, D(2026, 1, 4)), "T7");   // a Sunday
  EXPECT_EQ(RotationCode(5, D(2025, 12, 26)), "Q5"); // week 52
  EXPECT_EQ(RotationCode(1, D(2026, 1, 5)), "W1");   // week 1 on the chosen Monday

  // Over two years of Fridays every week gets the label of the rotation table.
  const std::map<int, std::string> multiplesOf4 = {
      {4, "M1"},  {8, "M2"},  {12, "Q1"}, {16, "M1"}, {20, "M2"}, {24, "Q2"}, {28, "M1"},
      {32, "M2"}, {36, "Q3"}, {40, "M1"}, {44, "M2"}, {48, "Q4"}, {52, "Q5"},
  };
  int seen = 0;
  // 3 January 2025 is a Friday and steps of 7 days stay on Fridays, so RotationCode takes the week
  // branch each time.
  for (TDateTime d = D(2025, 1, 3); d < D(2027, 1, 1); d += 7) {
    const int w = WeekNumber(d);
    std::string want;
    if (w % 4 != 0) {
      // Weeks outside the multiples of 4 count W1 to W3 and start over: week 7 gives (7 - 1) % 4 +
      // 1 = 3, and week 53 gives 52 % 4 + 1 = 1.
      want = "W" + std::to_string((w - 1) % 4 + 1);
    } else {
      // at() throws for a missing key, so a multiple of 4 that the table doesn't list fails the
      // test.
      want = multiplesOf4.at(w);
    }
    EXPECT_EQ(RotationCode(5, d), want) << DateTextDots(d) << " week " << w;
    ++seen;
  }
  // The loop visits 52 Fridays in each of the two years, 104 in total. This check fails if the
  // loop ends early and the comparisons above hardly ran.
  EXPECT_GT(seen, 100);
}

// Days are added first, then years and months, and a day the target month lacks is cut to its last
// day. With the month first, 30 January 2026 plus one month and one day would end on 1 March
// instead of 28 February.
TEST(DateArithmetic, IncDate) {
  struct Case {
    TDateTime in;
    int y, m, d;
    TDateTime out;
  };
  const std::vector<Case> cases = {
      {D(2026, 1, 31), 0, 1, 0, D(2026, 2, 28)},
      {D(2024, 1, 31), 0, 1, 0, D(2024, 2, 29)},
      {D(2024, 2, 29), 1, 0, 0, D(2025, 2, 28)},
      {D(2024, 2, 29), 4, 0, 0, D(2028, 2, 29)},
      {D(2026, 1, 30), 0, 1, 1, D(2026, 2, 28)},  // days first: 31.1., then one month
      {D(2026, 3, 31), 0, -1, 0, D(2026, 2, 28)},
      {D(2026, 1, 15), 0, -13, 0, D(2024, 12, 15)},
      {D(2026, 1, 1), 0, 0, -1, D(2025, 12, 31)},
      {DT(2026, 1, 31, 8, 30, 0, 5), 0, 1, 0, DT(2026, 2, 28, 8, 30, 0, 5)},  // time kept
      {D(9999, 6, 1), 1, 0, 0, D(9999, 6, 1)},  // no valid date: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_SAME_TIME(IncDate(c.in, c.y, c.m, c.d), c.out) << DateTimeStampText(c.in);
  }
}

TEST(DateArithmetic, IncDateTime) {
  struct Case {
    TDateTime in;
    int y, mo, d, h, mi, s;
    TDateTime out;
  };
  // Time parts carry into the date in both directions: 1 March 00:30 minus 61 minutes is 28
  // February 23:29. Milliseconds are kept, and a sum past the year 9999 returns the input
  // unchanged.
  const std::vector<Case> cases = {
      {DT(2025, 12, 31, 23, 59, 30, 250), 0, 0, 0, 0, 0, 45, DT(2026, 1, 1, 0, 0, 15, 250)},
      {DT(2026, 1, 1, 0, 0, 10), 0, 0, 0, 0, 0, -20, DT(2025, 12, 31, 23, 59, 50)},
      {DT(2026, 3, 1, 0, 30, 0), 0, 0, 0, 0, -61, 0, DT(2026, 2, 28, 23, 29, 0)},
      {DT(2026, 1, 1, 12, 0, 0), 0, 0, 0, 36, 0, 0, DT(2026, 1, 3, 0, 0, 0)},
      {DT(2024, 2, 29, 6, 0, 0, 7), 1, 0, 0, 0, 0, 0, DT(2025, 2, 28, 6, 0, 0, 7)},
      {DT(2026, 1, 31, 6, 0, 0), 0, 1, 0, 0, 0, 0, DT(2026, 2, 28, 6, 0, 0)},
      {DT(2026, 1, 31, 23, 0, 0), 0, 1, 0, 2, 0, 0, DT(2026, 3, 1, 1, 0, 0)},  // 1.2. + 1 month
      {DT(9999, 12, 31, 23, 0, 0), 0, 0, 0, 2, 0, 0, DT(9999, 12, 31, 23, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_SAME_TIME(IncDateTime(c.in, c.y, c.mo, c.d, c.h, c.mi, c.s), c.out)
        << DateTimeStampText(c.in);
  }
}

// IncTimeWrap drops the date and wraps at 24 hours: 22:00 plus 7205 seconds is 24:00:05, so
// 00:00:05. It also wraps over several days, as 01:00 minus 49 hours is 48 hours before midnight
// and gives 00:00.
TEST(DateArithmetic, TimeOfDay) {
  EXPECT_SAME_TIME(IncTimeWrap(EncodeTime(23, 30, 0), 1, 0, 0), EncodeTime(0, 30, 0));
  EXPECT_SAME_TIME(IncTimeWrap(EncodeTime(0, 10, 0), 0, -20, 0), EncodeTime(23, 50, 0));
  EXPECT_SAME_TIME(IncTimeWrap(DT(2026, 3, 5, 22, 0, 0), 0, 0, 7205), EncodeTime(0, 0, 5));
  EXPECT_SAME_TIME(IncTimeWrap(EncodeTime(1, 0, 0), -49, 0, 0), EncodeTime(0, 0, 0));

  const TDateTime t = DT(2026, 3, 5, 14, 7, 9, 42);
  // A part out of range leaves that part as it was: hour 25 keeps 14 and second -1 keeps 9, while
  // minute 5 is taken.
  EXPECT_SAME_TIME(SetTimeParts(t, 25, 5, -1), DT(2026, 3, 5, 14, 5, 9, 42));
  EXPECT_SAME_TIME(SetTimeParts(t, 0, 60, 0), DT(2026, 3, 5, 0, 7, 0, 42));

  // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
  const DhmsParts p = SplitSeconds(90061);
  EXPECT_EQ(p.days, 1);
  EXPECT_EQ(p.hours, 1);
  EXPECT_EQ(p.minutes, 1);
  EXPECT_EQ(p.seconds, 1);
  EXPECT_EQ(SplitSeconds(-5).seconds, 0);
  EXPECT_EQ(SplitSeconds(86399).hours, 23);

  EXPECT_EQ(JoinSeconds(1, 1, 1, 1), 90061);
  // 24855 days, 3 hours, 14 minutes and 7 seconds make exactly the largest signed 32-bit number.
  // One second more no longer fits and gives 0.
  EXPECT_EQ(JoinSeconds(24855, 3, 14, 7), 2147483647);
  EXPECT_EQ(JoinSeconds(24855, 3, 14, 8), 0);  // overflow
  EXPECT_EQ(JoinSeconds(30000, 0, 0, 0), 0);
}

TEST(DateArithmetic, FileTime) {
  const std::int64_t sec = 1772719629;  // a moment in March 2026
  // File times count nanoseconds since 1970, so 42000000 of them are the 42 milliseconds.
  EXPECT_SAME_TIME(FileTimeToLocalDateTime(sec * 1000000000 + 42000000),
                   UnixToDateTime(sec, 42));
  // One millisecond before 1970 has to round down to second -1 with 999 milliseconds. Cutting
  // toward zero would give second 0 and a negative rest.
  EXPECT_SAME_TIME(FileTimeToLocalDateTime(-1000000), UnixToDateTime(-1, 999));
}

TEST(DateTexts, FixedForms) {
  const TDateTime t = DT(2026, 3, 5, 14, 7, 9, 42);
  struct Case {
    std::string got, want;
  };
  // Parts are padded with zeros to a fixed width, so year 87 becomes 0087 and 7 milliseconds
  // become 007. NaN prints as day zero of TDateTime, 30 December 1899.
  const std::vector<Case> cases = {
      {DateTextSep("/", t), "2026/03/05"},
      {YearMonthText("-", t), "2026-03"},
      {DateTextDots(t), "2026.03.05"},
      {DateTextDMY(t), "05.03.2026"},
      {GermanDateText(t), "05.03.2026"},
      {DateTextCompact(t), "20260305"},
      {YearMonthCompact(t), "202603"},
      {YearText(t), "2026"},
      {MonthText(t), "03"},
      {DayText(t), "05"},
      {HourText(t), "14"},
      {MinuteText(t), "07"},
      {SecondText(t), "09"},
      {MilliText(t), "042"},
      {MilliText(DT(2026, 1, 1, 0, 0, 0, 7)), "007"},
      {TimeTextCompact(t), "140709042"},
      {TimeTextSep(".", t), "14.07.09"},
      {TimeText(t), "14:07:09"},
      {TimeMsTextSep("_", t), "14_07_09_042"},
      {TimeMsText(t), "14:07:09:042"},
      {FileDateText(t), "2026-03-05"},
      {DateTimeStampText(t), "2026.03.05-14:07:09:042"},
      {FileStampText(t), "2026-03-05_14-07-09-042"},
      {CompactStamp(t), "20260305140709042"},
      {DateTimeStampText(DT(2026, 3, 5, 23, 59, 59, 999)), "2026.03.05-23:59:59:999"},
      {DateTextDots(D(87, 1, 2)), "0087.01.02"},
      {DateTimeStampText(std::nan("")), "1899.12.30-00:00:00:000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TDateTime FixedClock() { return EncodeDateTime(2026, 3, 5, 14, 7, 9, 42); }

TEST(DateTexts, NowAndLogLines) {
  // Locale() hands out settings the whole process shares, so they are copied here and put back at
  // the end.
  const FormatSettings saved = Locale();
  Locale().LongTimeFormat = "hh:nn:ss";
  Locale().TimeSeparator = ':';
  SetClockForTesting(FixedClock);
  EXPECT_EQ(NowStampText(), "2026.03.05-14:07:09:042");
  // The number is the 17 digits of the compact stamp followed by two zeros. Its 19 digits still
  // fit a signed 64-bit integer.
  EXPECT_EQ(NowStampInt64(), 2026030514070904200LL);
  EXPECT_EQ(LogDateTimeText(FixedClock()), "05.03.2026 - 14:07:09 Do");
  EXPECT_EQ(LogDateTimeText(std::nan("")), "00.00.0000 - 00:00:00 --");
  // 1e9 days lie far beyond the year 9999, so the line shows the same placeholder as for NaN.
  EXPECT_EQ(LogDateTimeText(1e9), "00.00.0000 - 00:00:00 --");
  Locale().LongTimeFormat = "hh.nn";
  EXPECT_EQ(LogDateTimeText(FixedClock()), "05.03.2026 - 14.07 Do");
  SetClockForTesting(nullptr);
  Locale() = saved;
}

// A moment no other test uses, so this process has handed out no later name yet.
TDateTime TempClock() { return EncodeDateTime(2098, 5, 6, 7, 8, 9, 100); }

TEST(DateTexts, TempFileNames) {
  test::TempDir temp;
  const std::string dir = temp.Root();
  const test::EnvGuard tmpDir("TMPDIR", dir);
  SetClockForTesting(TempClock);

  EXPECT_EQ(MakeTempFileName("TMP"), dir + "/2098-05-06_07-08-09-100.TMP");
  // Same clock again: the stamp moves on, a name is never handed out twice.
  EXPECT_EQ(MakeTempFileName(""), dir + "/2098-05-06_07-08-09-101");
  // Names that already exist are skipped.
  std::ofstream(dir + "/karvenoSetup-2098-05-06_07-08-09-102.exe") << "x";
  std::ofstream(dir + "/karvenoSetup-2098-05-06_07-08-09-103.exe") << "x";
  // After 101 the next free stamp would be 102. That name and 103 exist as files for this prefix
  // and extension, so the name gets 104, and the calls below go on from there.
  EXPECT_EQ(MakeTempFileNameEx("karvenoSetup", "", "exe"),
            dir + "/karvenoSetup-2098-05-06_07-08-09-104.exe");
  // The parts are prefix, stamp, suffix and extension. An empty part also drops its dash or dot.
  EXPECT_EQ(MakeTempFileNameEx("", "part", "txt"), dir + "/2098-05-06_07-08-09-105-part.txt");
  EXPECT_EQ(MakeTempFileNameEx("a", "b", ""), dir + "/a-2098-05-06_07-08-09-106-b");

  SetClockForTesting(nullptr);
}

}  // namespace
}  // namespace kv
