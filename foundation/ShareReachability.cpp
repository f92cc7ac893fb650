#include "foundation/ShareReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/Trace.h"
#include "platform/Text.h"

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRemember = std::chrono::minutes(1);

struct Remembered {
  bool online = true;
  Clock::time_point until;
};

std::mutex g_mutex;
std::map<std::string, Remembered> g_memory;
ShareProbes g_probes;

ShareProbes Probes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_probes;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Runs the probe on a thread of its own and waits at most timeoutMs for it; a probe
// that has not answered by then counts as "not reachable" and ends on its own later.
bool AnswersWithin(std::function<bool()> probe, int timeoutMs) {
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = result->get_future();
  std::thread([result, probe = std::move(probe)] {
    bool ok = false;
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
  for (const std::string& port : ports) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return false;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(list, &::freeaddrinfo);
    for (addrinfo* a = list; a; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
      if (!ok && errno == EINPROGRESS) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) == 1) {
          int err = 0;
          socklen_t len = sizeof err;
          ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
      }
      ::close(fd);
      if (ok) return true;
      if (Clock::now() >= deadline) return false;
    }
  }
  return false;
}

bool RealConnect(const std::string& host, std::vector<std::string> ports, int timeoutMs) {
  if (ports.empty()) ports = {"445", "139"};
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  return AnswersWithin([host, ports, deadline] { return ConnectsBefore(host, ports, deadline); }, timeoutMs);
}

std::string RealMountInfo() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool RealStatFolder(const std::string& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0;
}

// Mount points escape blanks, tabs, line breaks and backslashes as octal.
std::string UnescapeMountField(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      int v = 0;
      bool octal = true;
      for (std::size_t k = 1; k <= 3; ++k) {
        char c = s[i + k];
        if (c < '0' || c > '7') octal = false;
        v = v * 8 + (c - '0');
      }
      if (octal) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

const std::set<std::string>& NetworkFsTypes() {
  static const std::set<std::string> types = {
      "cifs", "smb3", "smbfs", "nfs", "nfs4", "ncpfs", "afs", "ceph", "glusterfs", "9p", "davfs",
      "fuse.sshfs", "sshfs", "fuse.davfs2", "fuse.glusterfs", "fuse.rclone", "fuse.smbnetfs", "fuse.s3fs"};
  return types;
}

std::string HostOfSource(std::string_view source) {
  if (IsNetworkPath(source)) return NetworkPathHost(std::string(source) + "/");
  // host:/export, user@host:/path, [v6-address]:/path
  if (std::size_t at = source.find('@'); at != std::string_view::npos) source.remove_prefix(at + 1);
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
  if (it == g_memory.end() || Clock::now() > it->second.until) return false;
  online = it->second.online;
  return true;
}

void Remember(const std::string& key, bool online) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_memory[key] = Remembered{online, Clock::now() + kRemember};
}

}  // namespace

bool IsNetworkPath(std::string_view path) {
  return (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) || StartsWithNoCase(path, "smb://");
}

std::string NetworkPathHost(std::string_view path) {
  std::string_view rest;
  if (StartsWithNoCase(path, "smb://")) {
    rest = path.substr(6);
  } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    rest = path.substr(2);
    // The long form: //?/UNC/host/...
    if (rest.size() >= 6 && rest[0] == '?' && IsSep(rest[1]) && StartsWithNoCase(rest.substr(2), "UNC") &&
        IsSep(rest[5])) {
      rest = rest.substr(6);
    }
  } else {
    return {};
  }
  std::size_t end = 0;
  while (end < rest.size() && !IsSep(rest[end])) ++end;
  if (end == rest.size()) return {};
  std::string_view host = rest.substr(0, end);
  if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  return std::string(host);
}

MountEntry FindMount(std::string_view path, std::string_view mountInfo) {
  MountEntry best;
  std::size_t bestLen = 0;
  std::size_t lineStart = 0;
  while (lineStart < mountInfo.size()) {
    std::size_t lineEnd = mountInfo.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = mountInfo.size();
    std::string_view line = mountInfo.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t j = line.find(' ', i);
      if (j == std::string_view::npos) j = line.size();
      fields.push_back(line.substr(i, j - i));
      i = j + 1;
    }
    std::size_t dash = 0;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 2 >= fields.size()) continue;
    std::string mountPoint = UnescapeMountField(fields[4]);
    bool holds = mountPoint == "/" || path == mountPoint ||
                 (path.size() > mountPoint.size() && path.compare(0, mountPoint.size(), mountPoint) == 0 &&
                  path[mountPoint.size()] == '/');
    // The last mount of the longest mount point is the one in effect.
    if (!holds || mountPoint.size() < bestLen) continue;
    bestLen = mountPoint.size();
    best.mountPoint = mountPoint;
    best.fsType = std::string(fields[dash + 1]);
    best.source = UnescapeMountField(fields[dash + 2]);
  }
  if (IsNetworkFsType(best.fsType)) best.host = HostOfSource(best.source);
  return best;
}

MountEntry FindNetworkMount(std::string_view path, std::string_view mountInfo) {
  MountEntry m = FindMount(path, mountInfo);
  return IsNetworkFsType(m.fsType) ? m : MountEntry{};
}

bool IsNetworkFsType(std::string_view fsType) { return NetworkFsTypes().count(std::string(fsType)) != 0; }

std::string ReadMountInfo() {
  ShareProbes probes = Probes();
  return probes.mountInfo ? probes.mountInfo() : RealMountInfo();
}

ShareState CheckShareReachable(std::string_view input) {
  std::string path = Trim(input);
  ShareProbes probes = Probes();
  const int timeoutMs = probes.timeoutMs > 0 ? probes.timeoutMs : 500;
  ShareState state;
  if (IsNetworkPath(path)) {
    state.host = NetworkPathHost(path);
    if (state.host.empty()) return state;
    state.place = "//" + state.host;
    if (Remembered_(state.place, state.online)) return state;
    state.online = probes.connect ? probes.connect(state.host, timeoutMs) : RealConnect(state.host, probes.ports, timeoutMs);
    myDbg("IsShareOnline1 TCP Connecting to " + state.host + (state.online ? " ... OK" : " ... Fehler"));
    Remember(state.place, state.online);
    return state;
  }
  if (path.empty() || path.front() != '/') return state;
  MountEntry mount = FindNetworkMount(path, probes.mountInfo ? probes.mountInfo() : RealMountInfo());
  if (mount.mountPoint.empty()) return state;
  state.host = mount.host;
  state.place = mount.mountPoint;
  if (Remembered_(state.place, state.online)) return state;
  std::function<bool(const std::string&)> statFolder = probes.statFolder;
  if (!statFolder) statFolder = RealStatFolder;
  std::string dir = mount.mountPoint;
  state.online = AnswersWithin([statFolder, dir] { return statFolder(dir); }, timeoutMs);
  myDbg("IsShareOnline1 " + mount.fsType + " " + mount.mountPoint + (state.online ? " ... OK" : " ... Fehler"));
  Remember(state.place, state.online);
  return state;
}

void SetShareProbesForTesting(ShareProbes probes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_probes = std::move(probes);
}

void ClearShareReachabilityCache() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_memory.clear();
}

}  // namespace kv
