/*
 * Converts file times between 100 ns ticks since 1601, Unix seconds and the packed local date,
 * which covers the years 1980 to 2107. File dates and date bounds both go through the packed form,
 * so they share its two-second steps. A time that form cannot hold is answered with false, -1 or
 * kNoPackedFileTime.
 */
#include "engine/FindRecord.h"

#include <algorithm>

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
  // A file's time is asked for twice in a row (its date text, then its comparison), for
  // the walked file and its target in turn: the last two answers of the thread are kept.
  struct Answer {
    std::int64_t seconds = -1;
    bool ok = false;
    std::uint32_t packed = 0;
  };
  thread_local Answer last[2];
  thread_local int next = 0;
  const std::int64_t seconds = FileTimeToUnixSeconds(ft);
  for (const Answer& a : last) {
    // Unused slots hold -1, which is also the second before 1970, so negative times are never
    // answered from the cache.
    if (a.seconds == seconds && seconds >= 0) {
      if (a.ok) packed = a.packed;
      return a.ok;
    }
  }
  Answer& a = last[next];
  next ^= 1;
  a.seconds = seconds;
  const TDateTime local = UnixToDateTime(static_cast<std::time_t>(seconds));
  a.ok = HasPackedForm(local);
  if (a.ok) a.packed = packed = DateTimeToFileDate(local);
  return a.ok;
}

TDateTime FindDataDate(FileTime ft) {
  std::uint32_t packed = 0;
  if (!FileTimeToPacked(ft, packed)) return -1;
  return FileDateToDateTime(packed);
}

FileTime DateBoundToFileTime(TDateTime local) {
  // The clamp runs from 1900-01-01 to 2099-12-31: a later bound becomes that last day, while one
  // before 1980 still fails the year test below.
  local = std::clamp(local, 2.0, 73050.0);
  if (!HasPackedForm(local)) return kNoPackedFileTime;
  const TDateTime even = FileDateToDateTime(DateTimeToFileDate(local));
  const std::time_t t = DateTimeToUnix(even);
  if (t == static_cast<std::time_t>(-1)) return kNoPackedFileTime;
  return FileTimeFromUnix(t);
}

}  // namespace kv
