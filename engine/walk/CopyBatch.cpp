// Copies made final in batches: flushed once per file system, then renamed in order,
// a full batch on a thread of its own while the next one is copied.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/walk/Copier.h"
#include "platform/FileIo.h"
#include "platform/Termination.h"

namespace kv {

Copier::~Copier() {
  // Deferred copies are complete: they become final rather than lost.
  OnCommitFailed = nullptr;
  CommitCopies();
}

std::vector<Copier::CommitFailure> Copier::CommitBatch(CopyIo& io, std::vector<PendingCopy>& batch) {
  std::vector<CommitFailure> failures;
  // One flush per file system; where it fails, each file is flushed on its own and a
  // file that cannot be flushed is not made final.
  // Once the program is ending (a termination signal), the file system's flush would
  // also wait for everything other programs wrote there, for seconds on a busy disk:
  // each file is then flushed on its own, which waits for this run's bytes only.
  const bool ending = TerminationRequested();
  std::vector<std::uint64_t> synced, failedDevs;
  for (const PendingCopy& p : batch) {
    if (std::find(synced.begin(), synced.end(), p.dev) != synced.end() ||
        std::find(failedDevs.begin(), failedDevs.end(), p.dev) != failedDevs.end())
      continue;
    (!ending && io.SyncFs(p.dir.Fd()) == 0 ? synced : failedDevs).push_back(p.dev);
  }
  auto changedSince = [](const PendingCopy& p) {
    struct stat st {};
    if (::fstatat(p.dir.Fd(), p.name.c_str(), &st, 0) != 0) return false;
    return !p.existed || !SameFile(st, p.old) || !SameContentState(st, p.old);
  };
  for (PendingCopy& p : batch) {
    int e = 0;
    CopyStage stage = CopyStage::Finish;  // a failure until the copy is flushed; then its name's
    if (std::find(failedDevs.begin(), failedDevs.end(), p.dev) != failedDevs.end()) {
      UniqueFd named;
      if (!p.unnamed) named.Reset(::openat(p.dir.Fd(), p.temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
      const int fd = p.unnamed ? p.unnamed.Get() : named.Get();
      if (fd < 0) {
        e = errno;
      } else if (io.Fsync(fd) != 0) {
        e = errno;
      }
    }
    // A target written by someone else since it was compared is newer than this copy:
    // it stays (one that was removed meanwhile loses nothing by the copy). Where there
    // was none, the rename itself refuses a name that has been taken since, without a
    // look of its own; so does the link of a copy without a name, which never has a
    // target to replace.
    bool changed = false;
    bool renamed = false;
    // The target's archive copy must be in place under its name before the target goes:
    // else the target stays as it is, and the failed archive copy is part of this one's.
    bool unarchived = false;
    if (e == 0 && p.after) {
      struct stat ast {};
      unarchived = ::fstatat(p.after->dir.Fd(), p.after->name.c_str(), &ast, AT_SYMLINK_NOFOLLOW) != 0 ||
                   static_cast<std::uint64_t>(ast.st_dev) != p.after->dev ||
                   static_cast<std::uint64_t>(ast.st_ino) != p.after->ino;
      if (unarchived)
        for (CommitFailure& f : failures)
          if (f.target == p.after->path) f.note.keptTarget = true;
    }
    const bool go = e == 0 && !unarchived;
    if (e == 0) stage = CopyStage::Name;
    if (go && p.unnamed) {
      if (io.LinkNoReplace(p.unnamed.Get(), p.dir.Fd(), p.name) == 0) {
        renamed = true;
      } else if (errno == EEXIST) {
        changed = true;
      } else {
        e = errno;
      }
    } else if (go && !p.existed) {
      if (io.RenameNoReplace(p.dir.Fd(), p.temp, p.dir.Fd(), p.name) == 0) {
        renamed = true;
      } else if (errno == EEXIST) {
        changed = true;
      } else if (errno != EINVAL) {
        e = errno;
      }
    }
    if (go && e == 0 && !renamed && !changed) {
      changed = changedSince(p);
      if (!changed && io.Rename(p.dir.Fd(), p.temp, p.dir.Fd(), p.name) != 0) e = errno;
    }
    const bool unnamed = p.unnamed.Valid();
    p.unnamed.Reset();  // named now, or not made final and gone with its descriptor
    if (!changed && !unarchived && e == 0) continue;
    // Not made final: its temporary file goes, or is gone.
    if (!unnamed) (void)io.Unlink(p.dir.Fd(), p.temp, 0);
    CopyOutcome failure =
        changed      ? CopyOutcome::Failure(stage, 0, "Die Zieldatei wurde während des Kopierens geändert: " + p.target)
        : unarchived ? CopyOutcome::Failure(
                           stage, 0, "Die Archivkopie der Zieldatei fehlt, die Zieldatei bleibt unverändert: " + p.after->path)
                     : CopyOutcome::Failure(stage, e);
    failures.push_back({p.target, std::move(failure), p.note});
  }
  return failures;
}

int Copier::ReportCommitFailures(const std::vector<CommitFailure>& failures) {
  if (OnCommitFailed)
    for (const CommitFailure& f : failures) OnCommitFailed(f.target, f.failure, f.note);
  return static_cast<int>(failures.size());
}

int Copier::FinishCommitInFlight() {
  if (inFlightThread_.joinable()) inFlightThread_.join();
  if (inFlight_.empty()) return 0;
  std::vector<CommitFailure> failures;
  failures.swap(inFlightFailures_);
  inFlight_.clear();  // the batch's folders are let go here, on the copier's thread
  inFlightHeld_ = 0;
  inFlightUnnamed_ = 0;
  return ReportCommitFailures(failures);
}

int Copier::CommitCopies() {
  sourceFolders_.Clear();  // no source folder held open past its pass
  const int failed = FinishCommitInFlight();
  if (pending_.empty()) return failed;
  std::vector<PendingCopy> batch;
  batch.swap(pending_);
  pendingBytes_ = 0;
  pendingUnnamed_ = 0;
  return failed + ReportCommitFailures(CommitBatch(*io_, batch));
}

bool Copier::MayWaitUnnamed() const {
  // Descriptors for about half of what the process may open beyond a reserve for
  // everything else; a copy beyond them takes a temporary name at once.
  static const std::size_t room = [] {
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::size_t{2048};
    const rlim_t reserve = 384;
    return limit.rlim_cur > reserve ? std::min<std::size_t>((limit.rlim_cur - reserve) / 2, 2048) : std::size_t{0};
  }();
  return pendingUnnamed_ + inFlightUnnamed_ < room;
}

void Copier::CommitFullBatch() {
  // The calls of a replaced copier seam are made on this thread only.
  if (io_ != &SystemCopyIo()) {
    (void)CommitCopies();  // its failures went to OnCommitFailed
    return;
  }
  // The batch before must be final first: batches become final in the walk's order.
  (void)FinishCommitInFlight();  // its failures went to OnCommitFailed
  inFlight_.swap(pending_);
  pendingBytes_ = 0;
  inFlightHeld_ = roots_.HeldFolders();
  inFlightUnnamed_ = pendingUnnamed_;
  pendingUnnamed_ = 0;
  // The flush waits for the disk while the next batch is copied; its failures are
  // reported when the next batch is full, or when the copies are made final.
  try {
    inFlightThread_ = std::thread([this] {
      try {
        inFlightFailures_ = CommitBatch(SystemCopyIo(), inFlight_);
      } catch (...) {
        // Out of memory for a failure text: what was not renamed stays a temporary
        // file, which a later run clears away.
      }
    });
  } catch (const std::system_error&) {
    inFlightFailures_ = CommitBatch(SystemCopyIo(), inFlight_);  // no thread: at once
  }
}

}  // namespace kv
