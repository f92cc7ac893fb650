#pragma once
// What the walker knows of one file: the content of the old platform's find record,
// read with one stat call. File times are kept as the old platform counted them,
// 100-ns ticks since 1 January 1601 UTC, so that the date window compares them
// unsigned as before.
#include <cstdint>
#include <string>

#include "platform/DateTime.h"

namespace kv {

using FileTime = std::uint64_t;

struct FindRecord {
  int Attributes = 0;          // DOS bits (platform/DosAttributes.h)
  FileTime CreationTime = 0;   // birth time where the file system keeps one, else LastWriteTime
  FileTime LastAccessTime = 0;
  FileTime LastWriteTime = 0;
  std::int64_t Size = 0;       // bytes
  std::string Name;            // name without folder
  // Beyond the old record: what the copier and the comparison may want without a
  // second stat.
  std::uint32_t Mode = 0;      // st_mode
  std::int64_t WriteTimeNs = 0;  // modification time, ns since 1970 UTC
};

// Unix time (seconds, nanoseconds; UTC) as a file time; times before 1601 give 0.
FileTime FileTimeFromUnix(std::int64_t sec, std::int64_t nsec = 0);
// Seconds since 1970 of a file time (rounded down).
std::int64_t FileTimeToUnixSeconds(FileTime ft);

// A UTC file time as a local date-time through the packed DOS form (two-second
// precision); -1 when the time has no packed form (before 1980 or after 2107).
TDateTime FindDataDate(FileTime ft);
// DateTimeToStr of FindDataDate, "?" for a time without packed form.
std::string FindDataDateText(FileTime ft);

// The packed local DOS date-time of a UTC file time; false when it has none.
bool FileTimeToPacked(FileTime ft, std::uint32_t& packed);
// A local date-time as a bound of the date window: clamped to 1900-01-01 ..
// 2099-12-31 00:00, taken to two-second precision through the packed form and made
// UTC. A date without packed form gives the file time 0x0000FFFF0000FFFF (late 1601),
// so a lower bound before 1980 lets everything through and an upper one nothing.
FileTime DateBoundToFileTime(TDateTime local);
constexpr FileTime kNoPackedFileTime = 0x0000FFFF0000FFFFull;

}  // namespace kv
