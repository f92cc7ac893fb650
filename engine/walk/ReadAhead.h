#pragma once
// The read-ahead of a walk: a few worker threads list and stat the folders the walk
// will enter next, so that the walk's own thread finds each folder read when it gets
// there. The walk still reports every folder and file itself, in its own order; the
// workers only read and never call an event.
//
// Order. Every folder has a key, the positions of the folders on the way from the walk's
// start (the n-th entry of its parent's listing, ...); the walk enters folders in
// increasing key order, so the workers always read the smallest known key first, and a
// key the walk asks for drops every smaller one (folders the walk skipped).
//
// Window. At most kMaxFolders folders are read ahead or being read, holding at most
// kMaxEntries entries; a folder larger than kMaxFolderEntries is left to the walk, which
// reads it as it goes, as does any folder not read ahead when the walk gets there. When
// the window is full and the walk's next folders are still unread, the furthest folders
// read ahead are dropped for them.
//
// Staleness. A folder is read before the walk enters it, never after; what changes in
// it in between is seen as a file changed after the walk read the folder: a file
// created later is not reported, one deleted later is reported and its copy fails as
// for a file deleted between the listing and its copy.
//
// Ownership. The walk (TFileScan::Scan) owns the object; its destructor stops and joins
// the workers and frees what they read, on every way out of the walk (end, cancel, an
// exception from an event). A listing the walk has taken is the walk's until it gives it
// back, and then the reading worker's, which frees it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/walk/FindRecord.h"
#include "engine/walk/WalkEntry.h"

namespace kv {

using FolderKey = std::vector<std::uint32_t>;

// What the workers read of a walked folder's target folder: the records of its files
// (the copy passes compare with them) or only its names (the deleting passes ask only
// whether a file's counterpart is there, see engine/walk/Counterpart.h).
enum class TargetReads { Records, Names };

// A target folder as a worker found it: the records getZielInfo would read of its files,
// or with TargetReads::Names the names of its entries.
struct TargetListing {
  std::string folder;  // with trailing "/"
  TargetReads reads = TargetReads::Records;
  bool missing = false;  // the folder does not exist: no name is there
  struct Entry {
    bool found = false;  // a link without target is an entry that is not found
    FindRecord record;
    bool used = false;   // looked up once; from then on the pass may have changed it
  };
  // Looked up by a piece of a path without a string of its own.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries;  // Records
  std::unordered_set<std::string, NameHash, std::equal_to<>> names;  // Names: every entry but "." and ".."
  // Names of a missing folder: what the walk's own look found when it first asked.
  enum class Recheck { NotYet, StillMissing, ThereNow };
  Recheck missingRecheck = Recheck::NotYet;
};

// One target entry as getZielInfo reads it, through dfd and `at` (AT_FDCWD and a path, or
// a folder and a name); `path` is its whole path, `name` its name in the record. False
// when nothing is there; a link without target is an entry that is not found.
bool ReadTargetEntry(int dfd, const char* at, const std::string& path, std::string name, StoredAttributes stored,
                     TargetListing::Entry& out);

struct FolderListing {
  std::string path;        // without trailing "/"
  bool complete = false;   // false: too large, the walk reads it itself
  int openErr = 0;         // the folder could not be opened
  int readErr = 0;         // the listing ended with this error
  std::vector<WalkEntry> entries;
  std::unique_ptr<TargetListing> target;
  int reader = -1;  // the worker that read it (FolderReadAhead::GiveBack)
};

struct ReadAheadRules {
  WalkRules walk;
  // The target folder of a walked folder (with trailing "/"), or empty when it has none
  // that can be read ahead. Called on the workers: it must only compute.
  std::function<std::string(const std::string& folder)> targetFolderOf;
  StoredAttributes targetStored = StoredAttributes::Read;
  TargetReads targetReads = TargetReads::Records;
  int threads = 0;  // 0: min(4, the processors this process may use)
};

class FolderReadAhead {
 public:
  static constexpr std::size_t kMaxFolders = 512;
  static constexpr std::size_t kMaxEntries = 1u << 16;
  static constexpr std::size_t kMaxFolderEntries = 1u << 13;

