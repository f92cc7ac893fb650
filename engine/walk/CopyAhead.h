#pragma once
// Small new files the walk will copy, copied ahead on a few worker threads into unnamed
// files (O_TMPFILE) of the target root, so that the walk's copy of each only hands it on
// to be named: under the target's name once its batch is flushed, or under a temporary
// name beside the target at once (FastCopy.cpp). The walk still makes every decision,
// every event and every name itself, file by file in its own order; a copy it does not
// take leaves nothing behind (an unnamed file goes with its last descriptor).
//
// The walk offers the files of the folder it enters and, where the job decides the same
// for every folder, those of the folders read ahead after it, each folder once and in
// the walk's order (increasing keys), so that the workers are busy while the walk moves
// from one folder to the next.
//
// What a worker does with a file: opens it without touching its access time
// (O_NOATIME; a file that does not allow it is left to the walk), checks that it is the
// regular file of the walk's listing, copies its bytes, checks that it did not change
// meanwhile, and gives the copy the look the copier gives a file that replaces none
// (LookOfSource, DressTemp). The walk takes the copy only when the source is still in
// that state and the target folder gives a new file what the root gives it (FolderDressing),
// and copies the file itself otherwise.
//
// Only files the walk is about to copy are offered (the engine allows it only where
// every file of a folder that passes the walk's filters and has no target is copied):
// a file the job leaves out is never read, and nothing of it reaches the target's disk.
//
// Ownership. The walk (TFileScan) owns the object; its destructor stops and joins the
// workers. SetHome takes a descriptor of its own of the root. Leave waits until no worker
// copies a file of the folders left and closes every copy of theirs not taken. The walk
// leaves a folder on every way out of it.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/walk/AttributeRule.h"
#include "engine/walk/FindRecord.h"
#include "engine/walk/ReadAhead.h"
#include "engine/walk/TempCopy.h"
#include "platform/UniqueFd.h"

namespace kv {

// The attribute rule of the copies (the copier's), and whether the copier takes the
// source's bits from the walk's record (which holds the stored bits only where the walk
// read them) or reads them itself.
struct CopyAheadLook {
  AttributeRule attributes;
  bool fromRecord = false;
  bool operator==(const CopyAheadLook&) const = default;
};

struct CopyAheadFile {
  std::string source;  // full path
  FindRecord record;   // as the walk read it
  CopyLookTime time;   // LookTimeOf the record's modification time
};

// A file copied ahead: the open source, as it was opened, and its dressed copy.
struct PreparedCopy {
  UniqueFd source;
  struct stat before {};
  UniqueFd data;
  FindRecord record;
};

class CopyAhead {
 public:
  static constexpr std::int64_t kMaxBytes = 1 << 20;  // larger files take the walk's own copy
  static constexpr std::size_t kAhead = 64;           // copies ready or being made at most
  static constexpr int kTakeSpins = 2000;             // pauses before Take sleeps on a copy being made
  static constexpr int kIdleSpins = 8000;             // pauses before an idle worker sleeps

  CopyAhead(CopyAheadLook look, int threads);
  ~CopyAhead();
  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  const CopyAheadLook& Look() const { return look_; }

  // The folder the copies are made in: the target root, open as folder; starts the
  // workers. False when no copy can be made (no workers, no descriptor).
  bool SetHome(int folder);
  bool HasHome() const { return home_.Valid(); }

  // Whether the folder was offered already (its key is not after the last one offered).
  bool Offered(const FolderKey& key) const { return offeredAny_ && !(lastOffered_ < key); }
  const FolderKey& LastOffered() const { return lastOffered_; }
  // The files the walk will copy from the folder, in its order (regular files of 1 byte
  // to kMaxBytes without target); the folder's key is after every key offered before.
  void Offer(const FolderKey& key, std::vector<CopyAheadFile> files);
  // Files offered that the walk has not passed yet.
  std::size_t Unpassed() const { return end_.load() - walk_.load(); }
  // The copy of the source if a worker made it (waiting while one makes it); none when
  // the walk copies it itself. Files offered before it are given up.
  std::optional<PreparedCopy> Take(const std::string& source);
  // The walk is done with the folder's files: what was offered for it, or for a folder
  // before it, and not taken is given up.
  void Leave(const FolderKey& key);

