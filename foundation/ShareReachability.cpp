/*
 * Decides whether the place behind a path answers before work starts on it. CheckShareReachable
 * turns the path into a place, either a host or a network mount point, looks for a remembered
 * answer and only then probes: a TCP connect for the host, a stat for the mount. Both real probes
 * run through AnswersWithin on a detached thread, so a hung call holds up that thread and not the
 * caller. Probe settings and answers are globals under one mutex, which is released before a probe
 * starts.
 */
#include "foundation/ShareReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Trace.h"
#include "platform/MountTable.h"
#include "platform/Text.h"
#include "platform/UniqueFd.h"

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRemember = std::chrono::minutes(1);

struct Remembered {
  bool online = true;
  Clock::time_point until;
};

// Guards g_memory and g_probes. It is held only to copy or store, so a slow probe does not block
// other callers; two of them may therefore probe the same place at once, and the later answer
// stays.
std::mutex g_mutex;
std::map<std::string, Remembered> g_memory;
ShareProbes g_probes;

ShareProbes Probes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_probes;
}


// Runs the probe on a thread of its own and waits at most timeoutMs for it; a probe
// that has not answered by then counts as "not reachable" and ends on its own later.
bool AnswersWithin(std::function<bool()> probe, int timeoutMs) {
  // Shared with the thread, because after a timeout this function returns while the probe still
  // runs and must have somewhere to put its result. A future from a promise, unlike one from
  // std::async, does not block when it is destroyed.
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = result->get_future();
  std::thread([result, probe = std::move(probe)] {
    bool ok = false;
    // An exception that left the thread would end the whole process, so a throwing probe counts as
    // a "no".
    try {
      ok = probe();
    } catch (...) {
      ok = false;
    }
    result->set_value(ok);
  }).detach();
  if (answer.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) return false;
  return answer.get();
}

// A TCP connection to the host on one of the file-sharing ports before the deadline.
bool ConnectsBefore(const std::string& host, const std::vector<std::string>& ports, Clock::time_point deadline) {
  // All ports and addresses share one deadline. With 500 ms, a refusal on 445 after 20 ms leaves
  // about 480 ms for 139, while a silent 445 uses up the time and 139 is not tried.
  for (const std::string& port : ports) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // The name lookup can block and does not know the deadline; only the wait in AnswersWithin
    // limits it for the caller.
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return false;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(list, &::freeaddrinfo);
    for (addrinfo* a = list; a; a = a->ai_next) {
      // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit the
      // wait.
      const UniqueFd sock(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
      if (!sock) continue;
      const int fd = sock.Get();
      bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
      if (!ok && errno == EINPROGRESS) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        // The check for left > 0 matters: a negative timeout would make poll wait without limit.
        if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) == 1) {
          int err = 0;
          socklen_t len = sizeof err;
          // A failed connect also makes the socket writable; SO_ERROR tells the two outcomes
          // apart.
          ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
      }
      if (ok) return true;
      if (Clock::now() >= deadline) return false;
    }
  }
  return false;
}

bool RealConnect(const std::string& host, std::vector<std::string> ports, int timeoutMs) {
  if (ports.empty()) ports = {"445", "139"};
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Captured by value, since the thread can outlive this call and its arguments.
  return AnswersWithin([host, ports, deadline] { return ConnectsBefore(host, ports, deadline); }, timeoutMs);
}

bool RealStatFolder(const std::string& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0;
}

std::string HostOfSource(std::string_view source) {
  if (IsNetworkPath(source)) return NetworkPathHost(std::string(source) + "/");
  // host:/export, user@host:/path, [v6-address]:/path
  if (std::size_t at = source.find('@'); at != std::string_view::npos) source.remove_prefix(at + 1);
  // Brackets go before the search for a colon, because an IPv6 address contains colons itself:
  // "[::1]:/x" has its "]" at 4 and gives "::1".
  if (!source.empty() && source.front() == '[') {
    std::size_t close = source.find(']');
    return close == std::string_view::npos ? std::string() : std::string(source.substr(1, close - 1));
  }
  std::size_t colon = source.find(':');
  if (colon == std::string_view::npos) return {};
  return std::string(source.substr(0, colon));
}

