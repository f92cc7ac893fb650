#include "jobs/auto/FolderMon.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

#include "foundation/GuiThread.h"
#include "jobs/auto/FolderMonWorker.h"
#include "platform/DirWatcher.h"
#include "platform/JobFolders.h"

namespace kv {

const std::array<std::string_view, 6> FolderActionText{
    "Neu", "Entfernt", "Modifiziert", "Alter Name", "Neuer Name", "Ereignisse verloren"};

unsigned FolderChangeKindsToWatchFlags(TFolderChangeKinds kinds) {
  auto has = [kinds](TFolderChangeKind k) { return (kinds & FolderKindBit(k)) != 0; };
  unsigned f = 0;
  if (has(fckFileName)) f |= kWatchFileNames;
  if (has(fckDirName)) f |= kWatchDirNames;
  if (has(fckSize)) f |= kWatchContent;
  // Writing data changes the modification time; setting the times shows as attribute change.
  if (has(fckLastWrite)) f |= kWatchContent | kWatchAttributes;
  if (has(fckLastAccess)) f |= kWatchAccess;
  // Mode, owner, ACLs and times all change the inode's attributes; there is no separate
  // creation time to watch.
  if (has(fckAttributes) || has(fckCreation) || has(fckSecurity)) f |= kWatchAttributes;
  return f;
}

TFolderMon::TFolderMon() = default;

TFolderMon::~TFolderMon() {
  // A destructor must not let a handler's exception escape.
  try {
    Stop();
  } catch (...) {
  }
}

void TFolderMon::SetFolder(const std::string& folder) {
  // File names are case-sensitive here, so another spelling is another folder.
  if (folder == folder_) return;
  if (IsActive()) throw std::logic_error("Monitor ist schon aktiv.");
  folder_ = folder;
}

std::string WatchedPlace(const std::string& folder) {
  const std::string local = LocalPathOf(folder);
  return NamesShareOrDrive(local) ? std::string() : local;
}

std::string TFolderMon::WatchedFolder() const { return WatchedPlace(folder_); }

void TFolderMon::SetFilter(TFolderChangeKinds filter) {
  if (filter == filter_) return;
  if (IsActive()) throw std::logic_error("Monitor muß erst deaktiviert werden.");
  filter_ = filter;
}

void TFolderMon::SetWatchSubtree(bool subtree) {
  if (subtree == subtree_) return;
  if (IsActive()) throw std::logic_error("Monitor muß erst deaktiviert werden.");
  subtree_ = subtree;
}

Status TFolderMon::Start() {
  if (IsActive()) return {};
  resumed_ = false;
  // A held watch serves this start or none: on every other way out it is dropped.
  std::unique_ptr<TFolderMonWorker> held = std::move(held_);
  if (filter_ == 0) return Status::Error(EINVAL, "Keine Ereignis zum Monitoring angegeben");
  struct stat st {};
  const std::string watched = WatchedFolder();
  if (watched.empty() || ::stat(watched.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Status::Error(ENOENT, "Kein existierender Ordner angegeben");
  // Without a poster the events would run on the worker thread, beside the GUI thread.
  if (!HasGuiPoster())
    return Status::Error(EINVAL, "Keine Übergabe an den GUI-Thread eingerichtet");
  if (held && st.st_dev == dev_ && st.st_ino == ino_ && held->CanResume(folder_, filter_, subtree_)) {
    worker_ = std::move(held);
    worker_->Resume(*this);
    resumed_ = true;
    if (auto cb = OnActivated) cb(*this);
    return {};
  }
  held.reset();  // another setup, or the folder was replaced: its changes are not ours
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  Status created = TFolderMonWorker::Create(*this, worker_);
  if (!created.ok()) return created;
  if (auto cb = OnActivated) cb(*this);
  return {};
}

bool TFolderMon::StillWatchesFolder() const {
  struct stat st {};
  const std::string watched = WatchedFolder();
  return !watched.empty() && ::stat(watched.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev_ &&
         st.st_ino == ino_;
}

void TFolderMon::Stop(StopKind kind) {
  held_.reset();  // joins a held worker: nothing of it is wanted any more
  if (!worker_) return;
  if (kind == StopKind::HoldChanges) {
    worker_->Hold();
    held_ = std::move(worker_);
  } else {
    worker_->Detach();
    worker_.reset();  // joins: the thread is awake and ends at once
  }
  if (auto cb = OnDeactivated) cb(*this);
}

}  // namespace kv
