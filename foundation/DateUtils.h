#pragma once
// Dates and times for file names, log lines, protocols and placeholders, and the small
// calendar arithmetic of the scheduler: German day and month names, the program's own
// week number, the backup rotation label, the fixed time stamps.
//
// Date-time values are kv::TDateTime (days since 30.12.1899 plus the time as a
// fraction, local time). The number texts below are zero-padded: year 4 digits, month,
// day, hour, minute and second 2, milliseconds 3. Only LogDateTimeText reads the
// locale (its long time format); every other text here has a fixed form.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace kv {

// ---- date parts and calendar -----------------------------------------------------

int YearOfDate(TDateTime dt);
int MonthOfDate(TDateTime dt);
int DayOfDate(TDateTime dt);
// Monday = 1 ... Sunday = 7.
int IsoDayOfWeek(TDateTime dt);
std::string DayNameShort(TDateTime dt);  // "Mo" ... "So"
std::string DayNameLong(TDateTime dt);   // "Montag" ... "Sonntag"
std::string MonthNameShort(TDateTime dt);  // "Jan" ... "Dez"
std::string MonthNameLong(TDateTime dt);   // "Januar" ... "Dezember"
// The names by number: weekday 1 (Monday) to 7, month 1 to 12; empty outside.
std::string DayNameShortOf(int isoDay);
std::string DayNameLongOf(int isoDay);
std::string MonthNameShortOf(int month);
std::string MonthNameLongOf(int month);

// The program's own week number (weeks Sunday to Saturday; the week holding 1 January
// is week 1, 52 or 53; the last days of December can be week 53).
int WeekNumber(TDateTime dt);
std::string WeekNumberText(TDateTime dt);  // two digits
// WeekNumber of the next day when dt is a Sunday.
int WeekNumberSun(TDateTime dt);
std::string WeekNumberSunText(TDateTime dt);

// Whole days (no time).
TDateTime FirstOfMonth(TDateTime dt);
TDateTime LastOfMonth(TDateTime dt);
TDateTime FirstOfMonthDate(TDateTime dt);
TDateTime LastOfMonthDate(TDateTime dt);
TDateTime FirstOfPrevMonth(TDateTime dt);
TDateTime LastOfPrevMonth(TDateTime dt);
TDateTime FirstOfYear(TDateTime dt);
TDateTime LastOfYear(TDateTime dt);
TDateTime FirstOfPrevYear(TDateTime dt);
TDateTime LastOfPrevYear(TDateTime dt);
TDateTime DateOnly(TDateTime dt);
// The time of day without milliseconds (no date).
TDateTime TimeOnly(TDateTime dt);
int SecondOfTime(TDateTime dt);
int MinuteOfDay(TDateTime dt);
int SecondOfDay(TDateTime dt);
// Backup rotation label for the weekly backup weekday `day` (Monday = 1 ... 7):
// "T1".."T7" on other days, else "W1".."W3", "M1", "M2", "Q1".."Q5" by the week number.
std::string RotationCode(int day, TDateTime dt);

// ---- date arithmetic -------------------------------------------------------------

// Days first, then months (a day beyond the new month's end becomes its last day), then
// years (29 February becomes 28 February). The time of day is kept. The input when no
// valid date results.
TDateTime IncDate(TDateTime dt, int years, int months, int days);
// Time parts added with carry and borrow, then days, months and years as IncDate;
// milliseconds kept; the input when no valid value results.
TDateTime IncDateTime(TDateTime dt, int years, int months, int days, int hours, int minutes,
                      int seconds);
// The time of day with the parts added and the hour wrapped into 0..23 (no date).
TDateTime IncTimeWrap(TDateTime time, int hours, int minutes, int seconds);
// Each part replaced where it is in range (hour 0..23, minute and second 0..59; pass -1
// to keep one); the date, the other parts and the milliseconds kept.
TDateTime SetTimeParts(TDateTime dt, int hour, int minute, int second);

struct DhmsParts {
  int days = 0, hours = 0, minutes = 0, seconds = 0;
};
// Days, hours 0..23, minutes and seconds 0..59 of a count of seconds (negative counts
// as 0).
DhmsParts SplitSeconds(std::int64_t seconds);
// days*86400 + hours*3600 + minutes*60 + seconds; 0 when that overflows 32 bits.
int JoinSeconds(int days, int hours, int minutes, int seconds);
// A file system time (nanoseconds since the Unix epoch, UTC) as local date-time.
TDateTime FileTimeToLocalDateTime(std::int64_t unixNanoseconds);

// ---- date and time texts ---------------------------------------------------------

std::string DateTextSep(std::string_view sep, TDateTime dt);    // YYYY sep MM sep DD
std::string YearMonthText(std::string_view sep, TDateTime dt);  // YYYY sep MM
std::string DateTextDots(TDateTime dt);                         // YYYY.MM.DD
std::string DateTextDMY(TDateTime dt);                          // DD.MM.YYYY
std::string GermanDateText(TDateTime dt);                       // DD.MM.YYYY
std::string DateTextCompact(TDateTime dt);                      // YYYYMMDD
std::string YearMonthCompact(TDateTime dt);                     // YYYYMM
std::string YearText(TDateTime dt);
std::string MonthText(TDateTime dt);
std::string DayText(TDateTime dt);
std::string HourText(TDateTime dt);
std::string MinuteText(TDateTime dt);
std::string SecondText(TDateTime dt);
std::string MilliText(TDateTime dt);
std::string TimeTextCompact(TDateTime dt);                      // hhmmsszzz
std::string TimeTextSep(std::string_view sep, TDateTime dt);    // hh sep mm sep ss
std::string TimeText(TDateTime dt);                             // hh:mm:ss
std::string TimeMsTextSep(std::string_view sep, TDateTime dt);  // hh sep mm sep ss sep zzz
std::string TimeMsText(TDateTime dt);                           // hh:mm:ss:zzz
std::string FileDateText(TDateTime dt);                         // YYYY-MM-DD

// ---- time stamps -----------------------------------------------------------------

// 2026.03.05-14:07:09:042 (log and protocol lines).
std::string DateTimeStampText(TDateTime dt);
std::string NowStampText();
// 2026-03-05_14-07-09-042 (file names).
std::string FileStampText(TDateTime dt);
// 20260305140709042
std::string CompactStamp(TDateTime dt);
// CompactStamp of now followed by "00" as a number (19 digits).
std::int64_t NowStampInt64();
// 05.03.2026 - 14:07:09 Do (long time format of the locale); "00.00.0000 - 00:00:00 --"
// for a value that is no date.
std::string LogDateTimeText(TDateTime dt);
// <temp folder>/<FileStampText of now>[.ext]. Names handed out by this process never
// repeat, and a name that already exists is skipped (the stamp moves on by a
// millisecond).
std::string MakeTempFileName(std::string_view extension);
// <temp folder>/[prefix-]<FileStampText of now>[-suffix][.ext], unique as above.
std::string MakeTempFileNameEx(std::string_view prefix, std::string_view suffix,
                               std::string_view extension);

}  // namespace kv
