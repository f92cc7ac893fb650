// The copy half of TFileScan: batches, moves, and what stands around one copy (whose
// steps are in CopyCore.cpp).
#include "engine/walk/FastCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/walk/FileScan.h"
#include "engine/walk/TempCopy.h"
#include "foundation/Trace.h"
#include "foundation/Waits.h"
#include "platform/DosAttributes.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
#include "platform/Termination.h"
#include "platform/Text.h"

namespace kv {

ssize_t CopyIo::Pread(int fd, void* buf, std::size_t n, std::int64_t offset) {
  return ::pread(fd, buf, n, static_cast<off_t>(offset));
}

ssize_t CopyIo::Pwrite(int fd, const void* buf, std::size_t n, std::int64_t offset) {
  return ::pwrite(fd, buf, n, static_cast<off_t>(offset));
}

int CopyIo::CloneRange(int in, int out, std::int64_t offset, std::int64_t n) {
  file_clone_range r{};
  r.src_fd = in;
  r.src_offset = static_cast<__u64>(offset);
  r.src_length = static_cast<__u64>(n);
  r.dest_offset = static_cast<__u64>(offset);
  return ::ioctl(out, FICLONERANGE, &r);
}

ssize_t CopyIo::CopyRange(int in, int out, std::int64_t offset, std::size_t n) {
  loff_t a = offset;
  loff_t b = offset;
  return ::copy_file_range(in, &a, out, &b, n, 0);
}

int CopyIo::Fsync(int fd) { return ::fsync(fd); }

int CopyIo::SyncFs(int fd) { return ::syncfs(fd); }

int CopyIo::Rename(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return ::renameat(fromDir, from.c_str(), toDir, to.c_str());
}

int CopyIo::RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) {
  return ::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE);
}

int CopyIo::LinkNoReplace(int fd, int toDir, const std::string& to) { return LinkFileAt(fd, toDir, to.c_str()); }

int CopyIo::Unlink(int dir, const std::string& name, int flags) { return ::unlinkat(dir, name.c_str(), flags); }

int CopyIo::CreateTemp(int dir, const std::string& name, std::string& tempName) {
  return CreateTempFileAt(dir, name, tempName);
}

Result<UniqueFd> CopyIo::OpenFolder(int root, const std::string& relative, MissingFolders missing, int* made) {
  return OpenFolderBeneath(root, relative, missing, made);
}

CopyIo& SystemCopyIo() {
  static CopyIo io;
  return io;
}

bool IsNullTarget(std::string_view path) { return path == "/dev/null" || AnsiSameText(path, "NUL"); }

int OpenLongFileName(const std::string& name, int flags, mode_t mode) {
  const int fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  const int e = errno;
  CopyTrace("OpenLongFileName " + name + " - Handle = " + HandleText(fd));
  errno = e;
  return fd;
}

// ---- TFileScan: copy and move ------------------------------------------------

TFileScan::~TFileScan() {
  // Deferred copies are complete: they become final rather than lost.
  OnCommitFailed = nullptr;
  CommitCopies();
}

std::vector<TFileScan::CommitFailure> TFileScan::CommitBatch(CopyIo& io, std::vector<PendingCopy>& batch) {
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
    std::string error = changed ? "Die Zieldatei wurde während des Kopierens geändert: " + p.target
                        : unarchived
                            ? "Die Archivkopie der Zieldatei fehlt, die Zieldatei bleibt unverändert: " + p.after->path
                            : SysFailureText(e);
    failures.push_back({p.target, std::move(error), p.note});
  }
  return failures;
}

int TFileScan::ReportCommitFailures(const std::vector<CommitFailure>& failures) {
  if (OnCommitFailed)
    for (const CommitFailure& f : failures) OnCommitFailed(f.target, f.error, f.note);
  return static_cast<int>(failures.size());
}

int TFileScan::FinishCommitInFlight() {
  if (inFlightThread_.joinable()) inFlightThread_.join();
  if (inFlight_.empty()) return 0;
  std::vector<CommitFailure> failures;
  failures.swap(inFlightFailures_);
  inFlight_.clear();  // the batch's folders are let go here, on the copier's thread
  inFlightHeld_ = 0;
  inFlightUnnamed_ = 0;
  return ReportCommitFailures(failures);
}

