#include "platform/TempOwner.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/UniqueFd.h"

namespace kv {
namespace {

constexpr std::size_t kComputerSize = 8;
constexpr std::size_t kBootSize = 6;
constexpr std::size_t kPidSize = 5;
constexpr std::size_t kStartSize = 8;
static_assert(kComputerSize + kBootSize + kPidSize + kStartSize == kTempOwnerTextSize);
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::uint64_t Fnv(std::uint64_t h, std::string_view part) {
  for (const unsigned char c : part) h = (h ^ c) * 0x100000001b3ULL;
  return (h ^ 0xff) * 0x100000001b3ULL;  // ends the part: "ab"+"c" is not "a"+"bc"
}

// The number in base 36, the lowest `width` digits (the rest of a larger one is lost).
std::string Base36(std::uint64_t v, std::size_t width) {
  std::string out(width, '0');
  for (std::size_t i = width; i-- > 0; v /= 36) out[i] = kDigits[v % 36];
  return out;
}

std::uint64_t MaxOfWidth(std::size_t width) {
  std::uint64_t m = 1;
  for (std::size_t i = 0; i < width; ++i) m *= 36;
  return m - 1;
}

std::optional<std::uint64_t> ParseBase36(std::string_view s) {
  std::uint64_t v = 0;
  for (const char c : s) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
    if (d < 0) return std::nullopt;
    v = v * 36 + static_cast<std::uint64_t>(d);
  }
  return v;
}

std::string ReadSmallFile(const char* path) {
  const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return {};
  char buf[512];
  std::string out;
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > 4096) break;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string ReadLink(const char* path) {
  char buf[256];
  const ssize_t n = ::readlink(path, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TempOwner ReadThisProcess() {
  char host[256] = {};
  // The kernel's name, not COMPUTERNAME: a cron job and a login session see different
  // environments of the same computer.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const auto pid = static_cast<std::uint32_t>(::getpid());
  return MakeTempOwner(host, ReadSmallFile("/etc/machine-id"), ReadLink("/proc/self/ns/pid"),
                       ReadSmallFile("/proc/sys/kernel/random/boot_id"), pid, ProcessStartTicks(pid).value_or(0));
}

}  // namespace

TempOwner MakeTempOwner(std::string_view hostName, std::string_view machineId, std::string_view pidNamespace,
                        std::string_view bootId, std::uint32_t pid, std::uint64_t started) {
  TempOwner o;
  const std::uint64_t seed = Fnv(0xcbf29ce484222325ULL, "karveno-temp-owner");
  o.computer = Base36(Fnv(Fnv(Fnv(seed, hostName), machineId), pidNamespace), kComputerSize);
  if (bootId.empty()) {
    o.boot.assign(kBootSize, '0');
  } else {
    o.boot = Base36(Fnv(seed, bootId), kBootSize);
    if (o.boot == std::string(kBootSize, '0')) o.boot.back() = '1';  // all "0" means unknown
  }
  o.pid = pid;
  o.started = std::min(started, MaxOfWidth(kStartSize));
  return o;
}

TempOwner ThisProcessTempOwner() {
  static std::mutex mu;
  static std::optional<TempOwner> own;
  const std::lock_guard lock(mu);
  if (!own || own->pid != static_cast<std::uint32_t>(::getpid())) own = ReadThisProcess();
  return *own;
}

std::string TempOwnerText(const TempOwner& owner) {
  return owner.computer + owner.boot + Base36(std::min<std::uint64_t>(owner.pid, MaxOfWidth(kPidSize)), kPidSize) +
         Base36(owner.started, kStartSize);
}

std::optional<TempOwner> ParseTempOwner(std::string_view text) {
  if (text.size() != kTempOwnerTextSize) return std::nullopt;
  const std::string_view pidText = text.substr(kComputerSize + kBootSize, kPidSize);
  const std::string_view startText = text.substr(kComputerSize + kBootSize + kPidSize);
  const auto pid = ParseBase36(pidText);
  const auto started = ParseBase36(startText);
  if (!ParseBase36(text.substr(0, kComputerSize + kBootSize)) || !pid || !started) return std::nullopt;
  TempOwner o;
  o.computer = std::string(text.substr(0, kComputerSize));
  o.boot = std::string(text.substr(kComputerSize, kBootSize));
  o.pid = static_cast<std::uint32_t>(*pid);
  o.started = *started;
  return o;
}

std::optional<std::uint64_t> ProcessStartTicks(std::uint32_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const std::string stat = ReadSmallFile(path.c_str());
  // The name in parentheses may hold blanks and ")"; the fields follow the last one.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Field 22 (start time); field 3 (state) is the first after the name.
  std::size_t at = close + 1;
  for (int field = 3; field < 22; ++field) {
    at = stat.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
  }
  std::uint64_t v = 0;
  bool any = false;
  for (std::size_t i = at + 1; i < stat.size() && stat[i] >= '0' && stat[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(stat[i] - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  return v;
}

TempOwnerState JudgeTempOwner(const TempOwner& owner, const TempOwner& self) {
  if (owner.computer != self.computer) return TempOwnerState::Elsewhere;
  const std::string unknown(kBootSize, '0');
  if (owner.boot != self.boot && owner.boot != unknown && self.boot != unknown) return TempOwnerState::Gone;
  if (owner.pid == 0) return TempOwnerState::Running;  // no process to ask about
  if (::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH) return TempOwnerState::Gone;
  // The number is in use: by the writer only when that process started when the writer
  // did. Where its start cannot be read (a /proc that hides other users' processes), it
  // may be the writer.
  // A writer that could not read its own start (0) is judged by its number alone.
  const std::optional<std::uint64_t> started = ProcessStartTicks(owner.pid);
  if (owner.started != 0 && started && std::min(*started, MaxOfWidth(kStartSize)) != owner.started) return TempOwnerState::Gone;
  return TempOwnerState::Running;
}

}  // namespace kv
