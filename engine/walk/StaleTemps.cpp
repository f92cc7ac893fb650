// The temporary files of interrupted copies cleared away, those of copies still running
// (of this program or another, here or on another computer) kept. A tree's folders are read on a
// few threads at once (the clean-up runs before a pass and its walk waits for it); each
// folder is opened beneath its parent and never through a link.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/walk/FastCopy.h"
#include "platform/Cpus.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/FolderEntries.h"
#include "platform/TempOwner.h"
#include "platform/UniqueFd.h"

namespace kv {
namespace {

// One folder: its stale temporary files removed, the names of its subfolders kept.
int SweepFolder(CopyIo& io, int fd, bool recursive, std::time_t cutoff, std::vector<std::string>& subs) {
  FolderEntries entries(fd);
  std::string_view name;
  unsigned char type = DT_UNKNOWN;
  int removed = 0;
  while (entries.Next(name, type)) {
    if (type == DT_DIR) {
      if (recursive) subs.emplace_back(name);
      continue;
    }
    if (!IsTempFileName(name)) continue;
    struct stat st {};
    // name.data() is the entry's own NUL-terminated name.
    if (::fstatat(fd, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!IsLeftoverTemp(name, st.st_ctim.tv_sec, cutoff)) continue;
    if (io.Unlink(fd, std::string(name), 0) == 0) ++removed;
  }
  return removed;
}

// The folders still to sweep, each a name in a parent that stays open while it has one.
// Taken from the back, so that the tree is gone through depth first and only the
// folders on the way down hold a descriptor.
class Sweep {
 public:
  Sweep(CopyIo& io, std::time_t cutoff) : io_(io), cutoff_(cutoff) {}

  void Add(const std::shared_ptr<UniqueFd>& parent, std::vector<std::string>& names) {
    for (std::string& n : names) tasks_.push_back(Task{parent, std::move(n)});
  }

  // Sweeps until no folder is left and no other thread may find more.
  void Work() {
    std::vector<std::string> subs;
    std::unique_lock lk(mu_);
    for (;;) {
      more_.wait(lk, [&] { return !tasks_.empty() || busy_ == 0 || failed_; });
      if (tasks_.empty() || failed_) return;
      Task task = std::move(tasks_.back());
      tasks_.pop_back();
      ++busy_;
      lk.unlock();
      int removed = 0;
      bool failed = false;
      std::shared_ptr<UniqueFd> folder;
      subs.clear();
      try {
        folder = std::make_shared<UniqueFd>(
            ::openat(task.parent->Get(), task.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        task.parent.reset();
        if (*folder) removed = SweepFolder(io_, folder->Get(), true, cutoff_, subs);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      lk.lock();
      --busy_;
      removed_ += removed;
      try {
        if (!failed && *folder) Add(folder, subs);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      // Out of memory on any thread ends the sweep; the caller meets it on its own thread.
      if (failed) failed_ = true;
      if (!subs.empty() || busy_ == 0 || failed_) more_.notify_all();
    }
  }

  int Removed() const { return removed_; }
  bool Failed() const { return failed_; }

 private:
  struct Task {
    std::shared_ptr<UniqueFd> parent;
    std::string name;
  };
  CopyIo& io_;
  const std::time_t cutoff_;
  std::mutex mu_;
  std::condition_variable more_;
  std::vector<Task> tasks_;
  int busy_ = 0;
  int removed_ = 0;
  bool failed_ = false;
};

}  // namespace

bool IsLeftoverTemp(std::string_view name, std::int64_t changed, std::int64_t unmarkedCutoff) {
  if (const std::optional<TempOwner> owner = TempFileNameOwner(name))
    return JudgeTempOwner(*owner) == TempOwnerState::Gone;
  return IsTempFileName(name) && changed <= unmarkedCutoff;
}

int RemoveStaleTempFiles(const std::string& folder, bool recursive, int minAgeSeconds, CopyIo& io) {
  auto root = std::make_shared<UniqueFd>(
      ::open(ExcludeTrailingPathDelimiter(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!*root) return 0;
  const std::time_t cutoff = static_cast<std::time_t>(ClockSeconds() - std::max(minAgeSeconds, 0));
  std::vector<std::string> subs;
  const int removed = SweepFolder(io, root->Get(), recursive, cutoff, subs);
  if (subs.empty()) return removed;

  Sweep sweep(io, cutoff);
  sweep.Add(root, subs);
  root.reset();
  // A replaced copier (the fault-injection tests) is called from this thread only.
  const int helpers = &io == &SystemCopyIo() ? std::min(4, UsableCpus()) - 1 : 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back([&sweep] { sweep.Work(); });
    } catch (const std::system_error&) {
      break;  // fewer helpers; this thread sweeps in any case
    }
  }
  sweep.Work();
  for (std::thread& t : threads) t.join();
  if (sweep.Failed()) throw std::bad_alloc();
  return removed + sweep.Removed();
}

}  // namespace kv