int TFileScan::CommitCopies() {
  const int failed = FinishCommitInFlight();
  if (pending_.empty()) return failed;
  std::vector<PendingCopy> batch;
  batch.swap(pending_);
  pendingBytes_ = 0;
  pendingUnnamed_ = 0;
  return failed + ReportCommitFailures(CommitBatch(*io_, batch));
}

bool TFileScan::MayWaitUnnamed() const {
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

void TFileScan::CommitFullBatch() {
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

void TFileScan::SetWriteRoots(const std::vector<std::string>& roots) {
  CommitCopies();  // pending copies hold folders of the old roots
  roots_.Set(roots);
}

void TFileScan::AddWriteRoot(const std::string& root) { roots_.Add(root); }

CopyOutcome TFileScan::MakeFolder(const std::string& folder, int* made) {
  Result<FolderLease> dir = roots_.Open(*io_, folder, MissingFolders::Make, made);
  if (dir) return CopyOutcome::Done();
  return CopyOutcome::Failure(CopyStage::Folder, 0, dir.status().text);
}

CopyOutcome TFileScan::DeleteFile(const std::string& file) {
  Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(file), MissingFolders::Fail);
  if (!dir) {
    if (dir.status().code == ENOENT || dir.status().code == ENOTDIR) return CopyOutcome::Done();  // gone already
    return CopyOutcome::Failure(CopyStage::Folder, 0, dir.status().text);
  }
  const std::string name = ExtractFileName(file);
  struct stat st {};
  if (::fstatat(dir->Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return CopyOutcome::Done();
    return CopyOutcome::Failure(CopyStage::Target, errno);
  }
  if (S_ISDIR(st.st_mode)) return CopyOutcome::Failure(CopyStage::Target, EISDIR);
  if (io_->Unlink(dir->Fd(), name, 0) != 0 && errno != ENOENT) return CopyOutcome::Failure(CopyStage::Remove, errno);
  return CopyOutcome::Done();
}

CopyOutcome TFileScan::RemoveFolder(const std::string& folder) {
  const std::string path = ExcludeTrailingPathDelimiter(folder);
  const std::string name = ExtractFileName(path);
  if (name.empty()) return CopyOutcome::Of(CopyResult::Refused);
  CopyOutcome outcome;
  {
    Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(path), MissingFolders::Fail);
    if (!dir) return CopyOutcome::Failure(CopyStage::Folder, 0, dir.status().text);
    if (io_->Unlink(dir->Fd(), name, AT_REMOVEDIR) != 0) outcome = CopyOutcome::Failure(CopyStage::Remove, errno);
  }
  if (outcome.ok()) roots_.Forget();  // a kept descriptor may be that folder's
  return outcome;
}

void TFileScan::PumpIfDue(std::chrono::milliseconds interval) {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextPump_) return;
  nextPump_ = now + interval;
  ProcessMessages();
}

void TFileScan::PauseWait() {
  // A pause may be configured for weeks: it ends at once on a termination signal and on
  // a halt (or what else StopQuery sees); the window stays responsive.
  WaitMSecUnless(Pause, StopQuery);
}

CopyOutcome TFileScan::FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                                    int AttrSetMask, int AttrAndMask) {
  return CopyOne(Source, Target, AttrKeepMask, AttrSetMask, AttrAndMask, nullptr);
}

CopyOutcome TFileScan::FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                                    int AttrSetMask, int AttrAndMask, const FindRecord& walked) {
  // A walk that left the stored bits unread has no whole answer for the target's
  // attributes: the copy reads them itself.
  const FindRecord* record = Plan.SourceStored == StoredAttributes::Read ? &walked : nullptr;
  return CopyOne(Source, Target, AttrKeepMask, AttrSetMask, AttrAndMask, record);
}

CopyOutcome TFileScan::CopyOne(const std::string& source, const std::string& target, int keep, int set,
                               int andMask, const FindRecord* walked) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (source == target) return CopyOutcome::Of(CopyResult::Refused);
  return CopyCore(source, {target}, keep, set, andMask, CopyKind::Copy, "FastFileCopy", walked);
}

CopyOutcome TFileScan::FastFileCopy3(const std::string& Source, const std::string& Target1,
                                     const std::string& Target2, int AttrKeepMask, int AttrSetMask,
                                     int AttrAndMask) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (Source == Target1 || Source == Target2 || Target1 == Target2) return CopyOutcome::Of(CopyResult::Refused);
  return CopyCore(Source, {Target1, Target2}, AttrKeepMask, AttrSetMask, AttrAndMask,
                  CopyKind::Copy, "FastFileCopy3");
}

