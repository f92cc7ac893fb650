/*
 * Carries file times between three forms: the kernel's seconds and nanoseconds, TDateTime, and the
 * packed 32-bit DOS value. GetFileTimes and SetFileTimes are the way from and to the disk, with
 * FromTs and ToTs converting at that border; FileAge chains a read with DateTimeToFileDate. The
 * functions share no state, and a failed statx or utimensat comes back as a Status made from errno
 * and the path.
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cmath>

namespace kv {

std::uint32_t DateTimeToFileDate(TDateTime dt) {
  DateParts d = DecodeDate(dt);
  TimeParts t = DecodeTime(dt);
  if (d.year < 1980) return (1u << 5 | 1u) << 16;
  // The year has seven bits, so 1980 + 127 = 2107 is the last that fits; a later one would spill
  // out of its 16-bit word.
  if (d.year > 2107) {
    d = {2107, 12, 31};
    t = {23, 59, 59, 0};
  }
  return PackFileDate(d, t);
}

// 2024-03-15 14:30:45 gives 44 << 9 | 3 << 5 | 15 = 0x586F and 14 << 11 | 30 << 5 | 22 = 0x73D6,
// together 0x586F73D6; it unpacks to second 44.
std::uint32_t PackFileDate(const DateParts& d, const TimeParts& t) {
  const std::uint32_t date = static_cast<std::uint32_t>((d.year - 1980) << 9 | d.month << 5 | d.day);
  const std::uint32_t time =
      static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

void UnpackFileDate(std::uint32_t packed, DateParts& d, TimeParts& t) {
  const std::uint32_t date = packed >> 16;
  const std::uint32_t time = packed & 0xFFFF;
  d = DateParts{static_cast<int>(date >> 9) + 1980, static_cast<int>((date >> 5) & 0x0F),
                static_cast<int>(date & 0x1F)};
  t = TimeParts{static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3F),
                static_cast<int>(time & 0x1F) * 2, 0};
}

TDateTime FileDateToDateTime(std::uint32_t packed) {
  DateParts p;
  TimeParts t;
  UnpackFileDate(packed, p, t);
  TDateTime d = 0, tt = 0;
  if (!TryEncodeDate(p.year, p.month, p.day, d)) return 0;
  // Five bits of seconds can decode to 60 or 62; if the time is refused, the date still counts.
  if (!TryEncodeTime(t.hour, t.minute, t.second, 0, tt)) return d;
  return d + tt;
}

std::int64_t FileDateDiff(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
}

std::int64_t FileDateSecondsDiff(std::uint32_t a, std::uint32_t b) {
  return std::llround((FileDateToDateTime(a) - FileDateToDateTime(b)) * 86400.0);
}

namespace {

TDateTime FromTs(const struct statx_timestamp& ts) {
  return TimespecToDateTime(ts.tv_sec, ts.tv_nsec);
}

timespec ToTs(TDateTime dt) {
  const std::time_t secs = DateTimeToUnix(dt);
  const TimeParts t = DecodeTime(dt);
  timespec ts{};
  ts.tv_sec = secs;
  ts.tv_nsec = static_cast<long>(t.ms) * 1000000L;
  return ts;
}

}  // namespace

Status GetFileTimes(const std::string& path, FileTimesInfo& out) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_ATIME | STATX_BTIME, &sx) != 0)
    return Status::FromErrno(errno, path);
  out.write = FromTs(sx.stx_mtime);
  out.access = FromTs(sx.stx_atime);
  out.creation = (sx.stx_mask & STATX_BTIME) ? FromTs(sx.stx_btime) : out.write;
  out.writeNs = static_cast<std::int64_t>(sx.stx_mtime.tv_sec) * 1000000000LL + sx.stx_mtime.tv_nsec;
  return Status::Ok();
}

Status SetFileTimes(const std::string& path, TDateTime write, TDateTime access) {
  // utimensat wants the access time first, the reverse of this function's parameters.
  const timespec ts[2] = {ToTs(access), ToTs(write)};
  if (::utimensat(AT_FDCWD, path.c_str(), ts, 0) != 0) return Status::FromErrno(errno, path);
  return Status::Ok();
}

Status SetFileWriteTime(const std::string& path, TDateTime write) {
  return SetFileTimes(path, write, write);
}

std::int64_t FileAge(const std::string& path) {
  FileTimesInfo t;
  // The 64-bit result keeps -1 apart from packed values with the top bit set, which dates from
  // 2044 on have.
  if (!GetFileTimes(path, t)) return -1;
  return DateTimeToFileDate(t.write);
}

std::int64_t ClockSeconds() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

}  // namespace kv
