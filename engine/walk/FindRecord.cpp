#include "engine/walk/FindRecord.h"

#include <algorithm>
#include <ctime>

#include "platform/FileTimes.h"

namespace kv {
namespace {

constexpr std::int64_t kEpochDiffSec = 11644473600LL;  // 1601-01-01 .. 1970-01-01
constexpr std::int64_t kTicksPerSec = 10000000LL;

bool HasPackedForm(TDateTime local) {
  const int year = DecodeDate(local).year;
  return year >= 1980 && year <= 2107;
}

}  // namespace

FileTime FileTimeFromUnix(std::int64_t sec, std::int64_t nsec) {
  if (sec < -kEpochDiffSec) return 0;
  return static_cast<FileTime>(sec + kEpochDiffSec) * static_cast<FileTime>(kTicksPerSec) +
         static_cast<FileTime>(std::max<std::int64_t>(nsec, 0) / 100);
}

std::int64_t FileTimeToUnixSeconds(FileTime ft) {
  return static_cast<std::int64_t>(ft / static_cast<FileTime>(kTicksPerSec)) - kEpochDiffSec;
}

bool FileTimeToPacked(FileTime ft, std::uint32_t& packed) {
  // Straight from the local date and time: every file's time is asked for at least once.
  std::tm tm{};
  LocalDateTimeOf(static_cast<std::time_t>(FileTimeToUnixSeconds(ft)), tm);
  const int year = tm.tm_year + 1900;
  if (year < 1980 || year > 2107) return false;
  const int second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second, as the date-time keeps it
  packed = PackFileDate(DateParts{year, tm.tm_mon + 1, tm.tm_mday}, TimeParts{tm.tm_hour, tm.tm_min, second, 0});
  return true;
}

std::string FindDataDateText(FileTime ft) {
  std::uint32_t packed = 0;
  if (!FileTimeToPacked(ft, packed)) return "?";
  // Written from the packed fields where the formats allow (the run display's two texts
  // of every file), else through the date-time.
  DateParts d;
  TimeParts t;
  UnpackFileDate(packed, d, t);
  std::string out;
  if (IsValidDate(d.year, d.month, d.day) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
      UsualDateTimeText(d, t, out))
    return out;
  return DateTimeToStr(FileDateToDateTime(packed));
}

TDateTime FindDataDate(FileTime ft) {
  std::uint32_t packed = 0;
  if (!FileTimeToPacked(ft, packed)) return -1;
  return FileDateToDateTime(packed);
}

FileTime DateBoundToFileTime(TDateTime local) {
  local = std::clamp(local, 2.0, 73050.0);
  if (!HasPackedForm(local)) return kNoPackedFileTime;
  const TDateTime even = FileDateToDateTime(DateTimeToFileDate(local));
  const std::time_t t = DateTimeToUnix(even);
  if (t == static_cast<std::time_t>(-1)) return kNoPackedFileTime;
  return FileTimeFromUnix(t);
}

}  // namespace kv
