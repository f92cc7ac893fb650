#pragma once
// The worker thread of a folder monitor. It waits for changes of the monitor's folder and
// posts them in batches to the GUI thread. The link back to the monitor is shared with
// every posted call and cleared by the monitor's Stop on the GUI thread; a call checks it
// before each event, so nothing reaches a stopped or destroyed monitor.
//
// A worker may also be held: its monitor has stopped, but the watch goes on and the
// changes are kept in the link until the monitor starts again on the same folder and
// takes the worker back (a plan rebuild stops and starts its monitors; without this,
// whatever changed between the two would never be reported).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/auto/FolderMon.h"
#include "platform/DirWatcher.h"

namespace kv {

class TFolderMonWorker {
 public:
  // Opens the watch of the monitor's folder, then starts the thread; the monitor's folder,
  // filter and subtree flag are taken now.
  static Status Create(TFolderMon& monitor, std::unique_ptr<TFolderMonWorker>& out);
  // Detaches and joins the thread.
  ~TFolderMonWorker();
  TFolderMonWorker(const TFolderMonWorker&) = delete;
  TFolderMonWorker& operator=(const TFolderMonWorker&) = delete;

  // Clears the link to the monitor and wakes the thread so that it ends (GUI thread).
  void Detach();
  // Clears the link to the monitor but keeps watching; the changes are kept (GUI thread).
  void Hold();
  // Whether a held worker can serve a start with this setup: it watches the same folder
  // path for the same kinds, and its watch has not failed.
  bool CanResume(const std::string& folder, TFolderChangeKinds filter, bool subtree) const;
  // Links a held worker to the monitor again; the changes kept meanwhile reach it first,
  // in their order, from the GUI thread's queue (GUI thread).
  void Resume(TFolderMon& monitor);

  struct Link {
    std::atomic<TFolderMon*> monitor{nullptr};
    std::atomic<bool> stopping{false};
    std::mutex mu;
    std::condition_variable cv;
    int inFlight = 0;  // batches posted and not yet run
    // Touched on the GUI thread only.
    bool holding = false;        // the monitor stopped, the changes are kept
    bool handingBack = false;    // resumed; the kept changes are still on their way
    bool failed = false;         // the watch failed while held
    std::vector<TFolderItemInfo> kept;
  };

 private:
  TFolderMonWorker() = default;
  void Execute();

  std::shared_ptr<Link> link_;
  DirWatcher watcher_;
  std::thread thread_;
  // What the watch was opened for.
  std::string folder_;
  TFolderChangeKinds filter_ = 0;
  bool subtree_ = false;
};

}  // namespace kv
