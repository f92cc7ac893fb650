#include "engine/walk/CopyAhead.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/Cpus.h"
#include "platform/DosAttributes.h"
#include "platform/FileAcl.h"

namespace kv {
namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

CopyAhead::CopyAhead(CopyAheadLook look, int threads) : look_(look), wantedThreads_(threads) {
  const int cpus = UsableCpus();
  if (wantedThreads_ <= 0) wantedThreads_ = std::min(3, cpus);
  if (cpus <= wantedThreads_ + 1) {
    takeSpins_ = idleSpins_ = 0;
    startWriteback_ = false;
  }
}

CopyAhead::~CopyAhead() {
  {
    std::lock_guard lk(mu_);
    stop_.store(true);
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool CopyAhead::SetHome(int folder) {
  // The workers start with the first files to copy: a walk without any starts none.
  for (int i = static_cast<int>(threads_.size()); i < wantedThreads_; ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer workers; without any the walk copies every file itself
    }
  }
  if (threads_.empty()) return false;
  home_.Reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  return home_.Valid();
}

void CopyAhead::Offer(const FolderKey& key, std::vector<CopyAheadFile> files) {
  lastOffered_ = key;
  offeredAny_ = true;
  if (files.empty() || !home_ || unnamedFails_.load()) return;
  std::vector<std::unique_ptr<Item>> items;
  items.reserve(files.size());
  for (CopyAheadFile& f : files) {
    auto item = std::make_unique<Item>();
    item->file = std::move(f);
    items.push_back(std::move(item));
  }
  bool wake = false;
  {
    std::lock_guard lk(mu_);
    for (std::unique_ptr<Item>& item : items) {
      index_.emplace(item->file.source, base_ + items_.size());
      items_.push_back(std::move(item));
    }
    end_.store(base_ + items_.size());
    folders_.push_back(Folder{key, end_.load()});
    wake = sleepers_ > 0 && HasWork();
  }
  if (wake) work_.notify_all();
}

std::optional<PreparedCopy> CopyAhead::Take(const std::string& source) {
  // The items change only on this thread (Offer, Leave), so they are read without the lock.
  const auto found = index_.find(source);
  const std::size_t from = walk_.load();
  if (found == index_.end() || found->second < from) return std::nullopt;
  const std::size_t i = found->second;
  for (std::size_t j = from; j < i; ++j) {
    int queued = Queued;
    (void)At(j).state.compare_exchange_strong(queued, Claimed);  // passed: no worker starts it
  }
  walk_.store(i + 1);
  // Workers waiting for room ahead are woken when half the room is free again, not at
  // every file: a wake-up costs the walk more than a small file's copy.
  if (waiting_.load() && next_.load() < i + 1 + kAhead / 2) {
    std::lock_guard lk(mu_);
    waiting_.store(false);
    work_.notify_all();
  }
  Item& item = At(i);
  int state = Queued;
  if (item.state.compare_exchange_strong(state, Claimed)) return std::nullopt;  // not begun: the walk's own
  // Being copied: a small file is mostly done within a short spin, sooner than a sleep
  // and a wake-up; past it the walk sleeps until the worker is done, and leaves the CPU
  // to the workers and to everyone else.
  for (int spins = 0; spins < takeSpins_ && (state = item.state.load(std::memory_order_acquire)) == Copying; ++spins)
    Pause();
  if (state == Copying) {
    std::unique_lock lk(mu_);
    walkWaits_ = true;
    idle_.wait(lk, [&] { return (state = item.state.load(std::memory_order_acquire)) != Copying; });
    walkWaits_ = false;
  }
  item.state.store(Claimed);
  if (state != Ready) return std::nullopt;
  ++taken_;
  return std::move(item.copy);
}

bool CopyAhead::IsReady(const std::string& source) {
  const auto found = index_.find(source);
  return found != index_.end() && found->second >= walk_.load() && At(found->second).state.load() == Ready;
}

void CopyAhead::Leave(const FolderKey& key) {
  if (folders_.empty() || key < folders_.front().key) return;
  std::vector<std::unique_ptr<Item>> gone;
  {
    std::unique_lock lk(mu_);
    std::size_t end = base_;
    while (!folders_.empty() && !(key < folders_.front().key)) {
      end = folders_.front().end;
      folders_.pop_front();
    }
    for (std::size_t j = base_; j < end; ++j) {
      int queued = Queued;
      (void)At(j).state.compare_exchange_strong(queued, Claimed);  // no worker starts it
    }
    // A worker copying one of them still writes to it.
    auto busy = [&] {
      for (std::size_t j = base_; j < end; ++j)
        if (At(j).state.load() == Copying) return true;
      return false;
    };
    walkWaits_ = true;
    idle_.wait(lk, [&] { return !busy(); });
    walkWaits_ = false;
    gone.reserve(end - base_);
    for (; base_ < end; ++base_) {
      gone.push_back(std::move(items_.front()));
      items_.pop_front();
    }
    if (next_.load() < base_) next_.store(base_);
    if (walk_.load() < base_) walk_.store(base_);
    // The files given up make room ahead: workers that wait for it must not sleep until
    // the walk next takes a copy, which may not come before it reaches them.
    if (waiting_.load() && HasWork()) {
      waiting_.store(false);
      work_.notify_all();
    }
  }
  for (const std::unique_ptr<Item>& item : gone) index_.erase(item->file.source);
  // The copies not taken go with their descriptors, outside the lock.
}

bool CopyAhead::HasWork() const {
  const std::size_t next = next_.load();
  return next < end_.load() && next < walk_.load() + kAhead;
}

void CopyAhead::Work() {
  std::unique_lock lk(mu_);
  for (;;) {
    if (!stop_ && !HasWork()) {
      // The walk offers more files in a moment: a short spin spares it waking the
      // workers for every folder.
      lk.unlock();
      for (int i = 0; i < idleSpins_ && !stop_.load(std::memory_order_relaxed) && !HasWork(); ++i) Pause();
      lk.lock();
      ++sleepers_;
      work_.wait(lk, [&] {
        if (stop_ || HasWork()) return true;
        if (next_ < end_) waiting_.store(true);  // no room ahead: the walk wakes them
        return false;
      });
      --sleepers_;
    }
    if (stop_) return;
    Item& item = At(next_);
    next_.store(next_ + 1);
    int queued = Queued;
    if (!item.state.compare_exchange_strong(queued, Copying)) continue;  // the walk took it first
    lk.unlock();
    bool ok = false;
    try {
      ok = Copy(item);
    } catch (...) {
      ok = false;  // out of memory on a worker: the walk copies the file and meets it itself
    }
    // The item may be freed by Leave as soon as it is no longer being copied. The walk
    // sees the state before it sleeps, or sleeps already when this lock is taken.
    item.state.store(ok ? Ready : Failed, std::memory_order_release);
    lk.lock();
    if (walkWaits_) idle_.notify_all();
  }
}

bool CopyAhead::Copy(Item& item) {
  PreparedCopy& c = item.copy;
  const FindRecord& r = item.file.record;
  c.source.Reset(::open(item.file.source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOATIME));
  if (!c.source || ::fstat(c.source.Get(), &c.before) != 0 || !S_ISREG(c.before.st_mode)) return false;
  // The file of the walk's listing, not one put in its place since.
  if (c.before.st_size != r.Size || FromStat(c.before).mtimeNs != r.WriteTimeNs) return false;
  c.data.Reset(::openat(home_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!c.data) {
    // A file system without unnamed files (FAT, many network file systems): the walk
    // copies every file itself from the next folder on.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) unnamedFails_.store(true);
    return false;
  }
  loff_t in = 0, out = 0;
  while (in < c.before.st_size) {
    const ssize_t n = ::copy_file_range(c.source.Get(), &in, c.data.Get(), &out,
                                        static_cast<std::size_t>(c.before.st_size - in), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
  }
  // The copy's pages go to the disk now, beside the walk: its batch's flush then finds
  // little more than the names to write, and it holds the target folders' blocks for
  // that long, which the walk's next look into them waits for. Only a hint: its result
  // does not matter.
  if (startWriteback_) (void)::sync_file_range(c.data.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  struct stat after {};
  if (::fstat(c.source.Get(), &after) != 0 || !SameContentState(c.before, after)) return false;
  // The modification time is the record's, checked above.
  const CopyLook look = LookOfSource(c.source.Get(), c.before, item.file.source, look_.fromRecord ? &r : nullptr,
                                     look_.attributes, item.file.time);
  // Stored attribute bits are set through a name, which this copy does not have yet.
  if (look.attrs != faArchive || (look.newMode & S_IWUSR) == 0) return false;
  // Only a copy that takes all of its look: the walk's own copy says what is not kept.
  const Dressed d = DressTemp(SystemCopyIo(), c.data.Get(), std::string(), look, nullptr);
  if (d.error != 0 || d.notKept != NotKept::None) return false;
  c.record = r;
  return true;
}

FolderDressing DressingOf(int folder) {
  FolderDressing d;
  struct stat st {};
  if (::fstat(folder, &st) != 0) return d;
  d.gid = st.st_gid;
  d.setgid = (st.st_mode & S_ISGID) != 0;
  if (ReadDefaultAcl(folder, d.defaultAcl) != 0) return d;  // unknown: fits nothing
  // The flags a new file takes over from its folder; those that describe the folder's
  // own layout do not pass to a file.
  int flags = 0;  // the kernel reads and writes an int, whatever the request's type says
  if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0) {
    d.flags = flags & ~(FS_INDEX_FL | FS_EXTENT_FL | FS_INLINE_DATA_FL | FS_DIRSYNC_FL | FS_TOPDIR_FL | FS_CASEFOLD_FL);
    d.flagsRead = true;
  }
  fsxattr fsx {};
  if (::ioctl(folder, FS_IOC_FSGETXATTR, &fsx) == 0) d.project = fsx.fsx_projid;
  struct statx sx {};
  if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID) != 0) {
    d.mount = sx.stx_mnt_id;
    d.mountKnown = true;
  }
  d.read = true;
  return d;
}

bool FolderDressing::LinksLater() const { return read && mountKnown && (flags & FS_ENCRYPT_FL) == 0; }

}  // namespace kv
