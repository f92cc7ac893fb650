// The copy half of TFileScan: chunked copies to one or two targets and moves.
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

namespace {

// Records of one state of a file: the look made of one is the look made of the other.
bool SameWalkRecord(const FindRecord& a, const FindRecord& b) {
  return a.Mode == b.Mode && a.Size == b.Size && a.WriteTimeNs == b.WriteTimeNs && a.Attributes == b.Attributes;
}

struct Output {
  std::string path;
  std::string name;  // the target's name in its folder
  bool null = false;
  bool existed = false;
  std::uint64_t dev = 0;
  struct stat old {};
  FolderLease dir;  // before tmp: the folder outlives the temporary file in it
  TempFile tmp;
  UniqueFd unnamed;  // instead of tmp: a copy made ahead, named when its batch is final
  bool fromHome = false;   // a copy made ahead in the target root is taken here
  bool linkLater = false;  // and waits unnamed for its batch where nothing is replaced
};

}  // namespace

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
    if (e == 0 && p.unnamed) {
      if (io.LinkNoReplace(p.unnamed.Get(), p.dir.Fd(), p.name) == 0) {
        renamed = true;
      } else if (errno == EEXIST) {
        changed = true;
      } else {
        e = errno;
      }
    } else if (e == 0 && !p.existed) {
      if (io.RenameNoReplace(p.dir.Fd(), p.temp, p.dir.Fd(), p.name) == 0) {
        renamed = true;
      } else if (errno == EEXIST) {
        changed = true;
      } else if (errno != EINVAL) {
        e = errno;
      }
    }
    if (e == 0 && !renamed && !changed) {
      changed = changedSince(p);
      if (!changed && io.Rename(p.dir.Fd(), p.temp, p.dir.Fd(), p.name) != 0) e = errno;
    }
    const bool unnamed = p.unnamed.Valid();
    p.unnamed.Reset();  // named now, or not made final and gone with its descriptor
    if (!changed && e == 0) continue;
    // Not made final: its temporary file goes, or is gone.
    if (!unnamed) (void)io.Unlink(p.dir.Fd(), p.temp, 0);
    failures.push_back({p.target, changed ? "Die Zieldatei wurde während des Kopierens geändert: " + p.target
                                          : SysErrorText(e)});
  }
  return failures;
}

int TFileScan::ReportCommitFailures(const std::vector<CommitFailure>& failures) {
  if (OnCommitFailed)
    for (const CommitFailure& f : failures) OnCommitFailed(f.target, f.error);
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

bool TFileScan::MakeFolder(const std::string& folder, int* made) {
  Result<FolderLease> dir = roots_.Open(*io_, folder, MissingFolders::Make, made);
  if (dir) return true;
  Fail(0, dir.status().text);
  return false;
}

bool TFileScan::DeleteFile(const std::string& file) {
  Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(file), MissingFolders::Fail);
  if (!dir) {
    if (dir.status().code == ENOENT || dir.status().code == ENOTDIR) return true;  // gone already
    Fail(0, dir.status().text);
    return false;
  }
  const std::string name = ExtractFileName(file);
  struct stat st {};
  if (::fstatat(dir->Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    Fail(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  if (io_->Unlink(dir->Fd(), name, 0) != 0 && errno != ENOENT) {
    Fail(errno);
    return false;
  }
  return true;
}

bool TFileScan::RemoveFolder(const std::string& folder) {
  const std::string path = ExcludeTrailingPathDelimiter(folder);
  const std::string name = ExtractFileName(path);
  if (name.empty()) return false;
  bool removed = false;
  {
    Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(path), MissingFolders::Fail);
    if (!dir) {
      Fail(0, dir.status().text);
      return false;
    }
    removed = io_->Unlink(dir->Fd(), name, AT_REMOVEDIR) == 0;
    if (!removed) Fail(errno);
  }
  if (removed) roots_.Forget();  // a kept descriptor may be that folder's
  return removed;
}

void TFileScan::Fail(int code, std::string text) {
  lastErrorCode_ = code;
  lastError_ = text.empty() ? SysErrorText(code) : std::move(text);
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

bool TFileScan::FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                             int AttrSetMask, int AttrAndMask) {
  return CopyOne(Source, Target, AttrKeepMask, AttrSetMask, AttrAndMask, nullptr);
}

bool TFileScan::FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                             int AttrSetMask, int AttrAndMask, const FindRecord& walked) {
  // A walk that left the stored bits unread has no whole answer for the target's
  // attributes: the copy reads them itself.
  const FindRecord* record = SourceStored == StoredAttributes::Read ? &walked : nullptr;
  return CopyOne(Source, Target, AttrKeepMask, AttrSetMask, AttrAndMask, record);
}

bool TFileScan::CopyOne(const std::string& source, const std::string& target, int keep, int set, int andMask,
                        const FindRecord* walked) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (source == target) return false;
  return CopyCore(source, {target}, keep, set, andMask, CopyKind::Copy, "FastFileCopy", walked);
}

