/*
 * Starts programs with posix_spawn, each in a process group of its own, and follows them until
 * they are reaped. SpawnProcess checks the program, prepares descriptors, signals and environment
 * and returns a ChildProcess holding the pid and, where the kernel offers one, a pidfd. WaitFor
 * and EndGroup learn of the end through TryReap, which records the exit once. A child that is let
 * go while running is not killed but passed to a background reaper, so it leaves no zombie.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace kv {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so setting the system time neither shortens nor stretches a timeout.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

UniqueFd OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return UniqueFd(static_cast<int>(fd));
#endif
  (void)pid;
  return UniqueFd();  // older kernels: WaitFor polls waitpid instead
}

// Reaps the children nobody waits for: one thread for all of them, which looks every
// 100 ms and ends when none is left (the next Detach starts it again).
class Reaper {
 public:
  static Reaper& Instance() {
    static Reaper* r = new Reaper;  // never destroyed: the thread may outlive main's statics
    return *r;
  }
  // running_ is tested and set under the lock that Loop also takes, so at most one thread runs at
  // a time. A new thread waits at that lock until Add has returned.
  void Add(pid_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    pids_.push_back(pid);
    if (running_) return;
    running_ = true;
    std::thread([this] { Loop(); }).detach();
  }

 private:
  void Loop() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < pids_.size();) {
          int status = 0;
          const pid_t r = ::waitpid(pids_[i], &status, WNOHANG);
          if (r == pids_[i] || (r < 0 && errno == ECHILD)) {
            // The last pid fills the gap and i stays, so the moved one is looked at next: from {7,
            // 8, 9} with 7 ended comes {9, 8}, and 9 is tested at index 0.
            pids_[i] = pids_.back();
            pids_.pop_back();
          } else {
            ++i;
          }
        }
        // Emptiness is tested and running_ cleared under one lock. A pid added before is seen by
        // this thread, one added after starts a new thread; none falls in between.
        if (pids_.empty()) {
          running_ = false;
          return;
        }
      }
      // Sleeps outside the locked block, so Add does not have to wait out the 100 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::mutex mutex_;
  std::vector<pid_t> pids_;
  bool running_ = false;
};

void Reap(pid_t pid) { Reaper::Instance().Add(pid); }

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // Folders usually carry the execute bit as well, so access alone would accept them; hence the
  // test for a regular file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Ties both spawn structures to a scope, so every return from SpawnProcess releases them. Copying
// is off because two owners would destroy them twice.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

std::string FindOnPath(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is a path and is returned unchecked; SpawnProcess tests it afterwards.
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The test is <= so that an empty last entry counts too: with "/usr/bin:" the second round
  // starts at 9, the size, and yields "", which stands for the current folder.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

Result<ChildProcess> SpawnProcess(const SpawnRequest& request) {
  if (request.program.empty()) return Status::Error(ENOENT, "Kein Programm angegeben");
  const std::string file = FindOnPath(request.program);
  if (file.empty()) return Status::FromErrno(ENOENT, request.program);
  struct stat st {};
  // Checked before the spawn so that a folder, a missing file and a file without execute right
  // each give their own error.
  if (::stat(file.c_str(), &st) != 0) return Status::FromErrno(errno, file);
  if (S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR, file);
  if (!S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0) return Status::FromErrno(EACCES, file);

  SpawnSetup setup;
  if (request.stdinFd >= 0)
    ::posix_spawn_file_actions_adddup2(&setup.actions_, request.stdinFd, 0);
  else
    ::posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
  if (!request.stdoutFile.empty())
    ::posix_spawn_file_actions_addopen(&setup.actions_, 1, request.stdoutFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!request.stderrFile.empty())
    ::posix_spawn_file_actions_addopen(&setup.actions_, 2, request.stderrFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they are added. The output files come first, so their relative
  // paths still start from this program's folder.
  if (!request.workingDir.empty())
    ::posix_spawn_file_actions_addchdir_np(&setup.actions_, request.workingDir.c_str());
  // Descriptors of this program (job file locks, sockets of the instance channel)
  // are not the started program's business.
  ::posix_spawn_file_actions_addclosefrom_np(&setup.actions_, 3);

  // Blocked and ignored signals are inherited across exec. The child starts with an empty mask and
  // default actions, so the SIGTERM of EndGroup reaches it whatever this program has set.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, s);
  ::posix_spawnattr_setsigmask(&setup.attr_, &none);
  ::posix_spawnattr_setsigdefault(&setup.attr_, &defaults);
  ::posix_spawnattr_setpgroup(&setup.attr_, 0);
  ::posix_spawnattr_setflags(&setup.attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> all;
  all.reserve(request.args.size() + 1);
  all.push_back(request.program);
  all.insert(all.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  // Pointers are taken only once `all` is complete; a vector that grew later would move the
  // strings and leave them dangling.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The inherited environment, without the names the request sets or removes.
  std::vector<std::string> own;
  std::vector<char*> envp;
  char** childEnv = environ;
  if (!request.env.empty() || !request.envRemoved.empty()) {
    for (char** e = environ; e && *e; ++e) {
      const std::string_view entry(*e);
      const std::string_view name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const auto& [n, v] : request.env) replaced = replaced || name == n;
      for (const std::string& n : request.envRemoved) replaced = replaced || name == n;
      if (!replaced) envp.push_back(*e);
    }
    own.reserve(request.env.size());
    // Added whatever envRemoved says, so a name that is in both lists ends up set.
    for (const auto& [n, v] : request.env) own.push_back(n + "=" + v);
    for (std::string& entry : own) envp.push_back(entry.data());
    envp.push_back(nullptr);
    childEnv = envp.data();
  }

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, file.c_str(), &setup.actions_, &setup.attr_, argv.data(), childEnv);
  if (rc != 0) return Status::FromErrno(rc, file);
  return ChildProcess(pid, OpenPidFd(pid));
}

ChildProcess::~ChildProcess() {
  if (Running()) Detach();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::move(other.pidfd_)),
      reaped_(other.reaped_),
      killed_(other.killed_),
      exit_(other.exit_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is handed over first; overwriting its pid would leave nobody to reap
    // it.
    if (Running()) Detach();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::move(other.pidfd_);
    reaped_ = other.reaped_;
    killed_ = other.killed_;
    exit_ = other.exit_;
  }
  return *this;
}

bool ChildProcess::TryReap() {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // 0 means the child still runs; nothing is recorded.
  if (r == 0) return false;
  reaped_ = true;
  pidfd_.Reset();
  if (r < 0) {
    // Reaped elsewhere (a SIGCHLD set to ignore): the status is lost.
    exit_ = ExitInfo{};
    return true;
  }
  if (WIFSIGNALED(status)) {
    exit_.signaled = true;
    exit_.signal = WTERMSIG(status);
  } else {
    exit_.code = WEXITSTATUS(status);
  }
  return true;
}

Result<WaitResult> ChildProcess::WaitFor(long long timeoutMs, const WaitWake& wake) {
  if (pid_ <= 0) return Status::Error(ECHILD, "Kein Prozess gestartet");
  if (reaped_) return WaitResult::Ended;
  const auto start = Clock::now();
  int wakeFd = wake.fd;
  for (;;) {
    // Reaping comes first, so an ended child is reported as Ended even when stop is set or the
    // time is up. A timeout of 0 is thus a single look.
    if (TryReap()) return WaitResult::Ended;
    if (wake.stop && wake.stop()) return WaitResult::Stopped;
    const long long left = timeoutMs - MsSince(start);
    if (left <= 0) return WaitResult::TimedOut;
    long long slice = left < 0x7fffffff ? left : 0x7fffffff;
    // pump has to run at least about every 50 ms: a timeout of 120 waits in slices of roughly 50,
    // 50 and 20.
    if (wake.pump && slice > 50) slice = 50;
    pollfd p[2] = {{pidfd_.Get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (pidfd_) {
      const nfds_t n = wakeFd >= 0 ? 2 : 1;
      const int rc = ::poll(p, n, static_cast<int>(slice));
      if (rc < 0 && errno != EINTR) return Status::FromErrno(errno, "poll");
    } else if (wakeFd >= 0) {
      // Older kernels have no descriptor for the child: short slices for it, the
      // wake-up still at once.
      const int rc = ::poll(&p[1], 1, static_cast<int>(slice < 10 ? slice : 10));
      if (rc < 0 && errno != EINTR) return Status::FromErrno(errno, "poll");
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice < 10 ? slice : 10));
    }
    if (wake.pump) wake.pump();
    // A wake-up the stop test does not answer would make every poll return at once.
    if (wakeFd >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !(wake.stop && wake.stop()))
      wakeFd = -1;
  }
}

GroupEnd ChildProcess::EndGroup(int graceMs) {
  if (!Running()) return GroupEnd::Ended;
  // The child was made leader of its own group, so its pid is the group's number, and a negative
  // pid in kill addresses all of the group.
  const pid_t group = pid_;
  killed_ = false;
  if (::kill(-group, SIGTERM) != 0 && errno != ESRCH) return GroupEnd::EndFailed;
  const auto start = Clock::now();
  Result<WaitResult> waited = WaitFor(graceMs);
  const bool leaderEnded = waited.ok() && *waited == WaitResult::Ended;
  // The rest of the group gets the same grace: a child that ends on SIGTERM gets to
  // clean up. Without a descriptor for a group this looks every 20 ms, for at most the
  // grace left.
  while (leaderEnded && MsSince(start) < graceMs && ::kill(-group, 0) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The group, not only the leader: children that outlive it end too.
  if (::kill(-group, SIGKILL) == 0) {
    killed_ = true;
  } else if (errno != ESRCH && !leaderEnded) {
    return GroupEnd::EndFailed;
  }
  if (leaderEnded) return GroupEnd::Ended;
  // SIGKILL was sent to a leader that outlasted the grace; up to 5 seconds are allowed to reap it.
  Result<WaitResult> last = WaitFor(5000);
  return last.ok() && *last == WaitResult::Ended ? GroupEnd::Ended : GroupEnd::EndFailed;
}

void ChildProcess::Detach() {
  if (!Running()) return;
  if (!TryReap()) Reap(pid_);
  // From here on reaped_ means that this object must not wait for the pid again; the reaper may
  // still be doing so.
  reaped_ = true;
  pidfd_.Reset();
}

}  // namespace kv
