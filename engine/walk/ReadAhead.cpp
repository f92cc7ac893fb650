#include "engine/walk/ReadAhead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/Cpus.h"
#include "platform/DosAttributes.h"
#include "platform/FolderEntries.h"
#include "platform/UniqueFd.h"

namespace kv {
namespace {

// True when key lies in the subtree of (or is) root.
bool Below(const FolderKey& key, const FolderKey& root) {
  return key.size() >= root.size() && std::equal(root.begin(), root.end(), key.begin());
}

}  // namespace

bool ReadTargetEntry(int dfd, const char* at, const std::string& path, std::string name, StoredAttributes stored,
                     TargetListing::Entry& out) {
  EntryStat st;
  StatEntryAt(dfd, at, AT_SYMLINK_NOFOLLOW, st);
  if (st.err != 0) return false;
  if (S_ISLNK(st.mode)) {
    StatEntryAt(dfd, at, 0, st);
    if (st.err != 0) {
      out.found = false;
      return true;
    }
  }
  out.found = true;
  FindRecord& r = out.record;
  r.Name = std::move(name);
  r.Mode = st.mode;
  r.Size = st.size;
  r.WriteTimeNs = st.writeNs;
  r.LastWriteTime = st.write;
  r.LastAccessTime = st.access;
  r.CreationTime = st.write;  // a target's record has no birth time
  r.Attributes = WalkAttributes(path, r.Name, st, stored);
  return true;
}

FolderReadAhead::FolderReadAhead(ReadAheadRules rules) : rules_(std::move(rules)) {
  int n = rules_.threads;
  const int cpus = UsableCpus();
  if (n <= 0) n = std::min(4, cpus);
  spent_.resize(static_cast<std::size_t>(n));
  // A spin pays only with a processor to spare for it beside the workers.
  lockSpins_ = cpus > n + 1 ? 1000 : 0;
}

void FolderReadAhead::StartWorkers() {
  // With mu_ held: the workers begin once the walk lets go of it.
  started_ = true;
  for (std::size_t i = 0; i < spent_.size(); ++i) {
    try {
      threads_.emplace_back([this, i] { Work(i); });
    } catch (const std::system_error&) {
      break;  // fewer workers; without any the walk reads every folder itself
    }
  }
}

FolderReadAhead::~FolderReadAhead() {
  {
    std::lock_guard lk(mu_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::unique_lock<std::mutex> FolderReadAhead::WalkLock() {
  // Everybody holds the lock for a moment only: a short spin spares the walk falling
  // asleep and waiting for a wake-up.
  std::unique_lock lk(mu_, std::try_to_lock);
  for (int i = 0; i < lockSpins_ && !lk.owns_lock(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    (void)lk.try_lock();  // owns_lock tells
  }
  if (!lk.owns_lock()) lk.lock();
  return lk;
}

void FolderReadAhead::Announce(std::vector<std::pair<FolderKey, std::string>>& folders) {
  std::unique_lock lk = WalkLock();
  std::size_t added = 0;
  for (auto& [key, path] : folders) {
    if (!(cursor_ < key) || slots_.count(key)) continue;
    Slot s;
    s.path = std::make_shared<const std::string>(std::move(path));
    auto placed = slots_.emplace(key, std::move(s)).first;
    try {
      pending_.insert(std::move(key));
    } catch (...) {
      slots_.erase(placed);
      throw;
    }
    ++added;
  }
  // A walk without a folder to read ahead (an empty tree, a flat one) starts no thread.
  if (added > 0 && !started_) StartWorkers();
  WakeWorkers(added);
}

void FolderReadAhead::WakeWorkers(std::size_t tasks) {
  for (std::size_t n = std::min(tasks, idle_); n > 0; --n) work_.notify_one();
}

void FolderReadAhead::Unaccount(std::map<FolderKey, Slot>::iterator it) {
  Slot& s = it->second;
  if (s.state == State::Pending) pending_.erase(it->first);
  if (s.state != State::Pending) --inWindow_;
  if (s.state == State::Done) entries_ -= s.entries;
}

void FolderReadAhead::Forget(std::map<FolderKey, Slot>::iterator it) {
  Unaccount(it);
  slots_.erase(it);
}

void FolderReadAhead::DropBelow(const FolderKey& key) {
  while (!slots_.empty() && slots_.begin()->first < key) Forget(slots_.begin());
}

std::unique_ptr<FolderListing> FolderReadAhead::Take(const FolderKey& key, const std::string& path) {
  std::unique_lock lk = WalkLock();
  HandOverSpent();
  DropBelow(key);
  cursor_ = key;
  auto it = slots_.find(key);
  while (it != slots_.end() && it->second.state == State::Running) {
    WakeWorkers(pending_.size());  // what the walk passed made room
    walkWaits_ = true;
    done_.wait(lk);
    walkWaits_ = false;
    it = slots_.find(key);
  }
  if (it == slots_.end()) return nullptr;
  std::unique_ptr<FolderListing> listing = std::move(it->second.listing);
  const bool same = it->second.state == State::Done && *it->second.path == path;
  Unaccount(it);
  // The slot may have been made by a worker: a worker frees it, as it does the listings.
  try {
    deadSlots_.push_back(slots_.extract(it));
  } catch (const std::bad_alloc&) {
    // The node, already out of the map, was freed here.
  }
  // Workers idle on a full window wait until a quarter of it is free: a wake-up for every
  // folder the walk takes costs the walk more than the folder's reading.
  const bool refill = kMaxFolders - inWindow_ >= kMaxFolders / 4 && entries_ <= kMaxEntries - kMaxEntries / 4;
  if (refill) WakeWorkers(pending_.size());
  return same ? std::move(listing) : nullptr;
}

void FolderReadAhead::GiveBack(std::unique_ptr<FolderListing> listing) {
  if (!listing) return;
  // Kept until the next Take, which holds the lock anyway.
  walkSpent_.push_back(std::move(listing));
}

void FolderReadAhead::HandOverSpent() {
  for (std::unique_ptr<FolderListing>& l : walkSpent_) {
    const auto reader = static_cast<std::size_t>(l->reader);
    if (l->reader < 0 || reader >= spent_.size()) continue;  // freed below, on the walk's thread
    try {
      spent_[reader].push_back(std::move(l));
    } catch (const std::bad_alloc&) {
      // Freed below, on the walk's thread.
    }
  }
  walkSpent_.clear();
}

void FolderReadAhead::Drop(const FolderKey& key) {
  std::lock_guard lk(mu_);
  auto it = slots_.lower_bound(key);
  while (it != slots_.end() && Below(it->first, key)) {
    auto next = std::next(it);
    Forget(it);
    it = next;
  }
  WakeWorkers(pending_.size());
}

void FolderReadAhead::VisitRead(const FolderKey& after,
                                const std::function<bool(const FolderKey&, const FolderListing&)>& visit) {
  std::unique_lock lk = WalkLock();
  for (auto it = slots_.upper_bound(after); it != slots_.end(); ++it) {
    if (it->second.state != State::Done) return;
    const FolderListing* listing = it->second.listing.get();
    if (listing && listing->complete && !visit(it->first, *listing)) return;
  }
}

bool FolderReadAhead::IsRead(const std::string& path) {
  std::lock_guard lk(mu_);
  for (const auto& [key, slot] : slots_)
    if (*slot.path == path && slot.state == State::Done) return true;
  return false;
}

bool FolderReadAhead::RoomFor(const FolderKey& next) {
  while (inWindow_ >= kMaxFolders || entries_ >= kMaxEntries) {
    // The walk needs `next` before the furthest folder read ahead: that one goes back
    // to be read again later.
    auto far = slots_.end();
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
      if (!(next < it->first)) break;
      if (it->second.state == State::Done) {
        far = std::prev(it.base());
        break;
      }
    }
    if (far == slots_.end()) return false;
    Slot& s = far->second;
    --inWindow_;
    entries_ -= s.entries;
    s.entries = 0;
    s.listing.reset();
    s.state = State::Pending;
    try {
      pending_.insert(far->first);
    } catch (...) {
      // Out of memory: a pending slot not among the pending keys is left to the walk.
    }
  }
  return true;
}

std::unique_ptr<FolderListing> FolderReadAhead::ReadOne(const FolderKey& key, const std::string& path,
                                                       std::vector<std::pair<FolderKey, FolderPath>>& children,
                                                       std::size_t& size) const {
  auto listing = std::make_unique<FolderListing>();
  ReadFolder(path, rules_, *listing);
  size = listing->entries.size();
  if (listing->complete && listing->openErr == 0) {
    if (rules_.targetFolderOf) {
      const std::string target = rules_.targetFolderOf(path + "/");
      if (!target.empty())
        listing->target = rules_.targetReads == TargetReads::Names ? ReadTargetNames(target)
                                                                   : ReadTarget(target, rules_.targetStored);
      if (listing->target) size += listing->target->entries.size() + listing->target->names.size();
      if (listing->target && listing->target->reads == TargetReads::Names && !listing->target->missing) {
        const auto& names = listing->target->names;
        for (WalkEntry& e : listing->entries) e.counterpartListed = names.find(e.name) != names.end();
      }
    }
    const std::string folder = path + "/";
    std::string child;
    for (std::size_t i = 0; i < listing->entries.size(); ++i) {
      const WalkEntry& e = listing->entries[i];
      child.assign(folder).append(e.name);
      if (JudgeWalkEntry(e, child, false, rules_.walk, nullptr) != EntryVerdict::Folder) continue;
      FolderKey k = key;
      k.push_back(static_cast<std::uint32_t>(i));
      children.emplace_back(std::move(k), std::make_shared<const std::string>(child));
    }
  }
  return listing;
}

void FolderReadAhead::Work(std::size_t self) {
  std::vector<std::unique_ptr<FolderListing>> spent;
  std::vector<SlotNode> deadSlots;
  std::unique_lock lk(mu_);
  for (;;) {
    while (!stop_ && (pending_.empty() || !RoomFor(*pending_.begin()))) {
      ++idle_;
      work_.wait(lk);
      --idle_;
    }
    if (stop_) return;
    spent.swap(spent_[self]);
    deadSlots.swap(deadSlots_);
    const FolderKey key = *pending_.begin();
    pending_.erase(pending_.begin());
    Slot& slot = slots_.at(key);
    slot.state = State::Running;
    ++inWindow_;
    // Nothing below allocates while mu_ is held, but for announcing the subfolders, which
    // the walk does again anyway: an allocation failing on a worker must not end it
    // with a folder marked as being read.
    const std::shared_ptr<const std::string> path = slot.path;
    lk.unlock();
    spent.clear();  // what the walk gave back, freed into this worker's own arena
    deadSlots.clear();

    std::vector<std::pair<FolderKey, FolderPath>> children;
    std::size_t size = 0;
    std::unique_ptr<FolderListing> listing;
    try {
      listing = ReadOne(key, *path, children, size);
      listing->reader = static_cast<int>(self);
    } catch (...) {
      // Out of memory on a worker: the walk reads the folder itself and meets the
      // shortage on its own thread, where it ends the run.
      listing.reset();
      children.clear();
    }

    lk.lock();
    auto it = slots_.find(key);
    // Dropped while it was read (the walk skipped it or passed it).
    if (it == slots_.end() || it->second.state != State::Running || it->second.path != path) continue;
    if (!listing) {
      Forget(it);
      if (walkWaits_) done_.notify_one();
      continue;
    }
    it->second.state = State::Done;
    it->second.listing = std::move(listing);
    it->second.entries = size;
    entries_ += size;
    try {
      for (auto& [k, p] : children) {
        if (!(cursor_ < k) || slots_.count(k)) continue;
        Slot s;
        s.path = std::move(p);
        // A slot not among the pending ones is left to the walk, which reads it itself.
        auto placed = slots_.emplace(std::move(k), std::move(s)).first;
        pending_.insert(placed->first);
      }
    } catch (...) {
      // Out of memory: the walk announces the subfolders again as it reports this folder.
    }
    if (walkWaits_) done_.notify_one();
    WakeWorkers(children.size());
  }
}

void FolderReadAhead::ReadFolder(const std::string& path, const ReadAheadRules& rules, FolderListing& out) {
  out.path = path;
  // Opened without a trailing "/", which would make O_NOFOLLOW follow a link.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    out.openErr = errno;
    out.complete = true;
    return;
  }
  const int dfd = fd.Get();
  const std::string folder = path + "/";
  FolderEntries listing(dfd);
  std::string_view name;
  unsigned char type = 0;
  while (listing.Next(name, type)) {
    if (out.entries.size() >= kMaxFolderEntries) {
      out.entries.clear();
      out.entries.shrink_to_fit();
      return;  // incomplete: the walk reads it as it goes
    }
    WalkEntry& e = out.entries.emplace_back();
    e.name = name;
    e.type = type;
    ReadWalkEntry(dfd, folder, e, false, rules.walk);
  }
  out.readErr = listing.Error();
  out.complete = true;
}

namespace {

// Lists the target folder of a listing as a look at a path below it would reach it (links
// on the way followed): each name but "." and ".." goes to `add` with the open folder.
// False when the listing cannot tell what is there (not opened for another reason than
// "no such entry", read incompletely, too large); a folder that does not exist is marked
// missing. With `searchable` the folder must also be searchable, not only readable: a
// look finds a name only there (looking up "." below it asks for that right).
template <typename Add>
bool ListTargetFolder(TargetListing& out, bool searchable, Add add) {
  std::string self = out.folder;
  while (self.size() > 1 && self.back() == '/') self.pop_back();
  UniqueFd fd(::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    if (errno != ENOENT) return false;
    out.missing = true;
    return true;
  }
  struct stat probe {};
  if (searchable && ::fstatat(fd.Get(), ".", &probe, AT_SYMLINK_NOFOLLOW) != 0) return false;
  FolderEntries listing(fd.Get());
  std::string_view entry;  // ends with the NUL of the listed name
  unsigned char type = 0;
  std::size_t listed = 0;
  while (listing.Next(entry, type)) {
    if (listed++ >= FolderReadAhead::kMaxFolderEntries) return false;
    add(fd.Get(), entry.data());
  }
  return listing.Error() == 0;  // an incomplete listing cannot tell what is missing
}

}  // namespace

std::unique_ptr<TargetListing> FolderReadAhead::ReadTarget(const std::string& folder, StoredAttributes stored) {
  auto out = std::make_unique<TargetListing>();
  out->folder = folder;
  TargetListing& t = *out;
  std::string path;  // one buffer for the entries' paths: an allocation each cost the worker more than their stat
  const bool ok = ListTargetFolder(t, false, [&](int dfd, const char* name) {
    TargetListing::Entry e;
    path.assign(folder).append(name);
    if (ReadTargetEntry(dfd, name, path, name, stored, e)) t.entries.emplace(name, std::move(e));
  });
  return ok ? std::move(out) : nullptr;
}

std::unique_ptr<TargetListing> FolderReadAhead::ReadTargetNames(const std::string& folder) {
  auto out = std::make_unique<TargetListing>();
  out->folder = folder;
  out->reads = TargetReads::Names;
  TargetListing& t = *out;
  const bool ok = ListTargetFolder(t, true, [&](int, const char* name) { t.names.emplace(name); });
  return ok ? std::move(out) : nullptr;
}

}  // namespace kv
