// Memory figures from /proc/meminfo.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <map>

#include "foundation/MemoryStatus.h"
#include "foundation/NumberFormat.h"
#include "foundation/SystemHelpers.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "platform/Text.h"

namespace kv {

// Collects every "name: number" line into a map first, so the order of the lines does not matter,
// then fills the figures in bytes. Missing swap or commit figures keep the value the reset gave
// them; only a missing or non-positive MemTotal is an error.
Status ParseMemInfo(const std::string& text, MemoryStatus& out) {
  out = {};
  std::map<std::string, std::int64_t> kb;
  StringList lines;
  lines.SetText(text);
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string value = Trim(line.substr(colon + 1));
    std::int64_t v = 0;
    std::size_t i = 0;
    // The bound stops reading digits before v * 10 plus a digit could exceed 64 bits. Reading ends
    // at the first non-digit, so "16384 kB" gives 16384.
    while (i < value.size() && value[i] >= '0' && value[i] <= '9' && v < (INT64_MAX / 10 - 10))
      v = v * 10 + (value[i++] - '0');
    // No leading digit means no figure; the line is skipped instead of being stored as 0.
    if (i == 0) continue;
    kb[line.substr(0, colon)] = v;
  }
  auto get = [&](const char* key, std::int64_t& v) {
    const auto it = kb.find(key);
    if (it == kb.end()) return false;
    v = it->second * 1024;
    return true;
  };
  // Checked first because the load below divides by the total.
  if (!get("MemTotal", out.totalPhys) || out.totalPhys <= 0)
    return Status::Error(EINVAL, "Speicherstatus konnte nicht gelesen werden (MemTotal fehlt)");
  if (!get("MemAvailable", out.availPhys)) {
    // Kernels before 3.14: free plus page cache.
    std::int64_t freeB = 0, buffers = 0, cached = 0;
    get("MemFree", freeB);
    get("Buffers", buffers);
    get("Cached", cached);
    out.availPhys = freeB + buffers + cached;
  }
  // Keeps the used memory, total minus available, from going negative and the load within 0 to
  // 100.
  if (out.availPhys > out.totalPhys) out.availPhys = out.totalPhys;
  get("SwapTotal", out.totalPage);
  get("SwapFree", out.availPage);
  get("CommitLimit", out.totalVirtual);
  get("Committed_AS", out.usedVirtual);
  // Linux can commit more than the limit, in which case nothing is left rather than a negative
  // amount.
  out.availVirtual = out.totalVirtual > out.usedVirtual ? out.totalVirtual - out.usedVirtual : 0;
  // Used share in percent, rounded to the nearest whole: 8000 total with 2000 available gives 75.
  out.load = static_cast<int>(std::lround(static_cast<double>(out.totalPhys - out.availPhys) * 100.0 /
                                          static_cast<double>(out.totalPhys)));
  return Status::Ok();
}

namespace {
std::string& MemInfoPathForTesting() {
  static std::string path;
  return path;
}
}  // namespace

void SetMemInfoPathForTesting(const std::string& path) { MemInfoPathForTesting() = path; }

Status ReadMemoryStatus(MemoryStatus& out) {
  const std::string& testPath = MemInfoPathForTesting();
  std::string text;
  if (Status s = ReadFileBytes(testPath.empty() ? "/proc/meminfo" : testPath, text); !s) return s;
  return ParseMemInfo(text, out);
}

// The order of the output is fixed by the code, load first and then the table, whatever bits are
// set. Every part ends with a blank as separator, and the final Trim removes the last one; no
// matching bits give an empty text.
std::string FormatMemoryStatus(const MemoryStatus& m, int items, int unitFlags, int decimals) {
  std::string out;
  if (items & msLoad) out += std::to_string(m.load) + " ";
  const struct {
    int flag;
    std::int64_t value;
  } figures[] = {{msTotalPhys, m.totalPhys},       {msAvailPhys, m.availPhys},
                 {msUsedPhys, m.totalPhys - m.availPhys}, {msTotalPage, m.totalPage},
                 {msAvailPage, m.availPage},       {msTotalVirtual, m.totalVirtual},
                 {msAvailVirtual, m.availVirtual}, {msUsedVirtual, m.usedVirtual}};
  for (const auto& f : figures)
    if (items & f.flag) out += FormatBytesUnit(unitFlags, decimals, f.value);
  return Trim(out);
}

Result<std::int64_t> GetMemoryMB() {
  MemoryStatus m;
  // Whole megabytes, rounded down: 1572864 bytes count as 1.
  if (Status s = ReadMemoryStatus(m); !s) return s;
  // Available, not total: "xfrei" asks whether a program can have that much now.
  return m.availPhys / 1024 / 1024;
}

// Tested from the largest unit down, so with both the GB and KB bits set GB wins; without a unit
// bit the plain count is written.
std::string FormatBytesUnit(int unitFlags, int decimals, std::int64_t count) {
  if (unitFlags & fbuTB) return FormatTB(count, decimals) + " ";
  if (unitFlags & fbuGB) return FormatGB(count, decimals) + " ";
  if (unitFlags & fbuMB) return FormatMB(count, decimals) + " ";
  if (unitFlags & fbuKB) return FormatKB(count, decimals) + " ";
  return FormatThousands(count) + " ";
}

Result<std::string> MemoryStatusText(int items, int unitFlags, int decimals) {
  MemoryStatus m;
  if (Status s = ReadMemoryStatus(m); !s) return s;
  return FormatMemoryStatus(m, items, unitFlags, decimals);
}

}  // namespace kv
