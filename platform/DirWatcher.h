#pragma once
// Change notification for one folder, optionally its whole tree, on inotify.
// inotify watches single folders, so the tree gets one watch per folder: folders that
// appear are watched as they come (their first entries are reported as added), folders
// that go are dropped. A rename inside the tree is paired by its cookie into the old and
// the new name; a name moved out of the tree reads as removed, one moved in as added.
// One thread waits in Wait(); RequestStop() may be called from any thread.
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Status.h"
#include "platform/UniqueFd.h"

namespace kv {

// What to report (a set of these bits).
enum DirWatchFlags : unsigned {
  kWatchFileNames = 1u << 0,   // files added, removed, renamed
  kWatchDirNames = 1u << 1,    // folders added, removed, renamed
  kWatchAttributes = 1u << 2,  // mode, owner, times, extended attributes
  kWatchContent = 1u << 3,     // data written
  kWatchAccess = 1u << 4,      // data read
};

enum class DirChange : std::uint8_t { Added, Removed, Modified, RenamedOld, RenamedNew, Lost };

struct DirEvent {
  DirChange change = DirChange::Modified;
  std::string name;  // relative to the watched folder, "/" between folders; empty for Lost
  bool isDir = false;
  bool operator==(const DirEvent&) const = default;
};

class DirWatcher {
 public:
  enum class WaitResult { Events, Stopped, Failed };

  DirWatcher() = default;
  ~DirWatcher();
  DirWatcher(const DirWatcher&) = delete;
  DirWatcher& operator=(const DirWatcher&) = delete;

  // Watches the folder (and every folder below it when subtree is set).
  Status Open(const std::string& folder, unsigned flags, bool subtree);
  // Blocks until something is to be reported, a stop is requested or the watch fails.
  // Events: out holds at least one event. Stopped: after RequestStop. Failed: err tells
  // why (the watched folder was removed or moved, the kernel's queue could not be read,
  // a folder of the tree could not be watched); the watcher is of no further use.
  WaitResult Wait(std::vector<DirEvent>& out, Status& err);
  // Wakes Wait() at once and makes it answer Stopped from now on. Any thread.
  void RequestStop();
  void Close();

  const std::string& Folder() const { return root_; }

 private:
  struct PendingMove {
    std::uint32_t cookie = 0;
    std::string path;
    bool isDir = false;
    int age = 0;  // reads since it was seen
  };

  Status AddWatch(const std::string& rel, bool isRoot);
  // Watches the folder rel and its folders below; reports their entries as added when
  // report is set (they came with a folder that was just created).
  Status AddTree(const std::string& rel, bool report, std::vector<DirEvent>& out);
  void DropTree(const std::string& rel);
  void RenameTree(const std::string& from, const std::string& to);
  bool Wanted(DirChange c, bool isDir, std::uint32_t mask) const;
  void Emit(std::vector<DirEvent>& out, DirChange c, const std::string& path, bool isDir);
  void MovedOut(const PendingMove& m, std::vector<DirEvent>& out);
  bool Process(const char* buf, long len, std::vector<DirEvent>& out, Status& err);
  void ExpirePending(int maxAge, std::vector<DirEvent>& out);

  UniqueFd ifd_;
  UniqueFd stopFd_;
  std::string root_;
  unsigned flags_ = 0;
  bool subtree_ = false;
  int rootWd_ = -1;
  std::uint32_t mask_ = 0;
  std::unordered_map<int, std::string> watches_;  // watch -> folder relative to the root
  std::deque<PendingMove> pending_;
  std::vector<char> buf_;
  Status failed_;  // a failure held back until the events before it are reported
};

}  // namespace kv
