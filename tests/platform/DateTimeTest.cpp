/*
 * Tests the conversion between calendar parts and TDateTime, a count of days from 30 December 1899
 * whose fraction is the time of day, and the texts, clock and time zone handling built on it. The
 * wanted texts are German, so the tests count on German settings being in force at the start.
 * Locale(), the replaceable clock and TZ belong to the whole process: a test that changes one puts
 * it back, TZ through ZoneGuard and the other two by its own statements.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/DateTime.h"
#include "support/EnvGuard.h"

using namespace kv;

namespace {

// TZ for a test, and the C library told of it; the zone of before, however the test ends.
class ZoneGuard {
 public:
  // TZ is put back here and not left to the member's destructor, which runs after this body: tzset
  // must read the restored value.
  ~ZoneGuard() {
    tz_.Restore();
    ::tzset();
  }
  // nullptr: unset.
  void Set(const char* zone) const {
    // An empty string is set as it is and not taken as unset: the C library reads an empty TZ as
    // UTC, but an unset one as the system's zone.
    if (zone) tz_.Set(zone);
    else tz_.Unset();
    ::tzset();
  }

 private:
  kv::test::EnvGuard tz_{"TZ"};
};

}  // namespace

TEST(DateTime, EpochAndKnownDays) {
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(EncodeDate(2026, 12, 15), 46371.0);
  // The whole part gives the date, the fraction the time: 0.75 of 24 hours is 18:00.
  const DateParts p = DecodeDate(46371.75);
  EXPECT_EQ(p.year, 2026);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 15);
  const TimeParts t = DecodeTime(46371.75);
  EXPECT_EQ(t.hour, 18);
  EXPECT_EQ(t.minute, 0);
}

TEST(DateTime, MillisecondsSurviveRoundTrip) {
  // 42 ms is 42/86400000 of a day, which has no exact binary fraction, so a decoder that cut off
  // instead of rounding could read 41.
  const TDateTime dt = EncodeDateTime(2026, 3, 5, 14, 7, 9, 42);
  const TimeParts t = DecodeTime(dt);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(t.ms, 42);
  // 23:59:59.999 must not round into the next day.
  const TDateTime late = EncodeDateTime(2026, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(DecodeDate(late).day, 31);
  EXPECT_EQ(DecodeTime(late).ms, 999);
}

TEST(DateTime, Weekdays) {
  const TDateTime thu = EncodeDate(2026, 1, 1);
  EXPECT_EQ(DayOfWeek(thu), 5);     // Sunday = 1
  EXPECT_EQ(DayOfTheWeek(thu), 4);  // Monday = 1
  // A Sunday is the last day in the numbering from Monday, so it gives 7 and not 0.
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2026, 1, 4)), 7);
  EXPECT_EQ(DayOfYear(EncodeDate(2024, 12, 31)), 366);
}

TEST(DateTime, InvalidDatesAreRefused) {
  TDateTime out = 0;
  // The Try functions answer an impossible date or time with false, while EncodeDate throws for
  // it.
  EXPECT_FALSE(TryEncodeDate(2025, 2, 29, out));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, out));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
  EXPECT_THROW(EncodeDate(2026, 13, 1), std::invalid_argument);
}

TEST(DateTime, FormatPictures) {
  // Day, month and minute have one digit here, so padded and short pictures give different texts.
  // "mm" is the month, but the minute after "hh": 03 in "dd.mm.yyyy", 07 in "hh:mm".
  const TDateTime dt = EncodeDateTime(2026, 3, 5, 14, 7, 9, 42);
  struct Case {
    const char* pic;
    const char* want;
  } cases[] = {
      {"dd.mm.yyyy", "05.03.2026"},
      {"hh:nn:ss", "14:07:09"},
      {"hh:mm", "14:07"},
      {"d.m.yy", "5.3.26"},
      {"ddd dddd", "Do Donnerstag"},
      {"mmm mmmm", "M\xC3\xA4r M\xC3\xA4rz"},
      {"yyyy-mm-dd_hh-nn-ss-zzz", "2026-03-05_14-07-09-042"},
      {"'Tag' d", "Tag 5"},
      {"c", "05.03.2026 14:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pic, dt), c.want) << c.pic;
  // At midnight the time is left out altogether.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), "05.03.2026");
}

// DateTimeToStr writes the usual formats straight from the parts; it must read as the
// formats themselves would, and another locale's formats still take the general way.
TEST(DateTime, DateTimeToStrMatchesItsFormats) {
  const struct {
    const char* name;
    TDateTime dt;
  } cases[] = {{"midnight", EncodeDate(2026, 3, 5)},
               {"afternoon", EncodeDate(2026, 12, 31) + EncodeTime(23, 59, 58, 0)},
               {"early year", EncodeDate(1601, 1, 1) + EncodeTime(0, 0, 1, 0)},
               {"millisecond only", EncodeDate(1999, 7, 9) + EncodeTime(0, 0, 0, 5)}};
  FormatSettings& fs = Locale();
  const FormatSettings saved = fs;
  for (const auto& c : cases) {
    const TimeParts t = DecodeTime(c.dt);
    // Milliseconds count although they are not shown: 5 ms after midnight is written with "
    // 00:00:00", midnight itself without a time.
    const bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0 && t.ms == 0;
    const std::string want = FormatDateTime("dd.mm.yyyy", c.dt) + (midnight ? "" : " " + FormatDateTime("hh:nn:ss", c.dt));
    EXPECT_EQ(DateTimeToStr(c.dt), want) << c.name;
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.TimeSeparator = '.';
    // Formatted after the settings were changed, so both sides of the comparison see the same
    // separator.
    const std::string other = FormatDateTime("yyyy-mm-dd", c.dt) + (midnight ? "" : " " + FormatDateTime("hh:nn:ss", c.dt));
    EXPECT_EQ(DateTimeToStr(c.dt), other) << c.name;
    // The next case first checks the usual formats again, so the settings must be back before the
    // round ends.
    fs = saved;
  }
}

TEST(DateTime, ParsingFollowsLocale) {
  TDateTime out = 0;
  ASSERT_TRUE(TryStrToDate("5.3.2026", out));
  EXPECT_DOUBLE_EQ(out, EncodeDate(2026, 3, 5));
  // A year of two digits is read as one of this century: 26 is 2026.
  ASSERT_TRUE(TryStrToDate("05.03.26", out));
  EXPECT_DOUBLE_EQ(out, EncodeDate(2026, 3, 5));
  // The text has the right form, but February has no 31st, so the form alone is not enough.
  EXPECT_FALSE(TryStrToDate("31.02.2026", out));
  EXPECT_FALSE(TryStrToDate("abc", out));
  ASSERT_TRUE(TryStrToTime("23:50", out));
  EXPECT_DOUBLE_EQ(out, EncodeTime(23, 50, 0));
  ASSERT_TRUE(TryStrToTime("06:00:30", out));
  EXPECT_FALSE(TryStrToTime("25:00", out));
  ASSERT_TRUE(TryStrToDateTime("05.03.2026 14:07:09", out));
  EXPECT_DOUBLE_EQ(out, EncodeDateTime(2026, 3, 5, 14, 7, 9));
}

namespace {
TDateTime FixedClock() { return EncodeDateTime(2026, 12, 15, 10, 0, 0); }
}  // namespace

TEST(DateTime, ClockCanBeReplaced) {
  SetClockForTesting(&FixedClock);
  EXPECT_DOUBLE_EQ(Now(), FixedClock());
  // Today is the same clock without its time: 10:00 is cut off and the whole day remains.
  EXPECT_DOUBLE_EQ(Today(), EncodeDate(2026, 12, 15));
  // nullptr brings the real clock back; without it later tests in this process would still see the
  // fixed time.
  SetClockForTesting(nullptr);
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// The zone is named once at start; the local times stay those of the zone in force.
// The local time of a Unix time is what localtime_r says, around the changes of offset
// too, for zones with odd offsets and leap seconds, and after the zone was changed.
TEST(DateTime, LocalTimeIsLocaltimesAroundEveryChangeOfOffset) {
  struct Row {
    const char* name;
    const char* zone;
    std::time_t around;  // a change of offset, or any time
  };
  // The order matters: UTC follows Berlin at the same instant, and Berlin returns at the end, so
  // an offset kept from an earlier row would give wrong hours.
  const Row rows[] = {
      {"Berlin into summer time", "Europe/Berlin", 1774746000},        // 2026-03-29 01:00 UTC
      {"Berlin out of summer time", "Europe/Berlin", 1792890000},      // 2026-10-25 01:00 UTC
      {"UTC after Berlin", "", 1792890000},
      {"half an hour of summer time", "Australia/Lord_Howe", 1775318400},  // 2026-04-05 (about)
      {"five and a half hours ahead", "Asia/Kolkata", 1751371200},
      {"leap seconds counted", "right/UTC", 1483228800},               // 2017-01-01, after a leap second
      {"before 1970", "America/New_York", -300000000},
      {"Berlin again", "Europe/Berlin", 1774746000},
  };
  const ZoneGuard zone;
  for (const Row& r : rows) {
    zone.Set(r.zone);
    // Covers two hours on both sides in steps of 7 seconds, and single seconds close to the
    // change: the steps land on -60, then -53, and from there t moves by 1 up to +60.
    for (std::time_t t = r.around - 7200; t <= r.around + 7200; t += (t > r.around - 60 && t < r.around + 60) ? 1 : 7) {
      std::tm want{}, got{};
      ASSERT_NE(localtime_r(&t, &want), nullptr);
      LocalDateTimeOf(t, got);
      ASSERT_TRUE(want.tm_year == got.tm_year && want.tm_mon == got.tm_mon && want.tm_mday == got.tm_mday &&
                  want.tm_hour == got.tm_hour && want.tm_min == got.tm_min && want.tm_sec == got.tm_sec)
          << r.name << " at " << t;
    }
  }
}

TEST(DateTime, TimeZoneIsNamedOnceAndKeepsItsTimes) {
  struct Row {
    const char* name;
    const char* given;  // TZ before, nullptr for unset
    const char* after;
  };
  const Row rows[] = {
      {"unset: the system's zone file", nullptr, ":/etc/localtime"},
      {"a named zone stays", "Europe/Berlin", "Europe/Berlin"},
      {"empty (UTC) stays", "", ""},
  };
  const ZoneGuard zone;
  const std::time_t summer = 1751371200;  // 2025-07-01 12:00 UTC
  const std::time_t winter = 1735732800;  // 2025-01-01 12:00 UTC
  for (const Row& r : rows) {
    zone.Set(r.given);
    // Taken before the zone is settled, these are the values wanted afterwards. One time in summer
    // and one in winter show whether the change of offset survives, not just one offset.
    const TDateTime beforeSummer = UnixToDateTime(summer);
    const TDateTime beforeWinter = UnixToDateTime(winter);
    SettleTimeZone();
    ASSERT_NE(std::getenv("TZ"), nullptr) << r.name;
    EXPECT_STREQ(std::getenv("TZ"), r.after) << r.name;
    EXPECT_DOUBLE_EQ(UnixToDateTime(summer), beforeSummer) << r.name;
    EXPECT_DOUBLE_EQ(UnixToDateTime(winter), beforeWinter) << r.name;
    // The way back must use the zone's offset too; for Berlin in winter the result would otherwise
    // be 3600 seconds off.
    EXPECT_EQ(DateTimeToUnix(beforeWinter), winter) << r.name;
  }
}