CopyOutcome TFileScan::CopyForMove(const std::string& source, const std::string& target, int keep, int set,
                                   int andMask) {
  return CopyCore(source, {target}, keep, set, andMask, CopyKind::Move, "MoveFile");
}

CopyOutcome TFileScan::MoveFile(const std::string& Source, const std::string& Target, int AttrKeepMask,
                                int AttrSetMask, int AttrAndMask) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (Source == Target) return CopyOutcome::Of(CopyResult::Refused);
  // The source goes from its folder as well: it is taken from below a root, not through a link.
  Result<FolderLease> from = roots_.Open(*io_, ExtractFileDir(Source), MissingFolders::Fail);
  if (!from) return CopyOutcome::Failure(CopyStage::Folder, 0, from.status().text);
  const std::string srcName = ExtractFileName(Source);
  struct stat src {};
  if (::fstatat(from->Fd(), srcName.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0)
    return CopyOutcome::Failure(CopyStage::Source, errno);
  if (S_ISDIR(src.st_mode)) return CopyOutcome::Failure(CopyStage::Source, EISDIR);
  Result<FolderLease> to = roots_.Open(*io_, ExtractFileDir(Target), MissingFolders::Fail);
  if (!to) return CopyOutcome::Failure(CopyStage::Folder, 0, to.status().text);
  const std::string name = ExtractFileName(Target);
  struct stat tgt {};
  if (::fstatat(to->Fd(), name.c_str(), &tgt, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(src, tgt)) {
    // Two names of one file: a rename would do nothing and the source would stay.
    return CopyOutcome::Failure(CopyStage::Target, 0, "Quelle und Ziel sind dieselbe Datei: " + Target);
  }
  struct stat dirSt {};
  if (::fstat(to->Fd(), &dirSt) == 0 && dirSt.st_dev == src.st_dev) {
    const bool link = S_ISLNK(src.st_mode);
    const int srcAttrs = link ? -1 : GetDosAttributes(Source);
    if (io_->Rename(from->Fd(), srcName, to->Fd(), name) == 0) {
      // A link is moved as it is; its attributes would be those of the file it names.
      if (link || srcAttrs < 0) return CopyOutcome::Done();
      const int attrs = ((srcAttrs & AttrKeepMask) | AttrSetMask) & AttrAndMask;
      const Status s = SetDosAttributes(Target, attrs);
      if (!s) return CopyOutcome::Failure(CopyStage::Finish, s.code);
      return CopyOutcome::Done();
    }
    // A bind mount of the same file system answers EXDEV.
    if (errno != EXDEV) return CopyOutcome::Failure(CopyStage::Name, errno);
  }
  CopyOutcome copied = CopyForMove(Source, Target, AttrKeepMask, AttrSetMask, AttrAndMask);
  if (!copied.ok()) return copied;
  if (io_->Unlink(from->Fd(), srcName, 0) != 0) return CopyOutcome::Failure(CopyStage::Remove, errno);
  return CopyOutcome::Done();
}

std::optional<PreparedCopy> TFileScan::TakePreparedCopy(const std::string& source,
                                                        const std::vector<std::string>& targets, int keep, int set,
                                                        int andMask, CopyKind kind) {
  if (!copyAhead_ || kind != CopyKind::Copy || !Plan.DeferCommit || targets.size() != 1 || IsNullTarget(targets[0]) ||
      !(copyAhead_->Look() == CopyAheadLook{keep, set, andMask, Plan.SourceStored == StoredAttributes::Read}))
    return std::nullopt;
  std::optional<PreparedCopy> prepared = copyAhead_->Take(source);
  if (!prepared) return prepared;
  // The source as the worker copied it: the same file with the same content and state.
  struct stat now {};
  const struct stat& b = prepared->before;
  if (::stat(source.c_str(), &now) != 0 || !SameFile(now, b) || !SameContentState(now, b) ||
      now.st_ctim.tv_sec != b.st_ctim.tv_sec || now.st_ctim.tv_nsec != b.st_ctim.tv_nsec)
    prepared.reset();
  return prepared;
}

}  // namespace kv