  // Whether the copy of the source is made and waits for the walk; tests wait with it.
  bool IsReady(const std::string& source);
  std::size_t Taken() const { return taken_; }  // copies the walk took (tests)

 private:
  enum State : int { Queued, Copying, Ready, Failed, Claimed };
  struct Item {
    CopyAheadFile file;
    std::atomic<int> state{Queued};
    PreparedCopy copy;  // written by the worker before Ready
  };
  struct Folder {
    FolderKey key;
    std::size_t end = 0;  // one past its last item
  };
  void Work();
  bool HasWork() const;  // with mu_ held, or as a hint without it
  bool Copy(Item& item);  // on a worker: false leaves the file to the walk
  Item& At(std::size_t i) { return *items_[i - base_]; }

  const CopyAheadLook look_;
  std::mutex mu_;
  std::condition_variable work_;  // workers: files offered, room ahead, or the end
  std::condition_variable idle_;  // the walk: a worker finished a file while Take or Leave waits
  // Items and folders change on the walk's thread only, under mu_; the walk reads them
  // without it, the workers with it.
  std::deque<std::unique_ptr<Item>> items_;
  std::size_t base_ = 0;  // the index of items_.front()
  std::deque<Folder> folders_;
  std::unordered_map<std::string, std::size_t> index_;  // source → item, the walk's thread only
  FolderKey lastOffered_;  // the walk's thread only
  bool offeredAny_ = false;
  UniqueFd home_;
  std::atomic<std::size_t> end_{0};   // base_ + items_.size() (set under mu_)
  std::atomic<std::size_t> next_{0};  // first item no worker has looked at (set under mu_)
  std::atomic<std::size_t> walk_{0};  // first item the walk has not passed
  std::atomic<bool> waiting_{false};  // a worker waits for the walk to pass more files
  std::atomic<bool> unnamedFails_{false};  // the target's file system makes no unnamed files
  bool walkWaits_ = false;  // with mu_: Take or Leave waits for a worker
  int sleepers_ = 0;         // workers waiting on work_
  std::atomic<bool> stop_{false};
  std::size_t taken_ = 0;  // the walk's thread only
  int wantedThreads_ = 0;
  // The pauses of the waits: none where the walk and the workers have no processor to
  // spare (a spin there takes the processor from the thread it waits for).
  int takeSpins_ = kTakeSpins, idleSpins_ = kIdleSpins;
  // Whether each copy's writing to the disk starts at once. Not where the processors
  // are short: each start is a request of its own to the disk (on a virtual disk a
  // notification of the host, several microseconds of the worker's processor per small
  // file), while the batch's flush writes the same pages in large plugged runs.
  bool startWriteback_ = true;
  std::vector<std::thread> threads_;  // started by SetHome
};

// Whether a new file made in one folder and linked into another gets there what a file
// made in the other folder itself would get: the same group and set-group-ID rule, the
// same default ACL and the same inherited inode flags. Read once per folder.
struct FolderDressing {
  bool read = false;
  gid_t gid = 0;
  bool setgid = false;
  std::string defaultAcl;
  int flags = 0;
  bool flagsRead = false;
  std::uint32_t project = 0;  // the quota project, which a link may not leave
  std::uint64_t mount = 0;    // the mount: a link never crosses one
  bool mountKnown = false;
  bool operator==(const FolderDressing&) const = default;
  // Whether a file made here can be linked into a folder of the same dressing at any
  // later time: the same mount, and no encryption policy that could differ.
  bool LinksLater() const;
};
FolderDressing DressingOf(int folder);

}  // namespace kv
