#pragma once
// Date-time values as the program keeps them: whole days since 30 December 1899
// plus the time of day as a fraction, in local time.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace kv {

using TDateTime = double;
// The value of a date field that holds no date (editors, options, stored values).
inline constexpr TDateTime kNoDate = -700000.0;

constexpr double kMsPerDay = 86400000.0;
constexpr TDateTime kOneSecond = 1.0 / 86400.0;
constexpr TDateTime kOneMinute = 1.0 / 1440.0;
constexpr TDateTime kOneHour = 1.0 / 24.0;

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, ms = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int ms);

bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& out);
// Misuse (an impossible date or time) throws std::invalid_argument.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int ms = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
DateParts DecodeDate(TDateTime dt);
TimeParts DecodeTime(TDateTime dt);

// Sunday = 1 ... Saturday = 7, as the old platform counted.
int DayOfWeek(TDateTime dt);
// Monday = 1 ... Sunday = 7.
int DayOfTheWeek(TDateTime dt);
int DayOfYear(TDateTime dt);

// The local clock; tests replace it with SetClockForTesting.
// Names the local time zone once for the process. With TZ unset the C library looks
// at /etc/localtime again at every conversion (mktime, localtime); TZ=":/etc/localtime"
// is the same zone, read once. A TZ that is set is left as it is. Call at start, before
// any thread runs (it changes the environment).
void SettleTimeZone();

TDateTime Now();
TDateTime Today();
// A fixed or moving clock for tests; nullptr restores the real one.
using ClockFn = TDateTime (*)();
void SetClockForTesting(ClockFn fn);

// Conversions to and from the Unix clock (local time).
TDateTime UnixToDateTime(std::time_t t, int ms = 0);
std::time_t DateTimeToUnix(TDateTime dt);
// The local broken-down time of a Unix time, as localtime_r gives it (date and time
// fields only), at less cost for times of the same hours.
void LocalDateTimeOf(std::time_t t, std::tm& out);
// A time from the file system (seconds and nanoseconds since the epoch, UTC) as local date-time.
TDateTime TimespecToDateTime(std::int64_t sec, std::int64_t nsec);
// Nanoseconds since the epoch as whole seconds and the nanoseconds after them (0 to
// 999,999,999, also before 1970).
struct UnixTimespec {
  std::int64_t sec = 0;
  std::int64_t nsec = 0;
};
UnixTimespec SplitUnixNanoseconds(std::int64_t ns);
// Milliseconds of a date-time value compared and stored without floating drift.
std::int64_t DateTimeToMs(TDateTime dt);
TDateTime MsToDateTime(std::int64_t ms);

// One locale record with German defaults, read by all formatting.
struct FormatSettings {
  char DateSeparator = '.';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd.mm.yyyy";
  std::string LongDateFormat = "dddd, d. mmmm yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  std::string CurrencyString = "\xE2\x82\xAC";  // €
  // Sunday first, as the platform's name tables were ordered.
  std::array<std::string, 7> ShortDayNames{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  std::array<std::string, 7> LongDayNames{"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                          "Donnerstag", "Freitag", "Samstag"};
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                              "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  std::array<std::string, 12> LongMonthNames{"Januar", "Februar", "M\xC3\xA4rz", "April",
                                             "Mai", "Juni", "Juli", "August",
                                             "September", "Oktober", "November", "Dezember"};
  // Two-digit years fall within this many years before the current year.
  int TwoDigitYearCenturyWindow = 70;
};

FormatSettings& Locale();

// The platform's date-time pictures: d dd ddd dddd ddddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn, s ss, z zzz, "/" and ":" for the locale's separators, c, t, tt,
// am/pm, and text in single or double quotes. "m" right after an hour means minutes.
std::string FormatDateTime(std::string_view picture, TDateTime dt);
std::string DateToStr(TDateTime dt);      // short date
std::string TimeToStr(TDateTime dt);      // long time
std::string DateTimeToStr(TDateTime dt);
// DateTimeToStr's text of decoded parts when the formats are the usual "dd.mm.yyyy" and
// "hh:nn:ss" (false otherwise: DateTimeToStr formats it).
bool UsualDateTimeText(const DateParts& d, const TimeParts& t, std::string& out);  // short date, blank, long time; no time at midnight

// Reading dates and times as the locale writes them (day, month, year order of the
// short date format; two-digit years through the century window).
bool TryStrToDate(std::string_view text, TDateTime& out);
bool TryStrToTime(std::string_view text, TDateTime& out);
bool TryStrToDateTime(std::string_view text, TDateTime& out);

}  // namespace kv
