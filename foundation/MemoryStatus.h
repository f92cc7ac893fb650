#pragma once
// The system's memory figures in bytes, as the memory texts and the listing use them.
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace kv {

struct MemoryStatus {
  int load = 0;                   // share of physical memory in use, whole percent
  std::int64_t totalPhys = 0;     // MemTotal
  std::int64_t availPhys = 0;     // MemAvailable
  std::int64_t totalPage = 0;     // SwapTotal
  std::int64_t availPage = 0;     // SwapFree
  std::int64_t totalVirtual = 0;  // CommitLimit
  std::int64_t availVirtual = 0;  // CommitLimit - Committed_AS
  std::int64_t usedVirtual = 0;   // Committed_AS
};

// Reads the text of /proc/meminfo; fails without "MemTotal".
Status ParseMemInfo(const std::string& text, MemoryStatus& out);
Status ReadMemoryStatus(MemoryStatus& out);
// Tests stand in for /proc/meminfo; empty means the real file.
void SetMemInfoPathForTesting(const std::string& path);
// The figures chosen by the item flags of MemoryStatusText, formatted and trimmed.
std::string FormatMemoryStatus(const MemoryStatus& m, int items, int unitFlags, int decimals);

}  // namespace kv
