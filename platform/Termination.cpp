#include "platform/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace kv {

namespace {

std::atomic<bool> g_terminating{false};
// Written once by NotifyTermination and never read empty: every later wait on it ends.
std::atomic<int> g_wakeRead{-1};
std::atomic<int> g_wakeWrite{-1};

}  // namespace

void PrepareTerminationWake() {
  if (g_wakeRead.load() >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_wakeWrite.store(fds[1]);
  g_wakeRead.store(fds[0]);
}

void NotifyTermination() noexcept {
  g_terminating.store(true);
  const int fd = g_wakeWrite.load();
  if (fd >= 0) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);  // a full pipe already wakes
  }
}

bool TerminationRequested() noexcept { return g_terminating.load(std::memory_order_relaxed); }

int TerminationWakeFd() noexcept { return g_wakeRead.load(); }

bool SleepUnlessTerminated(std::int64_t ms) {
  if (TerminationRequested()) return true;
  if (ms <= 0) return false;
  const int fd = g_wakeRead.load();
  if (fd < 0) {
    // No pipe (a test, a tool): short slices keep the answer quick.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!TerminationRequested()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return false;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
    return true;
  }
  pollfd p{fd, POLLIN, 0};
  const int timeout = ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
  const int r = ::poll(&p, 1, timeout);
  (void)r;  // EINTR: the signal that interrupted it has set the mark, or not
  return TerminationRequested();
}

void ClearTerminationForTesting() {
  g_terminating.store(false);
  char buf[64];
  const int fd = g_wakeRead.load();
  while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace kv
