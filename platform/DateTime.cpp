/*
 * Converts between a day-number double, calendar and clock parts, Unix seconds and text, in local
 * time. Decoding first rounds the double to whole milliseconds, so the date and the time taken
 * from one value agree around midnight. Unix times go through a per-thread cache of local hours
 * that asks localtime_r when a slot is filled and then answers by arithmetic where the hour allows
 * it. Formatting walks a picture string over parts decoded beforehand; parsing takes the order of
 * the parts and the century rule from the same Locale() record. That record and the replaceable
 * clock are shared by the whole process.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "platform/Text.h"

namespace kv {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the year's end, where it shifts no other month.
  y -= m <= 2;
  // Eras are blocks of 400 years; the - 399 makes the division round down for negative years,
  // which keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * mp + 2) / 5 gives the days before month mp, with March as 0: April is mp 1 and yields
  // 155 / 5 = 31. The -3 wraps in unsigned arithmetic and still comes out as m - 3.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // itself era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same March-based years and 400-year eras.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term catches the final day of an era:
  // 146096 - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the March-based year before, so they get their calendar
  // year back here.
  y = static_cast<int>(yy + (m <= 2));
}

constexpr std::int64_t kEpochOffsetDays = 25569;  // 1970-01-01 as a day number

// Null means the system clock.
ClockFn g_clock = nullptr;

// The small addition (under a tenth of a millisecond) lets a value that rounding left just below a
// whole day count as that day. Floor, not truncation, so -0.25 belongs to day -1.
std::int64_t WholeDays(TDateTime dt) { return static_cast<std::int64_t>(std::floor(dt + 1e-9)); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 0 days for an impossible month, and it guards the table index below.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// Neither 24:00 nor a leap second (second 60) is a valid time here; UnixToDateTime cuts the latter
// to 59 for this reason.
bool IsValidTime(int hour, int minute, int second, int ms) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         ms >= 0 && ms < 1000;
}

// On false, out keeps its value; TryStrToDateTime and UnixToDateTime build on that.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (!IsValidDate(year, month, day)) return false;
  out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                          static_cast<unsigned>(day)) +
                            kEpochOffsetDays);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& out) {
  if (!IsValidTime(hour, minute, second, ms)) return false;
  // The share of the day that has passed: 18:00 is 64800000 ms / 86400000 = 0.75.
  out = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms) / kMsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r = 0;
  if (!TryEncodeDate(year, month, day, r)) throw std::invalid_argument("Ungültiges Datum");
  return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
  TDateTime r = 0;
  if (!TryEncodeTime(hour, minute, second, ms, r)) throw std::invalid_argument("Ungültige Zeit");
  return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
  // A plain sum also holds for days before day 0, because the fraction counts forward from
  // midnight there too: -0.25 is 18:00 on day -1.
  return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, ms);
}

// Rounds to the nearest millisecond instead of cutting off, so a fraction stored slightly too
// small does not lose a millisecond. DecodeDate and DecodeTime both start from this number; a
// value within half a millisecond of midnight therefore moves to the next day in both.
std::int64_t DateTimeToMs(TDateTime dt) { return std::llround(dt * kMsPerDay); }
TDateTime MsToDateTime(std::int64_t ms) { return static_cast<double>(ms) / kMsPerDay; }

DateParts DecodeDate(TDateTime dt) {
  const std::int64_t ms = DateTimeToMs(dt);
  std::int64_t days = ms / 86400000;
  // Integer division cuts toward zero; a time before day 0 needs the day below. -21600000 ms gives
  // 0, corrected to day -1.
  if (ms < 0 && ms % 86400000 != 0) --days;
  DateParts p;
  CivilFromDays(days - kEpochOffsetDays, p.year, p.month, p.day);
  return p;
}

TimeParts DecodeTime(TDateTime dt) {
  std::int64_t ms = DateTimeToMs(dt) % 86400000;
  // The counterpart of the day correction in DecodeDate: -21600000 becomes 64800000, which is
  // 18:00 of day -1.
  if (ms < 0) ms += 86400000;
  TimeParts t;
  t.ms = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

int DayOfWeek(TDateTime dt) {
  // Day 0 (30.12.1899) was a Saturday.
  std::int64_t d = (WholeDays(dt) + 6) % 7;
  // The remainder takes the sign of a negative day: day -7 gives -1, then 6, and so 7, a Saturday
  // like day 0.
  if (d < 0) d += 7;
  return static_cast<int>(d) + 1;
}

int DayOfTheWeek(TDateTime dt) {
  const int w = DayOfWeek(dt);
  return w == 1 ? 7 : w - 1;
}

// 1 January is 1. EncodeDate throws for a year outside 1 to 9999, and so does this.
int DayOfYear(TDateTime dt) {
  const DateParts p = DecodeDate(dt);
  return static_cast<int>(WholeDays(dt) - WholeDays(EncodeDate(p.year, 1, 1))) + 1;
}

void SettleTimeZone() {
  // A TZ that is set but empty also counts as set and stays.
  if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
  ::tzset();
}

namespace {

// Division rounding down, also for times before 1970: -1 / 86400 is 0 in C++, but -1 here. b must
// not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The proleptic Gregorian date and the time of day of seconds since 1970 (days from
// civil dates as H. Hinnant's algorithms count them).
void CivilOf(std::int64_t seconds, std::tm& tm) {
  const std::int64_t days = FloorDiv(seconds, 86400);
  // Within 0 to 86399 even for negative seconds: -1 is day -1 with rest 86399, thus 23:59:59.
  const std::int64_t rest = seconds - days * 86400;
  tm.tm_hour = static_cast<int>(rest / 3600);
  tm.tm_min = static_cast<int>(rest / 60 % 60);
  tm.tm_sec = static_cast<int>(rest % 60);
  // Times come in runs of the same day (a folder's files, the clock).
  struct Day {
    // No quotient of a 64-bit number by 86400 reaches this value, so the first call of a thread
    // cannot match by accident.
    std::int64_t days = INT64_MIN;
    int year = 0, month = 0, day = 0;
  };
  // One per thread, so it needs no lock.
  thread_local Day last;
  // The clock fields are already set above; this shortcut may skip the date arithmetic only. The
  // cached values are in tm's own counting (years from 1900, months from 0).
  if (last.days == days) {
    tm.tm_year = last.year;
    tm.tm_mon = last.month;
    tm.tm_mday = last.day;
    return;
  }
  // From here on the same steps as CivilFromDays, with days counted from 0000-03-01.
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  last = Day{days, tm.tm_year, tm.tm_mon, tm.tm_mday};
}

// Compares just the six fields that CivilOf fills; weekday, day of year and the summer time flag
// stay out of it.
bool SameCivil(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The local date and time of a Unix time as localtime_r tells it, which a run asks for
// every file's times and at every file's step. The offset to UTC changes a few times a
// year: an hour whose first and last second have one offset, and whose local times are
// those seconds plus that offset, is answered by arithmetic for all its seconds; any
// other hour (a change of offset within it, a zone counting leap seconds) by
// localtime_r; no zone changes its offset and back within one hour. The zone is part of
// the key, as tzset leaves it in timezone and tzname.
void LocalTimeOf(std::time_t t, std::tm& out) {
  struct Hour {
    std::int64_t hour = INT64_MIN;
    long zone = 0;
    const char* names[2] = {nullptr, nullptr};
    bool uniform = false;
    long offset = 0;
  };
  // Each hour has one possible slot, so hours 64 apart displace each other.
  thread_local Hour hours[64];
  const std::int64_t hour = FloorDiv(static_cast<std::int64_t>(t), 3600);
  // The unsigned cast keeps the index within 0 to 63 for hours before 1970: hour -1 goes to slot
  // 63.
  Hour& h = hours[static_cast<std::uint64_t>(hour) % 64];
  // The names are compared as pointers, not as text.
  if (h.hour != hour || h.zone != ::timezone || h.names[0] != ::tzname[0] || h.names[1] != ::tzname[1]) {
    const std::time_t first = static_cast<std::time_t>(hour * 3600);
    const std::time_t last = first + 3599;
    std::tm a{}, b{};
    bool uniform = localtime_r(&first, &a) != nullptr && localtime_r(&last, &b) != nullptr &&
                   a.tm_gmtoff == b.tm_gmtoff;
    if (uniform) {
      std::tm ca{}, cb{};
      CivilOf(static_cast<std::int64_t>(first) + a.tm_gmtoff, ca);
      CivilOf(static_cast<std::int64_t>(last) + b.tm_gmtoff, cb);
      uniform = SameCivil(a, ca) && SameCivil(b, cb);
    }
    // Read after the calls: the first of them may have set the zone.
    h.hour = hour;
    h.zone = ::timezone;
    h.names[0] = ::tzname[0];
    h.names[1] = ::tzname[1];
    h.uniform = uniform;
    // Meaningful only while uniform is true.
    h.offset = a.tm_gmtoff;
  }
  // The failed test is remembered as well, so later times in such an hour go straight to
  // localtime_r without probing the hour again.
  if (!h.uniform) {
    localtime_r(&t, &out);
    return;
  }
  CivilOf(static_cast<std::int64_t>(t) + h.offset, out);
}

}  // namespace

// Callers can count on the date and clock fields alone: the arithmetic path leaves the rest of out
// as it was, while localtime_r fills it.
void LocalDateTimeOf(std::time_t t, std::tm& out) { LocalTimeOf(t, out); }

TDateTime UnixToDateTime(std::time_t t, int ms) {
  std::tm tm{};
  LocalTimeOf(t, tm);
  TDateTime d = 0;
  TDateTime tt = 0;
  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d);
  // A second of 60 would be refused and leave tt at 0, turning the time into midnight; 59 keeps it
  // within the same minute.
  TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, ms, tt);
  return d + tt;
}

std::time_t DateTimeToUnix(TDateTime dt) {
  const DateParts p = DecodeDate(dt);
  const TimeParts t = DecodeTime(dt);
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // Lets mktime find out whether summer time applies on that date. The milliseconds are dropped.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

UnixTimespec SplitUnixNanoseconds(std::int64_t ns) {
  UnixTimespec t{ns / 1000000000, ns % 1000000000};
  // Division cuts toward zero, so -1 ns comes out as 0 s and -1 ns; it becomes -1 s and 999999999
  // ns.
  if (t.nsec < 0) {
    t.nsec += 1000000000;
    --t.sec;
  }
  return t;
}

TDateTime TimespecToDateTime(std::int64_t sec, std::int64_t nsec) {
  // Cut off, not rounded: 999999999 ns gives 999 ms, where rounding would give 1000, which
  // TryEncodeTime refuses.
  return UnixToDateTime(static_cast<std::time_t>(sec), static_cast<int>(nsec / 1000000));
}

TDateTime Now() {
  // A clock set here also governs Today() and the current year that TryStrToDate uses.
  if (g_clock) return g_clock();
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  return UnixToDateTime(static_cast<std::time_t>(ms / 1000), static_cast<int>(ms % 1000));
}

TDateTime Today() { return std::floor(Now()); }

void SetClockForTesting(ClockFn fn) { g_clock = fn; }

// Hands out the one record itself, so a change made through the reference affects later formatting
// and parsing everywhere.
FormatSettings& Locale() {
  static FormatSettings settings;
  return settings;
}

namespace {

// Zero-padded decimal; called for every field of every date text, so no printf.
std::string Pad(int v, int width) {
  // The sign counts toward the width: -5 at width 4 becomes "-005".
  if (v < 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
  }
  std::string s = std::to_string(v);
  // Pads but never cuts: a value longer than width is written in full.
  if (s.size() < static_cast<std::size_t>(width)) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

namespace {

// FormatDateTime with the parts of dt decoded once by the caller.
std::string FormatDecoded(std::string_view pic, TDateTime dt, const DateParts& d, const TimeParts& t);

// Appends the text of n format letters lc (in lower case); "m" right after an hour is
// the minute.
void AppendLetters(std::string& out, char lc, std::size_t n, bool afterHour, TDateTime dt, const DateParts& d,
                   const TimeParts& t) {
  const FormatSettings& fs = Locale();
  switch (lc) {
    case 'y':
      out += n <= 2 ? Pad(d.year % 100, 2) : Pad(d.year, 4);
      break;
    case 'm':
      // Only one or two letters can mean the minute; "mmm" after an hour is still the month's
      // name.
      if (afterHour && n <= 2) {
        out += n == 1 ? std::to_string(t.minute) : Pad(t.minute, 2);
      } else if (n == 1) {
        out += std::to_string(d.month);
      } else if (n == 2) {
        out += Pad(d.month, 2);
      } else if (n == 3) {
        out += fs.ShortMonthNames[static_cast<std::size_t>(d.month - 1)];
      } else {
        out += fs.LongMonthNames[static_cast<std::size_t>(d.month - 1)];
      }
      break;
    // Five or more letters format again with the locale's own date pictures. Those pictures must
    // not contain "ddddd", "dddddd" or "c" themselves, or the calls would not end.
    case 'd': {
      const auto w = static_cast<std::size_t>(DayOfWeek(dt) - 1);
      if (n == 1) out += std::to_string(d.day);
      else if (n == 2) out += Pad(d.day, 2);
      else if (n == 3) out += fs.ShortDayNames[w];
      else if (n == 4) out += fs.LongDayNames[w];
      else if (n == 5) out += FormatDecoded(fs.ShortDateFormat, dt, d, t);
      else out += FormatDecoded(fs.LongDateFormat, dt, d, t);
      break;
    }
    case 'h':
      out += n == 1 ? std::to_string(t.hour) : Pad(t.hour, 2);
      break;
    case 'n':
      out += n == 1 ? std::to_string(t.minute) : Pad(t.minute, 2);
      break;
    case 's':
      out += n == 1 ? std::to_string(t.second) : Pad(t.second, 2);
      break;
    case 'z':
      // Fewer than three letters write the milliseconds unpadded: 7 is "7" with "z" and "007" with
      // "zzz".
      out += n >= 3 ? Pad(t.ms, 3) : std::to_string(t.ms);
      break;
    case 't':
      out += FormatDecoded(n >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, dt, d, t);
      break;
    default:  // 'c'
      out += DateTimeToStr(dt);
      break;
  }
}

std::string FormatDecoded(std::string_view pic, TDateTime dt, const DateParts& d, const TimeParts& t) {
  const FormatSettings& fs = Locale();
  std::string out;
  bool lastWasHour = false;
  std::size_t i = 0;
  // Length of the run of c from i on, in either case: flipping bit 0x20 turns an ASCII letter into
  // its other case.
  auto count = [&](char c) {
    std::size_t n = 0;
    while (i + n < pic.size() && (pic[i + n] == c || pic[i + n] == static_cast<char>(c ^ 0x20))) ++n;
    return n;
  };
  while (i < pic.size()) {
    const char c = pic[i];
    const char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (c == '"' || c == '\'') {
      const std::size_t end = pic.find(c, i + 1);
      // An unclosed quote takes the rest of the picture as text; then there is no closing quote to
      // step over.
      const std::size_t stop = end == std::string_view::npos ? pic.size() : end;
      out.append(pic.substr(i + 1, stop - i - 1));
      i = stop == pic.size() ? stop : stop + 1;
      continue;
    }
    // Matches wholly lower or wholly upper case, and the picture's case decides the output's. The
    // hour itself stays in 24-hour count.
    if (lc == 'a' && (pic.substr(i, 5) == "am/pm" || pic.substr(i, 5) == "AM/PM")) {
      const bool pm = t.hour >= 12;
      out += c == 'a' ? (pm ? "pm" : "am") : (pm ? "PM" : "AM");
      i += 5;
      continue;
    }
    switch (lc) {
      case 'y': case 'm': case 'd': case 'h': case 'n': case 's': case 'z': case 't': case 'c': {
        // "c" stands alone; the others count their run of letters.
        const std::size_t n = lc == 'c' ? 1 : count(lc);
        AppendLetters(out, lc, n, lastWasHour, dt, d, t);
        i += n;
        // Separators, quoted text and other characters leave this flag alone, which is why the
        // "mm" in "hh:mm" still finds its hour.
        lastWasHour = lc == 'h';
        break;
      }
      case '/':
        out.push_back(fs.DateSeparator);
        ++i;
        break;
      case ':':
        out.push_back(fs.TimeSeparator);
        ++i;
        break;
      default:
        out.push_back(c);
        ++i;
        break;
    }
  }
  return out;
}

}  // namespace

std::string FormatDateTime(std::string_view pic, TDateTime dt) {
  return FormatDecoded(pic, dt, DecodeDate(dt), DecodeTime(dt));
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(Locale().ShortDateFormat, dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime(Locale().LongTimeFormat, dt); }

std::string DateTimeToStr(TDateTime dt) {
  // Decoded once: the run display asks for two of these at every file.
  const DateParts d = DecodeDate(dt);
  const TimeParts t = DecodeTime(dt);
  std::string out;
  // The shortcut has to produce the same text as the general path below.
  if (UsualDateTimeText(d, t, out)) return out;
  const FormatSettings& fs = Locale();
  // Milliseconds count too: half a second after midnight still shows "00:00:00".
  const bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0 && t.ms == 0;
  out = FormatDecoded(fs.ShortDateFormat, dt, d, t);
  if (midnight) return out;
  out.push_back(' ');
  out += FormatDecoded(fs.LongTimeFormat, dt, d, t);
  return out;
}

bool UsualDateTimeText(const DateParts& d, const TimeParts& t, std::string& out) {
  const FormatSettings& fs = Locale();
  const bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0 && t.ms == 0;
  // The year limit keeps year / 100 within two digits, as two() needs.
  if (fs.ShortDateFormat == "dd.mm.yyyy" && fs.LongTimeFormat == "hh:nn:ss" && d.year >= 0 && d.year <= 9999) {
    // The usual formats, written straight from the parts.
    char buf[20];
    auto two = [&](int at, int v) {
      buf[at] = static_cast<char>('0' + v / 10);
      buf[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, d.day);
    // A fixed dot, because the picture has a literal "." there; the ":" of the time picture stands
    // for the locale's TimeSeparator, so that one is looked up.
    buf[2] = '.';
    two(3, d.month);
    buf[5] = '.';
    two(6, d.year / 100);
    two(8, d.year % 100);
    if (midnight) {
      out.assign(buf, 10);
      return true;
    }
    buf[10] = ' ';
    two(11, t.hour);
    buf[13] = fs.TimeSeparator;
    two(14, t.minute);
    buf[16] = fs.TimeSeparator;
    two(17, t.second);
    out.assign(buf, 19);
    return true;
  }
  return false;
}

namespace {

// Splits "12.03.2026" into up to three numbers at any non-digit; returns how many.
int ReadNumbers(std::string_view s, int* values, int max, std::size_t& consumed) {
  int n = 0;
  std::size_t i = 0;
  while (i < s.size() && n < max) {
    // A number must start here, so an empty part as in "12..3" fails. consumed is not set then;
    // callers test the count first.
    if (s[i] < '0' || s[i] > '9') return -1;
    long v = 0;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      // Tested after each digit, so a long run of digits cannot overflow v.
      if (v > 99999) return -1;
      ++i;
      ++digits;
    }
    values[n++] = static_cast<int>(v);
    if (i < s.size() && n < max) {
      const char sep = s[i];
      // A blank ends the reading without being consumed; the callers then see that text is left
      // over and refuse it. A separator at the very end is accepted while fewer than max numbers
      // are read: "12.3." gives two.
      if ((sep >= '0' && sep <= '9') || sep == ' ') break;
      ++i;
    }
  }
  consumed = i;
  return n;
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& out) {
  const std::string s = Trim(text);
  int v[3] = {0, 0, 0};
  std::size_t used = 0;
  const int n = ReadNumbers(s, v, 3, used);
  if (n < 2 || used != s.size()) return false;
  // Order of the parts from the short date format.
  const std::string f = AsciiLowerCase(Locale().ShortDateFormat);
  const std::size_t pd = f.find('d'), pm = f.find('m'), py = f.find('y');
  int day = 0, month = 0, year = 0;
  // A letter missing from the format is npos, larger than any position. The default "dd.mm.yyyy"
  // puts d before m and y and ends in the last branch.
  if (py < pd && pd != std::string::npos && py != std::string::npos) {
    if (n != 3) return false;
    year = v[0];
    if (pm < pd) {
      month = v[1];
      day = v[2];
    } else {
      day = v[1];
      month = v[2];
    }
  } else if (pm < pd) {
    month = v[0];
    day = v[1];
    // -1 marks a year that was left out; the current one replaces it below.
    year = n == 3 ? v[2] : -1;
  } else {
    day = v[0];
    month = v[1];
    year = n == 3 ? v[2] : -1;
  }
  const DateParts today = DecodeDate(Now());
  if (year < 0) {
    year = today.year;
  } else if (year < 100 && (n == 3)) {
    const int window = Locale().TwoDigitYearCenturyWindow;
    // The two-digit year lands in the hundred years from pivot on. With 2026 and a window of 70,
    // pivot is 1956: "60" stays 1960, while "30" gives 1930, lies below it and becomes 2030.
    const int pivot = today.year - window;
    int y = pivot / 100 * 100 + year;
    if (window > 0 && y < pivot) y += 100;
    year = y;
  }
  return TryEncodeDate(year, month, day, out);
}

bool TryStrToTime(std::string_view text, TDateTime& out) {
  std::string s = Trim(text);
  bool pm = false, am = false;
  const std::string lower = AsciiLowerCase(s);
  if (lower.size() > 2 && (lower.ends_with("am") || lower.ends_with("pm"))) {
    pm = lower.ends_with("pm");
    am = !pm;
    s = Trim(s.substr(0, s.size() - 2));
  }
  int v[4] = {0, 0, 0, 0};
  std::size_t used = 0;
  const int n = ReadNumbers(s, v, 4, used);
  if (n < 1 || used != s.size()) return false;
  // A lone number is not taken as a time, not even with am or pm.
  if (n == 1) return false;
  int hour = v[0];
  // 3 pm is 15 and 12 pm stays 12; 12 am is hour 0.
  if (pm && hour < 12) hour += 12;
  if (am && hour == 12) hour = 0;
  // The fourth number is a count of milliseconds, not a decimal fraction: "1:02:03.5" means 5 ms.
  return TryEncodeTime(hour, v[1], n > 2 ? v[2] : 0, n > 3 ? v[3] : 0, out);
}

bool TryStrToDateTime(std::string_view text, TDateTime& out) {
  const std::string s = Trim(text);
  const std::size_t blank = s.find(' ');
  if (blank == std::string::npos) {
    // The date goes first, so a text that fits both, such as "10.05", is read as 10 May.
    if (TryStrToDate(s, out)) return true;
    return TryStrToTime(s, out);
  }
  TDateTime d = 0, t = 0;
  // Split at the first blank, so the time part may hold a blank of its own, as in "3:00 pm". out
  // is written only once both parts are read.
  if (!TryStrToDate(s.substr(0, blank), d)) return false;
  if (!TryStrToTime(s.substr(blank + 1), t)) return false;
  out = d + t;
  return true;
}

}  // namespace kv
