#pragma once
// The worker thread of a folder monitor. It waits for changes of the monitor's folder and
// posts them in batches to the GUI thread. The link back to the monitor is shared with
// every posted call and cleared by the monitor's Stop on the GUI thread; a call checks it
// before each event, so nothing reaches a stopped or destroyed monitor.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

  struct Link {
    std::atomic<TFolderMon*> monitor{nullptr};
    std::atomic<bool> stopping{false};
    std::mutex mu;
    std::condition_variable cv;
    int inFlight = 0;  // batches posted and not yet run
  };

 private:
  TFolderMonWorker() = default;
  void Execute();

  std::shared_ptr<Link> link_;
  DirWatcher watcher_;
  std::thread thread_;
};

}  // namespace kv
