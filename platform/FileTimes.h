#pragma once
// File times: full-precision local date-times and the packed DOS form
// (high word: years since 1980 << 9 | month << 5 | day; low word: hour << 11 |
// minute << 5 | second / 2) with its two-second precision.
#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Status.h"

namespace kv {

// Packed DOS date-time of a local date-time. Times before 1980 clamp to
// 1 January 1980 00:00:00, times after 2107 to the last second of 2107.
std::uint32_t DateTimeToFileDate(TDateTime dt);
TDateTime FileDateToDateTime(std::uint32_t packed);
// The packed form of date and time fields (year 1980..2107, seconds taken down to even),
// and the fields of a packed value (not checked: a stored value may hold any bits).
std::uint32_t PackFileDate(const DateParts& d, const TimeParts& t);
void UnpackFileDate(std::uint32_t packed, DateParts& d, TimeParts& t);

// The difference a - b of two packed values. The packed value was compared as a signed
// 32-bit number, which put every date after 2043 before 1980; this keeps the order.
std::int64_t FileDateDiff(std::uint32_t a, std::uint32_t b);
// Seconds between two packed values (a - b), from their decoded date-times.
std::int64_t FileDateSecondsDiff(std::uint32_t a, std::uint32_t b);

struct FileTimesInfo {
  TDateTime write = 0;     // last modification
  TDateTime access = 0;    // last access
  TDateTime creation = 0;  // birth time where the file system keeps one, else the modification time
  std::int64_t writeNs = 0;  // modification time in ns since the epoch (UTC)
};

Status GetFileTimes(const std::string& path, FileTimesInfo& out);
// Sets the modification time (and the access time to the same moment unless given).
Status SetFileWriteTime(const std::string& path, TDateTime write);
Status SetFileTimes(const std::string& path, TDateTime write, TDateTime access);
// The packed DOS time of a file's last modification; -1 when it does not exist.
std::int64_t FileAge(const std::string& path);
// The system clock's whole seconds, read precisely: time() reads a coarser clock, which
// may still be in the second before a change time the file system just gave a file.
std::int64_t ClockSeconds();

}  // namespace kv
