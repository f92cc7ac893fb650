#include "jobs/auto/FolderMonWorker.h"

#include <vector>

#include "foundation/GuiThread.h"

namespace kv {
namespace {

// Batches waiting for the GUI thread before the worker stops reading; the system keeps
// queueing meanwhile and reports a run-over as lost events.
constexpr int kMaxInFlight = 4;
// Changes kept for a held monitor; beyond them one "lost" stands for the rest.
constexpr std::size_t kMaxKept = 10000;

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

void Keep(TFolderMonWorker::Link& link, const TFolderItemInfo& item) {
  if (link.kept.size() < kMaxKept) {
    link.kept.push_back(item);
  } else if (link.kept.back().Action != faLost) {
    link.kept.back() = {std::string(), faLost};
  }
}

void Deliver(const std::shared_ptr<TFolderMonWorker::Link>& link,
             const std::vector<TFolderItemInfo>& items) {
  for (const auto& item : items) {
    // Held, or resumed with the kept changes not yet delivered: this one waits behind them.
    if (link->holding || link->handingBack) {
      Keep(*link, item);
      continue;
    }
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
  Status st = w->watcher_.Open(monitor.WatchedFolder(), FolderChangeKindsToWatchFlags(monitor.Filter()),
                               monitor.WatchSubtree());
  if (!st.ok()) return st;
  w->folder_ = monitor.Folder();
  w->filter_ = monitor.Filter();
  w->subtree_ = monitor.WatchSubtree();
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
  link_->holding = false;
  link_->handingBack = false;
  {
    std::lock_guard<std::mutex> lock(link_->mu);
    link_->stopping = true;
  }
  link_->cv.notify_all();
  watcher_.RequestStop();
}

void TFolderMonWorker::Hold() {
  if (!link_) return;
  link_->monitor = nullptr;
  link_->holding = true;
}

bool TFolderMonWorker::CanResume(const std::string& folder, TFolderChangeKinds filter, bool subtree) const {
  return link_ && link_->holding && !link_->failed && !link_->stopping && folder == folder_ &&
         filter == filter_ && subtree == subtree_;
}

void TFolderMonWorker::Resume(TFolderMon& monitor) {
  link_->holding = false;
  link_->handingBack = true;
  link_->monitor = &monitor;
  // Queued behind the batches already on their way, which join the kept changes, so
  // the monitor gets every change in its order.
  const bool posted = TryPostToGuiThread([link = link_] {
    link->handingBack = false;
    std::vector<TFolderItemInfo> kept;
    kept.swap(link->kept);
    Deliver(link, kept);
  });
  // Without a GUI thread the program is going down; nothing is delivered any more.
  if (!posted) link_->handingBack = false;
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
        // A held watch that failed is not resumed; the next start opens a new one.
        if (link->holding) link->failed = true;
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
