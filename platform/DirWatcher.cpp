/*
 * Turns the kernel's raw inotify records for a folder, or its whole tree, into DirEvents whose
 * paths are relative to that folder. Open creates the inotify and stop descriptors and sets the
 * watches, and Wait polls both descriptors and hands each block of records to Process. Process
 * finds a record's folder through watches_, so that map has to follow folders that appear, move or
 * go. The first half of a rename is parked in pending_ until its partner arrives or it expires. A
 * failure is kept in failed_ and ends later waits until Close or Open clears it.
 */
#include "platform/DirWatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileIo.h"
#include "platform/UniqueDir.h"

namespace kv {
namespace {

constexpr std::size_t kBufferSize = 32768;
// How long an unpaired "moved from" waits for its "moved to" once the queue is idle.
constexpr int kPairWaitMs = 50;
// Reads after which an unpaired "moved from" counts as moved out of the tree.
constexpr int kPairMaxReads = 2;

// The "/" test stops a mere common beginning from matching: for prefix "a/b", "a/b/c" passes,
// while "a/bc" fails because its character at index 3 is "c".
bool IsPrefixPath(const std::string& prefix, const std::string& path) {
  return path == prefix ||
         (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path[prefix.size()] == '/');
}

// A sub-folder that vanished or that we may not read is left out of the tree; the
// kernel's watch limit and the like stop the watch, or the tree would be watched in part.
bool SkippableWatchError(int err) {
  return err == ENOENT || err == EACCES || err == ENOTDIR || err == ELOOP || err == EPERM;
}

// From inotify_add_watch, ENOSPC means the watch limit and not a full disk, so the general errno
// text would mislead.
Status WatchError(int err, const std::string& path) {
  if (err == ENOSPC)
    return Status::Error(err, "Zu viele überwachte Ordner (Grenze fs.inotify.max_user_watches "
                              "erreicht) : " + path);
  return Status::FromErrno(err, path);
}

}  // namespace

DirWatcher::~DirWatcher() { Close(); }

void DirWatcher::Close() {
  ifd_.Reset();
  stopFd_.Reset();
  rootWd_ = -1;
  failed_ = {};
  watches_.clear();
  pending_.clear();
}

Status DirWatcher::Open(const std::string& folder, unsigned flags, bool subtree) {
  Close();
  root_ = ExcludeTrailingPathDelimiter(folder);
  flags_ = flags;
  subtree_ = subtree;
  // Create, delete and move records are requested whatever the flags say, since the watch map must
  // follow the folders even when names are not to be reported. IN_EXCL_UNLINK ends records for
  // entries already unlinked, and IN_ONLYDIR makes the call fail if the path is no longer a
  // folder.
  mask_ = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
          IN_EXCL_UNLINK | IN_ONLYDIR;
  if (flags & kWatchContent) mask_ |= IN_MODIFY;
  if (flags & kWatchAttributes) mask_ |= IN_ATTRIB;
  if (flags & kWatchAccess) mask_ |= IN_ACCESS;

  ifd_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!ifd_) return Status::FromErrno(errno, root_);
  stopFd_.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!stopFd_) {
    // Saved first, because the system calls made while closing may change errno.
    const int err = errno;
    Close();
    return Status::FromErrno(err, root_);
  }
  buf_.assign(kBufferSize, '\0');
  Status st = AddWatch("", true);
  if (st.ok() && subtree_) {
    std::vector<DirEvent> none;
    st = AddTree("", false, none);
  }
  if (!st.ok()) Close();
  return st;
}

// The kernel gives the same descriptor for a folder already watched, and emplace then keeps the
// existing entry. A folder met both in a listing and in its own create record is therefore
// harmless to the map.
Status DirWatcher::AddWatch(const std::string& rel, bool isRoot) {
  const std::string full = rel.empty() ? root_ : JoinPath(root_, rel);
  // Links to folders are followed only for the watched folder itself, so a link
  // inside the tree cannot lead the watch round in a circle.
  const int wd = ::inotify_add_watch(ifd_.Get(), full.c_str(), mask_ | (isRoot ? 0u : IN_DONT_FOLLOW));
  if (wd < 0) return WatchError(errno, full);
  if (isRoot) rootWd_ = wd;
  watches_.emplace(wd, rel);
  return {};
}

