/*
 * Calculates with dates held as a count of days whose fraction is the time of day, and turns them
 * into German or fixed-form texts. The readers of parts pass their value through Safe, so a value
 * that is no date is read as day 0, while the arithmetic hands such a value back unchanged. Shifts
 * split a value into whole days and milliseconds of the day, work on integers and join the two
 * again. Temp file names build on the same stamp texts and share one last-used stamp under a
 * mutex.
 */
#include "foundation/DateUtils.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "foundation/NumberFormat.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"

namespace kv {
namespace {

constexpr std::int64_t kMsDay = 86400000;

// Monday comes first, so an ISO weekday minus one is the index.
const std::array<const char*, 7> kDayShort{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
const std::array<const char*, 7> kDayLong{"Montag",   "Dienstag", "Mittwoch", "Donnerstag",
                                          "Freitag",  "Samstag",  "Sonntag"};
// \xC3\xA4 is "ä" in UTF-8. A hex escape runs on over hex digits, so the letter after it must not
// be one; "r" is not.
const std::array<const char*, 12> kMonthShort{"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                              "Jul", "Aug", "Sep",         "Okt", "Nov", "Dez"};
const std::array<const char*, 12> kMonthLong{"Januar",    "Februar", "M\xC3\xA4rz", "April",
                                             "Mai",       "Juni",    "Juli",        "August",
                                             "September", "Oktober", "November",    "Dezember"};
// Month lengths of the week-number rule (leap day added separately).
constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A value that is no date (NaN, infinite, outside 0001..9999) reads as day 0, so the
// fixed-form texts never see garbage.
bool IsDateValue(TDateTime dt) { return std::isfinite(dt) && dt >= -693593.0 && dt < 2958466.0; }
TDateTime Safe(TDateTime dt) { return IsDateValue(dt) ? dt : 0.0; }

// Rounds down, not toward zero: -1 ms belongs to day -1, where plain division would give day 0.
// MsOfDay is its counterpart and is never negative.
std::int64_t WholeDays(TDateTime dt) {
  const std::int64_t ms = DateTimeToMs(dt);
  std::int64_t d = ms / kMsDay;
  if (ms < 0 && ms % kMsDay != 0) --d;
  return d;
}

std::int64_t MsOfDay(TDateTime dt) {
  std::int64_t ms = DateTimeToMs(dt) % kMsDay;
  if (ms < 0) ms += kMsDay;
  return ms;
}

// Joins what WholeDays and MsOfDay split. The fraction is added for negative days too, so it
// counts forward from the start of the day.
TDateTime FromDaysMs(std::int64_t days, std::int64_t msOfDay) {
  return static_cast<double>(days) + static_cast<double>(msOfDay) / kMsPerDay;
}

std::string Pad(std::int64_t v, int width) { return ZeroPad(width, v); }

std::string Y(TDateTime dt) { return Pad(DecodeDate(Safe(dt)).year, 4); }
std::string M(TDateTime dt) { return Pad(DecodeDate(Safe(dt)).month, 2); }
std::string D(TDateTime dt) { return Pad(DecodeDate(Safe(dt)).day, 2); }

// Decodes once, so the three parts come from the same time; an empty separator gives "070809".
std::string HmsSep(std::string_view sep, TDateTime dt) {
  const TimeParts t = DecodeTime(Safe(dt));
  std::string s = Pad(t.hour, 2);
  s.append(sep);
  s += Pad(t.minute, 2);
  s.append(sep);
  s += Pad(t.second, 2);
  return s;
}

// Adds months as the platform's month increment does: a day beyond the new month's end
// becomes its last day. False when the year leaves 1..9999.
bool AddMonths(int& year, int& month, int& day, std::int64_t months) {
  // Counts months from year 0: January 2024 plus 1 is 2024 * 12 + 0 + 1 = 24289, which divides
  // into year 2024 and remainder 1, February. In 64 bits no int of months can overflow it.
  const std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + months;
  std::int64_t y = total / 12;
  std::int64_t m = total % 12;
  if (m < 0) {
    m += 12;
    --y;
  }
  // Leaves before anything is assigned, so the caller's parts are unchanged on failure.
  if (y < 1 || y > 9999) return false;
  year = static_cast<int>(y);
  month = static_cast<int>(m) + 1;
  // The last day is taken from the new month and year: 31 January 2024 plus one month becomes 29
  // February.
  const int last = DaysInMonth(year, month);
  if (day > last) day = last;
  return true;
}

// Guards g_lastTempMs from the reading of the clock until the new stamp is stored, so two threads
// cannot get the same name.
std::mutex g_tempMutex;
// Starts at the lowest value so that the first call uses the clock as it is.
std::int64_t g_lastTempMs = std::numeric_limits<std::int64_t>::min();

// A time-stamped name in the temp folder that this process has not handed out before
// and that does not exist yet: the stamp moves on by a millisecond until it is free.
std::string UniqueTempName(std::string_view prefix, std::string_view suffix,
                           std::string_view extension) {
  const std::lock_guard<std::mutex> lock(g_tempMutex);
  std::int64_t ms = DateTimeToMs(Now());
  // Covers a second call within the same millisecond and a clock that was set back: the stamp
  // still moves past the last one handed out.
  if (ms <= g_lastTempMs) ms = g_lastTempMs + 1;
  const std::string dir = TempDir();
  std::string name;
  for (int attempt = 0; attempt < 100000; ++attempt, ++ms) {
    name = dir + "/";
    if (!prefix.empty()) {
      name.append(prefix);
      name += "-";
    }
    // The stamp text ends in milliseconds, so each step of ms gives a different name.
    name += FileStampText(MsToDateTime(ms));
    if (!suffix.empty()) {
      name += "-";
      name.append(suffix);
    }
    if (!extension.empty()) {
      name += ".";
      name.append(extension);
    }
    // Leaving by break skips the ++ms, so the stamp stored below is the one in the name. The file
    // itself is not created here.
    if (!PathExists(name)) break;
  }
  g_lastTempMs = ms;
  return name;
}

}  // namespace

// ---- date parts and calendar -----------------------------------------------------

int YearOfDate(TDateTime dt) { return DecodeDate(Safe(dt)).year; }
int MonthOfDate(TDateTime dt) { return DecodeDate(Safe(dt)).month; }
int DayOfDate(TDateTime dt) { return DecodeDate(Safe(dt)).day; }
int IsoDayOfWeek(TDateTime dt) { return DayOfTheWeek(Safe(dt)); }

// 1 gives "Mo" and 7 "So"; a number outside 1 to 7 gives an empty text, as the other name lookups
// do outside their range.
std::string DayNameShortOf(int isoDay) {
  return isoDay >= 1 && isoDay <= 7 ? kDayShort[static_cast<std::size_t>(isoDay - 1)] : "";
}
std::string DayNameLongOf(int isoDay) {
  return isoDay >= 1 && isoDay <= 7 ? kDayLong[static_cast<std::size_t>(isoDay - 1)] : "";
}
std::string MonthNameShortOf(int month) {
  return month >= 1 && month <= 12 ? kMonthShort[static_cast<std::size_t>(month - 1)] : "";
}
std::string MonthNameLongOf(int month) {
  return month >= 1 && month <= 12 ? kMonthLong[static_cast<std::size_t>(month - 1)] : "";
}
std::string DayNameShort(TDateTime dt) { return DayNameShortOf(IsoDayOfWeek(dt)); }
std::string DayNameLong(TDateTime dt) { return DayNameLongOf(IsoDayOfWeek(dt)); }
std::string MonthNameShort(TDateTime dt) { return MonthNameShortOf(MonthOfDate(dt)); }
std::string MonthNameLong(TDateTime dt) { return MonthNameLongOf(MonthOfDate(dt)); }

int WeekNumber(TDateTime dt) {
  const DateParts p = DecodeDate(Safe(dt));
  // Weekday of 1 January, Sunday = 1 ... Saturday = 7.
  const int a = DayOfWeek(EncodeDate(p.year, 1, 1));
  const int c = a == 5 ? 53 : (a == 6 || a == 7) ? 52 : 1;
  // Builds the day of the year: 5 March 2024 is 5 + 31 + 28 = 64, and the leap day below makes it
  // 65.
  int n = p.day;
  for (int m = 1; m < p.month; ++m) n += kMonthDays[static_cast<std::size_t>(m - 1)];
  // The rule's own leap year: every fourth year, no century exception.
  if (p.month > 2 && p.year % 4 == 0) ++n;
  const int d = (n + a - 2) / 7;
  if (d == 0) return c;
  return c == 1 ? d + 1 : d;
}

std::string WeekNumberText(TDateTime dt) { return ZeroPadFixed(2, WeekNumber(dt)); }

// A Sunday takes the number of the Monday after it, even across the year's end: Sunday 31 December
// 2023 gets that of 1 January 2024.
int WeekNumberSun(TDateTime dt) {
  return DayOfWeek(Safe(dt)) == 1 ? WeekNumber(Safe(dt) + 1) : WeekNumber(dt);
}

std::string WeekNumberSunText(TDateTime dt) { return ZeroPadFixed(2, WeekNumberSun(dt)); }

TDateTime FirstOfMonth(TDateTime dt) {
  const DateParts p = DecodeDate(Safe(dt));
  return EncodeDate(p.year, p.month, 1);
}
TDateTime LastOfMonth(TDateTime dt) {
  const DateParts p = DecodeDate(Safe(dt));
  return EncodeDate(p.year, p.month, DaysInMonth(p.year, p.month));
}
TDateTime FirstOfMonthDate(TDateTime dt) { return FirstOfMonth(dt); }
TDateTime LastOfMonthDate(TDateTime dt) { return LastOfMonth(dt); }
// The day before a month's first lies in the month before, whatever its length: 15 March 2024 goes
// to 1 March, 29 February and then 1 February.
TDateTime FirstOfPrevMonth(TDateTime dt) { return FirstOfMonth(FirstOfMonth(dt) - 1); }
TDateTime LastOfPrevMonth(TDateTime dt) { return FirstOfMonth(dt) - 1; }
TDateTime FirstOfYear(TDateTime dt) { return EncodeDate(YearOfDate(dt), 1, 1); }
TDateTime LastOfYear(TDateTime dt) { return EncodeDate(YearOfDate(dt), 12, 31); }
// Year 1 has no year before it in the valid range, so the result stays in year 1; LastOfPrevYear
// does the same.
TDateTime FirstOfPrevYear(TDateTime dt) {
  const int y = YearOfDate(dt);
  return y > 1 ? EncodeDate(y - 1, 1, 1) : FirstOfYear(dt);
}
TDateTime LastOfPrevYear(TDateTime dt) {
  const int y = YearOfDate(dt);
  return y > 1 ? EncodeDate(y - 1, 12, 31) : LastOfYear(dt);
}

TDateTime DateOnly(TDateTime dt) { return static_cast<double>(WholeDays(Safe(dt))); }

// Milliseconds are dropped as well as the date, so two times within the same second compare equal.
TDateTime TimeOnly(TDateTime dt) {
  if (!IsDateValue(dt)) return 0;
  const TimeParts t = DecodeTime(dt);
  return EncodeTime(t.hour, t.minute, t.second, 0);
}

int SecondOfTime(TDateTime dt) { return DecodeTime(Safe(dt)).second; }
int MinuteOfDay(TDateTime dt) {
  const TimeParts t = DecodeTime(Safe(dt));
  return t.hour * 60 + t.minute;
}
int SecondOfDay(TDateTime dt) {
  const TimeParts t = DecodeTime(Safe(dt));
  return t.hour * 3600 + t.minute * 60 + t.second;
}

// Gives the code of a backup rotation slot: "T" and the weekday on all days but the chosen one,
// where the week number decides. A day outside 1 to 7 never matches, so it yields "T" codes only.
std::string RotationCode(int day, TDateTime dt) {
  const int iso = IsoDayOfWeek(dt);
  if (iso != day) return "T" + std::to_string(iso);
  const int w = WeekNumber(dt);
  // Weeks not divisible by four give W1 to W3: week 6 is W2, week 53 is W1.
  if (w % 4 != 0) return "W" + std::to_string((w - 1) % 4 + 1);
  const int m = w / 4;
  // Every fourth week counts as a month m, and three of them form a group. Weeks 4 and 8 give M1
  // and M2, week 12 gives Q1 and week 48 gives Q4.
  const int r = (m - 1) % 3;
  if (r == 0 || r == 1) {
    // Week 52 is m = 13 and would start a new group with M1; it gets its own code instead.
    if (r == 0 && w > 51) return "Q5";
    return "M" + std::to_string(r + 1);
  }
  return "Q" + std::to_string((m - 1) / 3 + 1);
}

// ---- date arithmetic -------------------------------------------------------------

namespace {

// The day moved by months, then by years (a day past the new month's end falls back to
// its last day), with ms as its time of day; the fallback when no date results.
TDateTime MonthsThenYears(std::int64_t dayNo, int months, int years, std::int64_t ms, TDateTime fallback) {
  // Months and years are applied in two steps, each cutting the day to the month's end. 31 January
  // 2023 plus one month and one year passes 28 February 2023 and ends on 28 February 2024; 13
  // months at once would give the 29th.
  const TDateTime shifted = static_cast<double>(dayNo);
  // The caller's days may already have left the calendar, so this is tested before decoding.
  if (!IsDateValue(shifted)) return fallback;
  DateParts p = DecodeDate(shifted);
  if (!AddMonths(p.year, p.month, p.day, months)) return fallback;
  if (!AddMonths(p.year, p.month, p.day, static_cast<std::int64_t>(years) * 12)) return fallback;
  TDateTime r = 0;
  if (!TryEncodeDate(p.year, p.month, p.day, r)) return fallback;
  return FromDaysMs(static_cast<std::int64_t>(r), ms);
}

}  // namespace

// Days are added before months: 30 January 2023 plus one month and one day goes to 31 January,
// then 28 February. The other order would end on 1 March.
TDateTime IncDate(TDateTime dt, int years, int months, int days) {
  if (!IsDateValue(dt)) return dt;
  return MonthsThenYears(WholeDays(dt) + days, months, years, MsOfDay(dt), dt);
}

TDateTime IncDateTime(TDateTime dt, int years, int months, int days, int hours, int minutes,
                      int seconds) {
  if (!IsDateValue(dt)) return dt;
  std::int64_t msOfDay = MsOfDay(dt) + (static_cast<std::int64_t>(hours) * 3600 +
                                        static_cast<std::int64_t>(minutes) * 60 + seconds) *
                                           1000;
  // Whole days in the shifted time move the date: 23:00 plus 2 hours gives carry 1 and 01:00. For
  // 01:00 minus 2 hours the remainder is negative, so a day is borrowed: carry -1 and 23:00.
  std::int64_t carry = msOfDay / kMsDay;
  msOfDay %= kMsDay;
  if (msOfDay < 0) {
    msOfDay += kMsDay;
    --carry;
  }
  return MonthsThenYears(WholeDays(dt) + carry + days, months, years, msOfDay, dt);
}

// Wraps within one day and drops the date: 23:30 plus one hour is 00:30, with no day carried.
TDateTime IncTimeWrap(TDateTime time, int hours, int minutes, int seconds) {
  if (!IsDateValue(time)) return time;
  std::int64_t ms = MsOfDay(time) + (static_cast<std::int64_t>(hours) * 3600 +
                                     static_cast<std::int64_t>(minutes) * 60 + seconds) *
                                        1000;
  ms %= kMsDay;
  if (ms < 0) ms += kMsDay;
  return static_cast<double>(ms) / kMsPerDay;
}

// A part out of its range, such as -1, keeps the present value, so a caller can set just one part.
// Date and milliseconds stay.
TDateTime SetTimeParts(TDateTime dt, int hour, int minute, int second) {
  if (!IsDateValue(dt)) return dt;
  TimeParts t = DecodeTime(dt);
  if (hour >= 0 && hour <= 23) t.hour = hour;
  if (minute >= 0 && minute <= 59) t.minute = minute;
  if (second >= 0 && second <= 59) t.second = second;
  const std::int64_t ms = ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.ms;
  return FromDaysMs(WholeDays(dt), ms);
}

DhmsParts SplitSeconds(std::int64_t seconds) {
  DhmsParts p;
  if (seconds <= 0) return p;
  const std::int64_t days = seconds / 86400;
  // Only the days are capped to fit an int; the smaller parts still come from the true count.
  // 90061 seconds split into 1 day, 1 hour, 1 minute and 1 second.
  p.days = days > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                  : static_cast<int>(days);
  p.hours = static_cast<int>(seconds % 86400 / 3600);
  p.minutes = static_cast<int>(seconds % 3600 / 60);
  p.seconds = static_cast<int>(seconds % 60);
  return p;
}

int JoinSeconds(int days, int hours, int minutes, int seconds) {
  // Each product fits in 64 bits, so the sum is exact before the range check.
  const std::int64_t total = static_cast<std::int64_t>(days) * 86400 +
                             static_cast<std::int64_t>(hours) * 3600 +
                             static_cast<std::int64_t>(minutes) * 60 + seconds;
  // A total beyond int becomes 0, the same as a true zero: 24855 days still fit, 24856 do not.
  if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(total);
}

TDateTime FileTimeToLocalDateTime(std::int64_t unixNanoseconds) {
  const UnixTimespec t = SplitUnixNanoseconds(unixNanoseconds);
  return TimespecToDateTime(t.sec, t.nsec);
}

// ---- date and time texts ---------------------------------------------------------

std::string DateTextSep(std::string_view sep, TDateTime dt) {
  // Year first and padded to fixed widths, so with one separator the texts sort by date.
  std::string s = Y(dt);
  s.append(sep);
  s += M(dt);
  s.append(sep);
  s += D(dt);
  return s;
}
std::string YearMonthText(std::string_view sep, TDateTime dt) {
  std::string s = Y(dt);
  s.append(sep);
  s += M(dt);
  return s;
}
std::string DateTextDots(TDateTime dt) { return DateTextSep(".", dt); }
std::string DateTextDMY(TDateTime dt) { return D(dt) + "." + M(dt) + "." + Y(dt); }
std::string GermanDateText(TDateTime dt) { return DateTextDMY(dt); }
std::string DateTextCompact(TDateTime dt) { return DateTextSep("", dt); }
std::string YearMonthCompact(TDateTime dt) { return YearMonthText("", dt); }
std::string YearText(TDateTime dt) { return Y(dt); }
std::string MonthText(TDateTime dt) { return M(dt); }
std::string DayText(TDateTime dt) { return D(dt); }
std::string HourText(TDateTime dt) { return Pad(DecodeTime(Safe(dt)).hour, 2); }
std::string MinuteText(TDateTime dt) { return Pad(DecodeTime(Safe(dt)).minute, 2); }
std::string SecondText(TDateTime dt) { return Pad(DecodeTime(Safe(dt)).second, 2); }
std::string MilliText(TDateTime dt) { return Pad(DecodeTime(Safe(dt)).ms, 3); }
std::string TimeTextCompact(TDateTime dt) { return HmsSep("", dt) + MilliText(dt); }
std::string TimeTextSep(std::string_view sep, TDateTime dt) { return HmsSep(sep, dt); }
std::string TimeText(TDateTime dt) { return HmsSep(":", dt); }
// The separator also stands before the three-digit milliseconds: "07:08:09:010".
std::string TimeMsTextSep(std::string_view sep, TDateTime dt) {
  std::string s = HmsSep(sep, dt);
  s.append(sep);
  return s + MilliText(dt);
}
std::string TimeMsText(TDateTime dt) { return TimeMsTextSep(":", dt); }
std::string FileDateText(TDateTime dt) { return DateTextSep("-", dt); }

// ---- time stamps -----------------------------------------------------------------

std::string DateTimeStampText(TDateTime dt) {
  return DateTextSep(".", dt) + "-" + TimeMsTextSep(":", dt);
}

std::string NowStampText() { return DateTimeStampText(Now()); }

// Uses no colon or slash, so the text can be part of a file name: "2024-03-05_07-08-09-010".
std::string FileStampText(TDateTime dt) {
  return DateTextSep("-", dt) + "_" + TimeMsTextSep("-", dt);
}

std::string CompactStamp(TDateTime dt) { return DateTextCompact(dt) + TimeTextCompact(dt); }

std::int64_t NowStampInt64() {
  // 17 digits of date and time plus "00" make 19, which fit a signed 64-bit number for years up to
  // 9222.
  const std::string digits = CompactStamp(Now()) + "00";
  std::int64_t v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

std::string LogDateTimeText(TDateTime dt) {
  // A log line shows this placeholder instead of day 0, which would look like a real date.
  if (!IsDateValue(dt)) return "00.00.0000 - 00:00:00 --";
  return DateTextDMY(dt) + " - " + FormatDateTime(Locale().LongTimeFormat, dt) + " " +
         DayNameShort(dt);
}

// With no prefix or suffix their dashes are left out too. The extension is given without its dot.
std::string MakeTempFileName(std::string_view extension) {
  return UniqueTempName({}, {}, extension);
}

std::string MakeTempFileNameEx(std::string_view prefix, std::string_view suffix,
                               std::string_view extension) {
  return UniqueTempName(prefix, suffix, extension);
}

}  // namespace kv
