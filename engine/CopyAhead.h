#pragma once
// Small new files of the folder the walk is in, copied ahead on a few worker threads
// into unnamed files (O_TMPFILE) of their target folder, so that the walk's copy of each
// only gives it its temporary name beside the target. The walk still makes every
// decision, every event and every name itself, file by file in its own order; a copy it
// does not take leaves nothing behind (an unnamed file goes with its last descriptor).
//
// What a worker does with a file: opens it without touching its access time
// (O_NOATIME; a file that does not allow it is left to the walk), checks that it is the
// regular file of the walk's listing, copies its bytes, checks that it did not change
// meanwhile, and gives the copy the look the copier gives a file that replaces none
// (LookOfSource, DressTemp). The walk takes the copy only when the source is still in
// that state, and copies the file itself otherwise.
//
// Only files the walk is about to copy are offered (the engine allows it only where
// every file of a folder that passes the walk's filters and has no target is copied):
// a file the job leaves out is never read, and nothing of it reaches the target's disk.
//
// Ownership. The walk (TFileScan) owns the object; its destructor stops and joins the
// workers. Enter takes a descriptor of its own of the folder; Leave waits until no worker
// uses the folder any more and closes every copy not taken. The walk leaves a folder on
// every way out of it.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/FindRecord.h"
#include "engine/TempCopy.h"
#include "platform/UniqueFd.h"

namespace kv {

// The attribute rule of the copies (the copier's keep, set and andMask), and whether the
// copier takes the source's bits from the walk's record (which holds the stored bits
// only where the walk read them) or reads them itself.
struct CopyAheadLook {
  int keep = 0, set = 0, andMask = 0;
  bool fromRecord = false;
  bool operator==(const CopyAheadLook&) const = default;
};

struct CopyAheadFile {
  std::string source;  // full path
  FindRecord record;   // as the walk read it
  CopyLookTime time;   // LookTimeOf the record's modification time, taken by the walk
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
  static constexpr std::size_t kAhead = 48;           // copies ready or being made at most

  CopyAhead(CopyAheadLook look, int threads);
  ~CopyAhead();
  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  const CopyAheadLook& Look() const { return look_; }

  // The walk enters a folder whose target folder is open as targetFolder: the files it
  // will copy there, in its order (regular files of 1 byte to kMaxBytes without target).
  void Enter(int targetFolder, std::vector<CopyAheadFile> files);
  // The copy of the source if a worker made it (waiting while one makes it); none when
  // the walk copies it itself. Files before it in the folder's order are given up.
  std::optional<PreparedCopy> Take(const std::string& source);
  // The walk leaves the folder: what was not taken is given up.
  void Leave();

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
  void Work();
  bool HasWork() const;  // with mu_ held, or as a hint without it
  bool Copy(Item& item, int folder);  // on a worker: false leaves the file to the walk

  const CopyAheadLook look_;
  std::mutex mu_;
  std::condition_variable work_;  // workers: a folder entered, room ahead, or the end
  std::condition_variable idle_;  // the walk: no worker copies any more
  std::vector<std::unique_ptr<Item>> items_;
  std::unordered_map<std::string, std::size_t> index_;  // source → item, the walk's thread only
  UniqueFd folder_;
  std::atomic<std::size_t> next_{0};  // first item no worker has looked at (set under mu_)
  std::atomic<std::size_t> walk_{0};  // first item the walk has not passed
  std::atomic<bool> waiting_{false};  // a worker waits for the walk to pass more files
  std::atomic<bool> unnamedFails_{false};  // the target's file system makes no unnamed files
  std::atomic<std::size_t> count_{0};  // items_.size() (set under mu_), for the spinning workers
  int copying_ = 0;                   // workers inside Copy
  int sleepers_ = 0;                  // workers waiting on work_
  std::atomic<bool> stop_{false};
  std::size_t taken_ = 0;  // the walk's thread only
  std::vector<std::thread> threads_;
};

}  // namespace kv