// Walks the tree with a stack of its own instead of recursion. Each folder is watched before it is
// listed, so no entry can slip in between unnoticed; one made in that gap may show up both in the
// listing and as a record.
Status DirWatcher::AddTree(const std::string& top, bool report, std::vector<DirEvent>& out) {
  std::vector<std::string> todo{top};
  while (!todo.empty()) {
    const std::string rel = todo.back();
    todo.pop_back();
    if (!rel.empty()) {
      Status st = AddWatch(rel, false);
      if (!st.ok()) {
        if (SkippableWatchError(st.code)) continue;
        return st;
      }
    }
    const std::string full = rel.empty() ? root_ : JoinPath(root_, rel);
    const UniqueDir d(::opendir(full.c_str()));
    if (!d) continue;  // gone or unreadable: its own events still come through the watch
    while (const dirent* e = ::readdir(d.get())) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool isDir = e->d_type == DT_DIR;
      // Some file systems do not fill in d_type. The stat does not follow links, so a link to a
      // folder counts as no folder here either.
      if (e->d_type == DT_UNKNOWN) {
        struct stat st {};
        isDir = ::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
      const std::string child = JoinPath(rel, name);
      // Entries of a folder that was just created came after the watch began.
      if (report) Emit(out, DirChange::Added, child, isDir);
      if (isDir) todo.push_back(child);
    }
  }
  return {};
}

// Needed when a folder leaves the tree: its watches follow it and would go on reporting under the
// old path. Removing a watch queues an IN_IGNORED record, which Process skips because the entry is
// already gone.
void DirWatcher::DropTree(const std::string& rel) {
  for (auto it = watches_.begin(); it != watches_.end();) {
    if (it->first != rootWd_ && IsPrefixPath(rel, it->second)) {
      ::inotify_rm_watch(ifd_.Get(), it->first);
      it = watches_.erase(it);
    } else {
      ++it;
    }
  }
}

// Watches stay attached to a moved folder, so only the stored paths change: from "a/b" to "c", the
// entry "a/b/d" becomes "c" plus "/d".
void DirWatcher::RenameTree(const std::string& from, const std::string& to) {
  for (auto& [wd, path] : watches_)
    if (wd != rootWd_ && IsPrefixPath(from, path)) path = to + path.substr(from.size());
}

void DirWatcher::Emit(std::vector<DirEvent>& out, DirChange c, const std::string& path, bool isDir) {
  DirEvent ev{c, path, isDir};
  // A file written in many pieces reports one change, not one per write.
  if (c == DirChange::Modified && !out.empty() && out.back() == ev) return;
  out.push_back(std::move(ev));
}

bool DirWatcher::Wanted(DirChange c, bool isDir, std::uint32_t mask) const {
  switch (c) {
    case DirChange::Added:
    case DirChange::Removed:
    case DirChange::RenamedOld:
    case DirChange::RenamedNew:
      return (flags_ & (isDir ? kWatchDirNames : kWatchFileNames)) != 0;
    case DirChange::Modified:
      if (mask & IN_MODIFY) return (flags_ & kWatchContent) != 0;
      if (mask & IN_ATTRIB) return (flags_ & kWatchAttributes) != 0;
      if (mask & IN_ACCESS) return (flags_ & kWatchAccess) != 0;
      return false;
    case DirChange::Lost:
      return true;
  }
  return false;
}

void DirWatcher::MovedOut(const PendingMove& m, std::vector<DirEvent>& out) {
  if (Wanted(DirChange::Removed, m.isDir, 0)) Emit(out, DirChange::Removed, m.path, m.isDir);
  if (m.isDir && subtree_) DropTree(m.path);
}

// Entries are appended with age 0 and all age together, so the oldest is in front and the loop may
// stop at the first younger one. A maxAge of 0 empties the queue.
void DirWatcher::ExpirePending(int maxAge, std::vector<DirEvent>& out) {
  while (!pending_.empty() && pending_.front().age >= maxAge) {
    MovedOut(pending_.front(), out);
    pending_.pop_front();
  }
}