  explicit FolderReadAhead(ReadAheadRules rules);
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // Folders the walk will enter unless it skips them (paths without trailing "/"), those
  // of one folder's listing at once.
  void Announce(std::vector<std::pair<FolderKey, std::string>>& folders);
  // The walk enters the folder: its listing when it was read ahead, else nullptr (the
  // walk reads it itself). Waits while a worker reads it.
  std::unique_ptr<FolderListing> Take(const FolderKey& key, const std::string& path);
  // The walk is done with a listing Take gave it. The worker that read it frees it: the
  // walk freeing it would wait for the lock of that worker's memory arena while the worker
  // allocates in it.
  void GiveBack(std::unique_ptr<FolderListing> listing);
  // The walk skips the folder and everything below it.
  void Drop(const FolderKey& key);

  // Shows the folders read after `after` to `visit`, in the walk's order, up to the first
  // one not read yet or until `visit` returns false; the listings may only be looked at,
  // and `visit` runs while the workers wait.
  void VisitRead(const FolderKey& after,
                 const std::function<bool(const FolderKey& key, const FolderListing& listing)>& visit);

  // Whether the folder (path without trailing "/") is read and waits for the walk;
  // tests wait for the read-ahead with it.
  bool IsRead(const std::string& path);

  // Reads a folder as a worker does (tests and the walk's fallback use the same code).
  static void ReadFolder(const std::string& path, const ReadAheadRules& rules, FolderListing& out);
  static std::unique_ptr<TargetListing> ReadTarget(const std::string& folder, StoredAttributes stored);
  // The names of a target folder; nullptr when they cannot all be read or a look below
  // the folder would not find them (a folder that may be read but not searched).
  static std::unique_ptr<TargetListing> ReadTargetNames(const std::string& folder);

 private:
  enum class State { Pending, Running, Done };
  using FolderPath = std::shared_ptr<const std::string>;  // shared: a worker takes it without allocating
  struct Slot {
    FolderPath path;
    State state = State::Pending;
    std::unique_ptr<FolderListing> listing;
    std::size_t entries = 0;
  };
  void Work(std::size_t self);
  // Reads a folder, its target folder and the keys of its subfolders (without mu_).
  std::unique_ptr<FolderListing> ReadOne(const FolderKey& key, const std::string& path,
                                         std::vector<std::pair<FolderKey, FolderPath>>& children,
                                         std::size_t& size) const;
  bool RoomFor(const FolderKey& next);  // with mu_ held; may drop the furthest read folder
  void DropBelow(const FolderKey& key);  // with mu_ held
  using SlotNode = std::map<FolderKey, Slot>::node_type;
  std::unique_lock<std::mutex> WalkLock();  // mu_ for the walk's calls
  void HandOverSpent();  // with mu_ held: walkSpent_ to the workers that read them
  void Unaccount(std::map<FolderKey, Slot>::iterator it);  // with mu_ held: the counts without the slot
  void Forget(std::map<FolderKey, Slot>::iterator it);  // with mu_ held
  void WakeWorkers(std::size_t tasks);  // with mu_ held: as many idle workers as tasks
  void StartWorkers();  // with mu_ held, on the walk's thread

  const ReadAheadRules rules_;
  std::mutex mu_;
  std::condition_variable work_;  // workers: a task or room, or the end
  std::condition_variable done_;  // the walk: a folder it waits for is read
  std::map<FolderKey, Slot> slots_;
  std::set<FolderKey> pending_;
  std::size_t inWindow_ = 0;  // slots running or done
  std::size_t entries_ = 0;   // entries of done slots
  FolderKey cursor_;          // the walk's folder; smaller keys are gone
  bool stop_ = false;
  std::size_t idle_ = 0;     // workers waiting for work
  bool walkWaits_ = false;   // the walk waits for a folder being read
  // Listings given back, by the worker that read them; each frees its own. The walk
  // collects them without the lock and hands them over at its next Take.
  std::vector<std::vector<std::unique_ptr<FolderListing>>> spent_;
  std::vector<std::unique_ptr<FolderListing>> walkSpent_;  // the walk's thread only
  std::vector<SlotNode> deadSlots_;  // slots the walk took, freed by a worker
  bool started_ = false;  // the walk's thread only, with mu_
  int lockSpins_ = 0;  // pauses of the walk's try to take mu_ before it sleeps on it
  std::vector<std::thread> threads_;  // started with the first folder announced
};

}  // namespace kv