bool TFileScan::FastFileCopy3(const std::string& Source, const std::string& Target1,
                              const std::string& Target2, int AttrKeepMask, int AttrSetMask,
                              int AttrAndMask) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (Source == Target1 || Source == Target2 || Target1 == Target2) return false;
  return CopyCore(Source, {Target1, Target2}, AttrKeepMask, AttrSetMask, AttrAndMask,
                  CopyKind::Copy, "FastFileCopy3");
}

bool TFileScan::CopyForMove(const std::string& source, const std::string& target, int keep, int set,
                            int andMask) {
  return CopyCore(source, {target}, keep, set, andMask, CopyKind::Move, "MoveFile");
}

bool TFileScan::MoveFile(const std::string& Source, const std::string& Target, int AttrKeepMask,
                         int AttrSetMask, int AttrAndMask) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (Source == Target) return false;
  // The source goes from its folder as well: it is taken from below a root, not through a link.
  Result<FolderLease> from = roots_.Open(*io_, ExtractFileDir(Source), MissingFolders::Fail);
  if (!from) {
    Fail(0, from.status().text);
    return false;
  }
  const std::string srcName = ExtractFileName(Source);
  struct stat src {};
  if (::fstatat(from->Fd(), srcName.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail(errno);
    return false;
  }
  if (S_ISDIR(src.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  Result<FolderLease> to = roots_.Open(*io_, ExtractFileDir(Target), MissingFolders::Fail);
  if (!to) {
    Fail(0, to.status().text);
    return false;
  }
  const std::string name = ExtractFileName(Target);
  struct stat tgt {};
  if (::fstatat(to->Fd(), name.c_str(), &tgt, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(src, tgt)) {
    // Two names of one file: a rename would do nothing and the source would stay.
    Fail(0, "Quelle und Ziel sind dieselbe Datei: " + Target);
    return false;
  }
  struct stat dirSt {};
  if (::fstat(to->Fd(), &dirSt) == 0 && dirSt.st_dev == src.st_dev) {
    const bool link = S_ISLNK(src.st_mode);
    const int srcAttrs = link ? -1 : GetDosAttributes(Source);
    if (io_->Rename(from->Fd(), srcName, to->Fd(), name) == 0) {
      // A link is moved as it is; its attributes would be those of the file it names.
      if (link || srcAttrs < 0) return true;
      const int attrs = ((srcAttrs & AttrKeepMask) | AttrSetMask) & AttrAndMask;
      const Status s = SetDosAttributes(Target, attrs);
      if (!s) {
        Fail(s.code);
        return false;
      }
      return true;
    }
    if (errno != EXDEV) {  // a bind mount of the same file system answers EXDEV
      Fail(errno);
      return false;
    }
  }
  if (!CopyForMove(Source, Target, AttrKeepMask, AttrSetMask, AttrAndMask)) return false;
  if (io_->Unlink(from->Fd(), srcName, 0) != 0) {
    Fail(errno);
    return false;
  }
  return true;
}

std::optional<PreparedCopy> TFileScan::TakePreparedCopy(const std::string& source,
                                                        const std::vector<std::string>& targets, int keep, int set,
                                                        int andMask, CopyKind kind) {
  if (!copyAhead_ || kind != CopyKind::Copy || !DeferCommit || targets.size() != 1 || IsNullTarget(targets[0]) ||
      !(copyAhead_->Look() == CopyAheadLook{keep, set, andMask, SourceStored == StoredAttributes::Read}))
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

bool TFileScan::CopyCore(const std::string& source, const std::vector<std::string>& targets, int keep,
                         int set, int andMask, CopyKind kind, const char* traceTag,
                         const FindRecord* walked) {
  CopyTrace(std::string(traceTag) + " OpenLongFileName " + source);
  std::optional<PreparedCopy> prepared = TakePreparedCopy(source, targets, keep, set, andMask, kind);
  // O_NONBLOCK: opening a FIFO that slipped in must not hang the run.
  const UniqueFd src(prepared ? std::move(prepared->source)
                              : UniqueFd(OpenLongFileName(source, O_RDONLY | O_NONBLOCK | O_NOCTTY)));
  if (!src) {
    Fail(errno);
    return false;
  }
  struct stat before {};
  if (prepared) {
    before = prepared->before;
  } else if (::fstat(src.Get(), &before) != 0) {
    Fail(errno);
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    Fail(S_ISDIR(before.st_mode) ? EISDIR : EINVAL, "Die Quelle ist keine Datei: " + source);
    return false;
  }

  // A copy made ahead has the look of a file that replaces none, made of the same record
  // or, without one, of the open source as it is now.
  const bool dressedAhead = prepared && (walked ? copyAhead_->Look().fromRecord && SameWalkRecord(*walked, prepared->record)
                                                : !copyAhead_->Look().fromRecord);
  std::vector<Output> outs(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Output& o = outs[i];
    o.path = targets[i];
    o.null = IsNullTarget(o.path);
    if (o.null) continue;
    Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(o.path), MissingFolders::Fail);
    if (!dir) {
      Fail(0, dir.status().text);
      return false;
    }
    o.dir = std::move(*dir);
    o.name = ExtractFileName(o.path);
    // The copy made ahead in the target root takes its name in the folder where the
    // folder gives a new file what the root gives it; should that fail, the copy is made
    // here, and the walk makes no more copies ahead (no /proc, another file system below).
    o.fromHome = prepared && HomeCopyFits(ExtractFileDir(o.path), o.dir.Fd());
    // Where nothing is to be replaced, it waits for its batch's flush without a name and
    // is then linked under the target's, which the link never replaces. In a target
    // folder that was missing when the walk read ahead nothing is looked at first: this
    // look waits for the folder's block while a batch's flush writes it, and a name made
    // meanwhile by someone else is found by the link and reported.
    o.linkLater = o.fromHome && dressedAhead && homeDressing_.LinksLater() && MayWaitUnnamed();
    if (o.linkLater && TargetFolderMissingAhead(o.path)) continue;
    if (::fstatat(o.dir.Fd(), o.name.c_str(), &o.old, 0) == 0) {
      if (SameFile(o.old, before)) {
        Fail(0, "Quelle und Ziel sind dieselbe Datei: " + o.path);
        return false;
      }
      if (S_ISDIR(o.old.st_mode)) {  // a file is never renamed over a folder
        Fail(EISDIR);
        return false;
      }
      o.existed = true;
    }
  }
  for (Output& o : outs) {
    if (o.null) continue;
    if (o.fromHome) {
      if (o.linkLater && !o.existed) {
        o.unnamed = std::move(prepared->data);
        CopyTrace("OpenLongFileName " + o.path + " - Handle = " + HandleText(o.unnamed.Get()));
        continue;
      }
      if (o.tmp.Adopt(*io_, o.dir.Fd(), ExtractFileDir(o.path), o.name, std::move(prepared->data)) == 0) continue;
      copyAheadFailed_ = true;
    }
    prepared.reset();
    if (const int e = o.tmp.Create(*io_, o.dir.Fd(), ExtractFileDir(o.path), o.name)) {
      Fail(e);
      return false;
    }
  }
  const bool copiedAhead = prepared.has_value();

  const std::int64_t size = before.st_size;
  std::int64_t chunk = BufferSize > 0 ? BufferSize : 16777216;
  if (size > 0 && size < chunk) chunk = size;
  const bool single = outs.size() == 1 && !outs[0].null;
  bool kernel = single;  // copy inside the kernel while it can
  // A file system that shares no blocks says so for every file of a folder: asked once.
  const std::string targetFolder = single ? ExtractFileDir(outs[0].path) : std::string();
  bool clone = single && !(noCloneDev_ == static_cast<std::uint64_t>(before.st_dev) && noCloneFolder_ == targetFolder);
  std::unique_ptr<char[]> buf;  // only when the plain path is needed
  const bool startWriteback = single && !copiedAhead && DeferCommit && kind == CopyKind::Copy &&
                              io_ == &SystemCopyIo() && size >= kEarlyWritebackBytes;
  std::int64_t cnt = 0;
  std::int64_t remaining = size;
  bool cancel = false;
  bool failed = false;

  auto loop = [&] {
    while (remaining > 0) {
      if (OnReadFile) {
        OnReadFile(size, cnt, cancel);
        if (cancel) return;
      }
      const std::int64_t want = std::min(chunk, remaining);
      std::int64_t got = copiedAhead ? want : 0;  // copied inside the kernel, or ahead
      if (kernel && !copiedAhead) {
        const int out = outs[0].tmp.fd();
        if (clone) {
          if (io_->CloneRange(src.Get(), out, cnt, want) == 0) {
            got = want;
          } else {
            clone = false;
            if (errno == EOPNOTSUPP || errno == EXDEV || errno == EINVAL || errno == ENOTTY) {
              noCloneDev_ = static_cast<std::uint64_t>(before.st_dev);
              noCloneFolder_ = targetFolder;
            }
          }
        }
        while (got < want) {
          const ssize_t n = io_->CopyRange(src.Get(), out, cnt + got, static_cast<std::size_t>(want - got));
          if (n > 0) {
            got += n;
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n < 0 && !KernelCopyUnsupported(errno)) {
            Fail(errno);
            failed = true;
            return;
          }
          // Unsupported, or no bytes (the end, or a file system that reports none):
          // the plain path takes over and decides.
          kernel = false;
          break;
        }
      }
      std::int64_t viaRead = 0;
      if (got < want) {
        if (!buf) buf.reset(new char[static_cast<std::size_t>(chunk)]);
        while (got + viaRead < want) {
          const ssize_t n = io_->Pread(src.Get(), buf.get() + viaRead,
                                       static_cast<std::size_t>(want - got - viaRead), cnt + got + viaRead);
          if (n > 0) {
            viaRead += n;
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) {
            Fail(errno);
            failed = true;
            return;
          }
          break;  // end of file
        }
      }
      const std::int64_t bytes = got + viaRead;
      if (bytes == 0) return;  // nothing could be read
      if (OnCopyFile) {
        OnCopyFile(size, cnt + bytes / 2, bytes, cancel);
        if (cancel) return;
      }
      if (viaRead > 0) {
        for (Output& o : outs) {
          if (o.null) continue;
          if (const int e = WriteAll(*io_, o.tmp.fd(), buf.get(), viaRead, cnt + got)) {
            Fail(e);
            failed = true;
            return;
          }
        }
      }
      // A large file's pages go to the disk while the walk goes on, so that the batch's
      // flush finds little left to write (the kernel itself would wait for half a minute
      // or for much more unwritten data). Only a hint: its result does not matter.
      if (startWriteback) (void)::sync_file_range(outs[0].tmp.fd(), cnt, bytes, SYNC_FILE_RANGE_WRITE);
      remaining -= bytes;
      cnt += bytes;
      if (OnEndeFile) {
        OnEndeFile(size, cnt, bytes, cancel);
        if (cancel) return;
      }
      if (Pause > 0) PauseWait();
      if (kind == CopyKind::Copy) {
        PumpIfDue(std::chrono::milliseconds(ReFresh ? 100 : 1000));
      } else if (ReFresh) {
        PumpIfDue(std::chrono::milliseconds(100));
      }
    }
  };

  if (kind == CopyKind::Copy) {
    try {
      loop();
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run (Engine::StartRunPhase)
    } catch (const std::exception& e) {
      Fail(0, e.what());
      failed = true;
    } catch (...) {
      Fail(0, "Unbekannter Fehler");
      failed = true;
    }
  } else {
    loop();  // a move lets a handler's exception reach its caller; the temp file goes with it
  }
  if (cancel || failed) return false;

  // The source must be what it was when the copy began, or the copy is torn. A copy made
  // ahead was checked so by its worker, and its source found unchanged since.
  struct stat after {};
  bool changed = remaining != 0 || (!copiedAhead && (::fstat(src.Get(), &after) != 0 || !SameContentState(before, after)));
  if (!changed && kind == CopyKind::Move) {
    struct stat now {};
    changed = ::stat(source.c_str(), &now) != 0 || !SameFile(now, before) || !SameContentState(now, before);
  }
  if (changed) {
    Fail(0, "Die Quelldatei wurde während des Kopierens geändert: " + source);
    return false;
  }

  const bool dressed = copiedAhead && !outs[0].existed && dressedAhead;
  const CopyLook look = dressed ? CopyLook{} : LookOfSource(src.Get(), before, source, walked, keep, set, andMask);
  bool newFolder = false;
  for (Output& o : outs) {
    if (o.null) continue;
    const int fd = o.unnamed ? o.unnamed.Get() : o.tmp.fd();
    if (const int e = dressed ? 0 : DressTemp(fd, o.tmp.path(), look, o.existed ? &o.old : nullptr)) {
      Fail(e);
      return false;
    }
    const bool deferred = DeferCommit && kind == CopyKind::Copy;
    if (!deferred && (FlushCopies || kind == CopyKind::Move) && io_->Fsync(fd) != 0) {
      Fail(errno);
      return false;
    }
    if (deferred) {
      // The file system of the batch's flush; one look per folder.
      const std::string folder = ExtractFileDir(o.path);
      newFolder = newFolder || folder != devFolder_;
      if (folder != devFolder_) {
        struct stat tst {};
        if (::fstat(fd, &tst) != 0) {
          Fail(errno);
          return false;
        }
        devFolder_ = folder;
        devOfFolder_ = static_cast<std::uint64_t>(tst.st_dev);
      }
      o.dev = devOfFolder_;
    }
    if (const int e = o.unnamed ? 0 : o.tmp.Close()) {
      Fail(e);
      return false;
    }
  }
  if (DeferCommit && kind == CopyKind::Copy) {
    for (Output& o : outs) {
      if (o.null) continue;
      PendingCopy p;
      p.temp = o.tmp.Release();
      pendingUnnamed_ += o.unnamed ? 1 : 0;
      p.unnamed = std::move(o.unnamed);
      p.target = o.path;
      p.name = o.name;
      p.dir = std::move(o.dir);
      p.dev = o.dev;
      p.existed = o.existed;
      p.old = o.old;
      pending_.push_back(std::move(p));
      pendingBytes_ += size;
    }
    // Each folder of a batch stays open until the batch is final: a bounded number.
    // Folders are held anew only by a copy into another folder than the last one's.
    if (static_cast<int>(pending_.size()) >= CommitBatchFiles || pendingBytes_ >= CommitBatchBytes ||
        (newFolder && roots_.HeldFolders() >= kMaxBatchFolders + inFlightHeld_))
      CommitFullBatch();
    return true;
  }
  for (Output& o : outs) {
    if (o.null) continue;
    if (const int e = o.tmp.RenameTo(o.name)) {
      Fail(e);
      return false;
    }
  }
  if (kind == CopyKind::Move) {
    // The new name must be on disk before the source goes.
    if (io_->Fsync(outs[0].dir.Fd()) != 0) {
      Fail(errno);
      return false;
    }
  }
  return true;
}

}  // namespace kv