bool DirWatcher::Process(const char* buf, long len, std::vector<DirEvent>& out, Status& err) {
  long off = 0;
  while (off + static_cast<long>(sizeof(inotify_event)) <= len) {
    inotify_event ev;
    // Copied out because the byte buffer promises no alignment for the struct. ev.len counts the
    // name with its padding, so a 16-byte header with len 16 puts the next record 32 bytes further
    // on.
    std::memcpy(&ev, buf + off, sizeof ev);
    const char* namePtr = buf + off + sizeof(inotify_event);
    off += static_cast<long>(sizeof(inotify_event) + ev.len);
    const std::uint32_t m = ev.mask;

    // This record carries watch descriptor -1, so it must be handled before the lookup below,
    // which would discard it.
    if (m & IN_Q_OVERFLOW) {
      Emit(out, DirChange::Lost, "", false);
      continue;
    }
    auto it = watches_.find(ev.wd);
    if (it == watches_.end()) continue;  // a watch we dropped
    const bool isRoot = ev.wd == rootWd_;
    if (m & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      if (isRoot) {
        err = (m & IN_UNMOUNT)
                  ? Status::Error(ENOENT, "Das Dateisystem des überwachten Ordners wurde ausgehängt : " + root_)
                  : Status::Error(ENOENT, "Der überwachte Ordner wurde entfernt oder verschoben : " + root_);
        return false;
      }
      // IN_IGNORED is the last record of a watch, so only now may the entry go.
      if (m & IN_IGNORED) watches_.erase(it);
      continue;
    }
    if (ev.len == 0) continue;  // the folder itself; its parent reports it by name
    const std::string name(namePtr, ::strnlen(namePtr, ev.len));
    const std::string path = JoinPath(it->second, name);
    const bool isDir = (m & IN_ISDIR) != 0;

    if (m & IN_CREATE) {
      if (Wanted(DirChange::Added, isDir, m)) Emit(out, DirChange::Added, path, isDir);
      if (isDir && subtree_) {
        Status st = AddTree(path, true, out);
        if (!st.ok()) {
          err = st;
          return false;
        }
      }
    } else if (m & IN_MOVED_FROM) {
      // Nothing is reported yet: whether this is a rename or a removal depends on a partner with
      // the same cookie.
      pending_.push_back({ev.cookie, path, isDir, 0});
    } else if (m & IN_MOVED_TO) {
      auto p = pending_.begin();
      while (p != pending_.end() && p->cookie != ev.cookie) ++p;
      if (p != pending_.end()) {
        if (Wanted(DirChange::RenamedOld, isDir, m)) {
          Emit(out, DirChange::RenamedOld, p->path, p->isDir);
          Emit(out, DirChange::RenamedNew, path, isDir);
        }
        // Must happen before the next record, whose path is built from the map. The parked entry
        // is erased last, as its path is used until here.
        if (isDir && subtree_) RenameTree(p->path, path);
        pending_.erase(p);
      } else {
        // Came from outside the tree.
        if (Wanted(DirChange::Added, isDir, m)) Emit(out, DirChange::Added, path, isDir);
        // This also catches a partner that came after its first half had expired: the watches were
        // dropped then and are set anew here.
        if (isDir && subtree_) {
          std::vector<DirEvent> none;
          Status st = AddTree(path, false, none);
          if (!st.ok()) {
            err = st;
            return false;
          }
        }
      }
    } else if (m & IN_DELETE) {
      if (Wanted(DirChange::Removed, isDir, m)) Emit(out, DirChange::Removed, path, isDir);
    } else if (m & (IN_MODIFY | IN_ATTRIB | IN_ACCESS)) {
      if (Wanted(DirChange::Modified, isDir, m)) Emit(out, DirChange::Modified, path, isDir);
    }
  }
  return true;
}

DirWatcher::WaitResult DirWatcher::Wait(std::vector<DirEvent>& out, Status& err) {
  out.clear();
  if (!failed_.ok()) {
    err = failed_;
    return WaitResult::Failed;
  }
  if (!ifd_) {
    err = Status::Error(EBADF, "Die Ordnerüberwachung ist nicht geöffnet.");
    return WaitResult::Failed;
  }
  for (;;) {
    pollfd fds[2] = {{stopFd_.Get(), POLLIN, 0}, {ifd_.Get(), POLLIN, 0}};
    // Blocks without limit unless a move is parked; then 50 ms of silence settles it as moved out.
    const int n = ::poll(fds, 2, pending_.empty() ? -1 : kPairWaitMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = failed_ = Status::FromErrno(errno, root_);
      return WaitResult::Failed;
    }
    // The stop stays signalled, so every later call answers at once as well.
    if (fds[0].revents) return WaitResult::Stopped;
    if (n == 0) {
      ExpirePending(0, out);
      if (!out.empty()) return WaitResult::Events;
      continue;
    }
    if (fds[1].revents & (POLLERR | POLLNVAL)) {
      err = failed_ = Status::Error(EIO, "Die Ordnerüberwachung meldet einen Fehler : " + root_);
      return WaitResult::Failed;
    }
    // Drains the queue; the descriptor is non-blocking, so an empty queue ends the loop with
    // EAGAIN.
    for (;;) {
      const long len = ::read(ifd_.Get(), buf_.data(), buf_.size());
      if (len < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        err = failed_ = Status::FromErrno(errno, root_);
        return WaitResult::Failed;
      }
      if (len == 0) break;
      // Ageing comes before Process, so a move parked in this read stays at 0. It reaches 3 on the
      // third read after it, and expires only once that read has been searched for its partner.
      for (auto& p : pending_) ++p.age;
      if (!Process(buf_.data(), len, out, err)) {
        // What came before the failure is still reported; the failure follows.
        failed_ = err;
        return out.empty() ? WaitResult::Failed : WaitResult::Events;
      }
      ExpirePending(kPairMaxReads + 1, out);
    }
    if (!out.empty()) return WaitResult::Events;
  }
}

void DirWatcher::RequestStop() {
  // Without a successful Open there is nothing to signal. The counter is not read back, so a stop
  // lasts until Open makes a new descriptor.
  if (!stopFd_) return;
  const std::uint64_t one = 1;
  // A full counter still leaves the descriptor readable, which is all that matters.
  [[maybe_unused]] const ssize_t w = ::write(stopFd_.Get(), &one, sizeof one);
}

}  // namespace kv