bool Remembered_(const std::string& key, bool& online) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_memory.find(key);
  // An expired entry counts as unknown and leaves online untouched; it stays in the map until
  // Remember overwrites it.
  if (it == g_memory.end() || Clock::now() > it->second.until) return false;
  online = it->second.online;
  return true;
}

void Remember(const std::string& key, bool online) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_memory[key] = Remembered{online, Clock::now() + kRemember};
}

}  // namespace

MountEntry FindMount(std::string_view path, std::string_view mountInfo) {
  MountEntry best;
  std::size_t bestLen = 0;
  for (const MountRecord& r : ParseMountTable(mountInfo)) {
    const std::string& mountPoint = r.mountPoint;
    // The "/" after the prefix keeps to whole folders: "/mnt/data" does not hold "/mnt/data2/x",
    // whose character at index 9 is "2".
    bool holds = mountPoint == "/" || path == mountPoint ||
                 (path.size() > mountPoint.size() && path.compare(0, mountPoint.size(), mountPoint) == 0 &&
                  path[mountPoint.size()] == '/');
    // The last mount of the longest mount point is the one in effect.
    if (!holds || mountPoint.size() < bestLen) continue;
    bestLen = mountPoint.size();
    best.mountPoint = mountPoint;
    best.fsType = r.fsType;
    best.source = r.source;
  }
  if (IsNetworkFsType(best.fsType)) best.host = HostOfSource(best.source);
  return best;
}

MountEntry FindNetworkMount(std::string_view path, std::string_view mountInfo) {
  MountEntry m = FindMount(path, mountInfo);
  return IsNetworkFsType(m.fsType) ? m : MountEntry{};
}

ShareState CheckShareReachable(std::string_view input) {
  std::string path = Trim(input);
  ShareProbes probes = Probes();
  const int timeoutMs = probes.timeoutMs > 0 ? probes.timeoutMs : 500;
  ShareState state;
  if (IsNetworkPath(path)) {
    state.host = NetworkPathHost(path);
    // Returns with online still true: without a host there is nothing to test.
    if (state.host.empty()) return state;
    state.place = "//" + state.host;
    if (Remembered_(state.place, state.online)) return state;
    // A replaced connect is called directly on this thread and has to keep the time limit itself.
    state.online = probes.connect ? probes.connect(state.host, timeoutMs) : RealConnect(state.host, probes.ports, timeoutMs);
    myDbg("IsShareOnline1 TCP Connecting to " + state.host + (state.online ? " ... OK" : " ... Fehler"));
    Remember(state.place, state.online);
    return state;
  }
  if (path.empty() || path.front() != '/') return state;
  MountEntry mount = FindNetworkMount(path, MountTableText());
  if (mount.mountPoint.empty()) return state;
  state.host = mount.host;
  state.place = mount.mountPoint;
  if (Remembered_(state.place, state.online)) return state;
  std::function<bool(const std::string&)> statFolder = probes.statFolder;
  if (!statFolder) statFolder = RealStatFolder;
  // Copies for the thread, which may still hang in stat after this function has returned.
  std::string dir = mount.mountPoint;
  state.online = AnswersWithin([statFolder, dir] { return statFolder(dir); }, timeoutMs);
  myDbg("IsShareOnline1 " + mount.fsType + " " + mount.mountPoint + (state.online ? " ... OK" : " ... Fehler"));
  Remember(state.place, state.online);
  return state;
}

// Leaves remembered answers in place, so a place tested within the last minute is not put to the
// new probes until ClearShareReachabilityCache runs.
void SetShareProbesForTesting(ShareProbes probes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_probes = std::move(probes);
}

void ClearShareReachabilityCache() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_memory.clear();
}

}  // namespace kv
