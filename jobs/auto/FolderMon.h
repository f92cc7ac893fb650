#pragma once
// A reusable folder monitor: TFolderMon watches one folder, optionally its whole tree,
// for a chosen set of change kinds and reports every change as an event on the GUI
// thread. Its worker thread TFolderMonWorker waits for the changes (platform/DirWatcher.h)
// and hands them over through PostToGuiThread (foundation/GuiThread.h), which needs a
// registered poster.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace kv {

// The kinds a monitor can watch, as bits of one byte (bit n = element n).
enum TFolderChangeKind : std::uint8_t {
  fckFileName = 0,
  fckDirName = 1,
  fckAttributes = 2,
  fckSize = 3,
  fckLastWrite = 4,
  fckLastAccess = 5,
  fckCreation = 6,
  fckSecurity = 7,
};
using TFolderChangeKinds = std::uint8_t;
constexpr TFolderChangeKinds FolderKindBit(TFolderChangeKind k) {
  return static_cast<TFolderChangeKinds>(1u << k);
}

// faLost stands for changes the system could not report one by one (its queue ran
// over): something in the folder changed, but not known what.
enum TFolderAction : std::uint8_t {
  faAdded = 0,
  faRemoved = 1,
  faModified = 2,
  faRenamedOld = 3,
  faRenamedNew = 4,
  faLost = 5,
};
extern const std::array<std::string_view, 6> FolderActionText;

struct TFolderItemInfo {
  std::string FileName;  // relative to the watched folder, "/" between folders
  TFolderAction Action = faAdded;
};

// The bits of the platform watcher (DirWatchFlags) for a set of change kinds.
unsigned FolderChangeKindsToWatchFlags(TFolderChangeKinds kinds);

// Where a monitored folder lies here: a share at its mount, a drive letter at its
// folder (platform/JobFolders.h); empty while the share or drive is not there.
std::string WatchedPlace(const std::string& folder);

class TFolderMonWorker;

class TFolderMon {
 public:
  using ChangeEvent = std::function<void(TFolderMon&, const TFolderItemInfo&)>;
  using NotifyEvent = std::function<void(TFolderMon&)>;
  using ErrorEvent = std::function<void(TFolderMon&, const Status&)>;

  TFolderMon();
  virtual ~TFolderMon();
  TFolderMon(const TFolderMon&) = delete;
  TFolderMon& operator=(const TFolderMon&) = delete;

  // The owner's bookkeeping; the monitor itself never reads them.
  int Index = 0;
  int Job = 0;
  int PlanEntry = 0;
  bool DoNew = false;
  bool DoChanged = false;
  bool DoDeleted = false;
  // The job's file mask, for the look into the folder when the monitor watches again.
  std::string Mask;
  // The folder went away (removed, moved, unmounted): the owner starts the monitor again
  // once the folder is back.
  bool AwaitingFolder = false;

  // All called on the GUI thread. OnError comes when the watch fails while running
  // (the folder was removed, the system's watch limit was reached); the monitor then
  // stops by itself, with OnDeactivated after OnError.
  ChangeEvent OnChange;
  NotifyEvent OnActivated;
  NotifyEvent OnDeactivated;
  ErrorEvent OnError;

  // The folder as the job names it (shown in every line), and where it lies here: a
  // share at its mount, a drive letter at its folder (platform/JobFolders.h); empty
  // while the share is not mounted or the drive not connected.
  const std::string& Folder() const { return folder_; }
  std::string WatchedFolder() const;
  TFolderChangeKinds Filter() const { return filter_; }
  bool WatchSubtree() const { return subtree_; }
  // Changing these while active is misuse (std::logic_error with the German text).
  void SetFolder(const std::string& folder);
  void SetFilter(TFolderChangeKinds filter);
  void SetWatchSubtree(bool subtree);

  // Does nothing when active. Fails with "Keine Ereignis zum Monitoring angegeben" for an
  // empty filter, "Kein existierender Ordner angegeben" for a missing folder (in this
  // order), or the system's reason when the folder cannot be watched. A watch held by
  // the last Stop serves the start when folder, filter and subtree flag are the same and
  // the folder is the one watched before: the changes since the stop then come first.
  Status Start();
  // Discard: ends the worker before it returns; no event is delivered after that.
  // HoldChanges: the monitor is stopped as well (OnDeactivated, IsActive() false, no
  // event delivered), but its watch goes on and keeps the changes for the next Start;
  // a Stop with Discard, a start on another setup, or the destructor drops it.
  enum class StopKind { Discard, HoldChanges };
  void Stop(StopKind kind = StopKind::Discard);
  bool IsActive() const { return worker_ != nullptr; }
  // A watch the last Stop held for the next Start; after a Start, whether that start took
  // it up (its changes came first) or had to open a new one, whose folder's changes
  // since the stop nobody saw.
  bool HoldsWatch() const { return held_ != nullptr; }
  bool ResumedHeldWatch() const { return resumed_; }
  // False when the folder's path now names another folder than the one watched since
  // Start (replaced, or a file system mounted over it): its changes would go unseen.
  bool StillWatchesFolder() const;

 private:
  std::string folder_;
  TFolderChangeKinds filter_ = 0;
  bool subtree_ = false;
  // Device and inode of the folder when it was started.
  std::uint64_t dev_ = 0;
  std::uint64_t ino_ = 0;
  std::unique_ptr<TFolderMonWorker> worker_;
  std::unique_ptr<TFolderMonWorker> held_;
  bool resumed_ = false;
};

}  // namespace kv
