#include "jobs/auto/FolderMonWorker.h"

#include <vector>

#include "foundation/GuiThread.h"

namespace kv {
namespace {

// Batches waiting for the GUI thread before the worker stops reading; the system keeps
// queueing meanwhile and reports a run-over as lost events.
constexpr int kMaxInFlight = 4;

TFolderAction ToAction(DirChange c) {
  switch (c) {
    case DirChange::Added: return faAdded;
    case DirChange::Removed: return faRemoved;
    case DirChange::Modified: return faModified;
    case DirChange::RenamedOld: return faRenamedOld;
    case DirChange::RenamedNew: return faRenamedNew;
    case DirChange::Lost: return faLost;
  }
  return faModified;
}

void Deliver(const std::shared_ptr<TFolderMonWorker::Link>& link,
             const std::vector<TFolderItemInfo>& items) {
  for (const auto& item : items) {
    TFolderMon* m = link->monitor.load();
    if (!m) break;
    // A copy, so a handler that stops or destroys its monitor does not pull the
    // running function from under itself.
    auto cb = m->OnChange;
    if (cb) cb(*m, item);
  }
}

}  // namespace

Status TFolderMonWorker::Create(TFolderMon& monitor, std::unique_ptr<TFolderMonWorker>& out) {
  std::unique_ptr<TFolderMonWorker> w(new TFolderMonWorker);
  Status st = w->watcher_.Open(monitor.Folder(), FolderChangeKindsToWatchFlags(monitor.Filter()),
                               monitor.WatchSubtree());
  if (!st.ok()) return st;
  w->link_ = std::make_shared<Link>();
  w->link_->monitor = &monitor;
  w->thread_ = std::thread([raw = w.get()] { raw->Execute(); });
  out = std::move(w);
  return {};
}

TFolderMonWorker::~TFolderMonWorker() {
  Detach();
  if (thread_.joinable()) thread_.join();
}

void TFolderMonWorker::Detach() {
  if (!link_) return;
  link_->monitor = nullptr;
  {
    std::lock_guard<std::mutex> lock(link_->mu);
    link_->stopping = true;
  }
  link_->cv.notify_all();
  watcher_.RequestStop();
}

void TFolderMonWorker::Execute() {
  const std::shared_ptr<Link> link = link_;
  std::vector<DirEvent> events;
  while (!link->stopping) {
    Status err;
    const auto r = watcher_.Wait(events, err);
    if (r == DirWatcher::WaitResult::Stopped || link->stopping) break;
    if (r == DirWatcher::WaitResult::Failed) {
      // Reported once; the monitor stops itself on the GUI thread. Retrying a watch that
      // failed would only spin.
      TryPostToGuiThread([link, err] {
        TFolderMon* m = link->monitor.load();
        if (!m) return;
        if (auto cb = m->OnError) cb(*m, err);
        // The handler may have stopped or destroyed the monitor itself.
        if (link->monitor.load() == m) m->Stop();
      });
      break;
    }
    std::vector<TFolderItemInfo> items;
    items.reserve(events.size());
    for (auto& e : events) items.push_back({std::move(e.name), ToAction(e.change)});
    {
      std::unique_lock<std::mutex> lock(link->mu);
      link->cv.wait(lock, [&] { return link->stopping || link->inFlight < kMaxInFlight; });
      if (link->stopping) break;
      ++link->inFlight;
    }
    // Without a GUI thread (the program is going down) the events are dropped: they
    // must not run here, beside the GUI thread.
    const bool posted = TryPostToGuiThread([link, batch = std::move(items)] {
      Deliver(link, batch);
      {
        std::lock_guard<std::mutex> lock(link->mu);
        --link->inFlight;
      }
      link->cv.notify_all();
    });
    if (!posted) {
      std::lock_guard<std::mutex> lock(link->mu);
      --link->inFlight;
    }
  }
}

}  // namespace kv
