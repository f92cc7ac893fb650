// The copy half of TFileScan: chunked copies to one or two targets and moves.
#include "engine/FastCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/FileScan.h"
#include "foundation/Trace.h"
#include "platform/DosAttributes.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/FileTimes.h"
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

int CopyIo::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

CopyIo& SystemCopyIo() {
  static CopyIo io;
  return io;
}

bool IsNullTarget(std::string_view path) { return path == "/dev/null" || AnsiSameText(path, "NUL"); }

namespace {

void CopyTrace(const std::string& text) {
  // The old program wrote these lines to the debugger channel, which costs nothing
  // unless a debugger listens; here they go out only when the trace is asked for.
  if (Debug1 || MyDebugger) DebugTraceAlways(text);
}

std::string HandleText(int fd) { return std::to_string(static_cast<std::uint32_t>(fd)); }

// Errors after which copy_file_range is simply not the way for this pair of files.
bool KernelCopyUnsupported(int e) {
  return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP ||
         e == EBADF || e == EPERM || e == ETXTBSY || e == EOVERFLOW;
}

struct FdGuard {
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

// A new file beside the target that becomes the target only by rename; dropped with
// its name on every other way out.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Discard(); }

  int Create(const std::string& target) {
    const std::string tmpl = TempFileTemplate(target);
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return errno;
    path_ = name.data();
    CopyTrace("OpenLongFileName " + path_ + " - Handle = " + HandleText(fd_));
    return 0;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int Close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }
  int RenameTo(CopyIo& io, const std::string& target) {
    if (io.Rename(path_, target) != 0) return errno;
    path_.clear();
    return 0;
  }
  // The closed file is kept under its temporary name; its path is handed over.
  std::string Release() {
    std::string p;
    p.swap(path_);
    return p;
  }
  void Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  int fd_ = -1;
  std::string path_;
};

struct Output {
  std::string path;
  bool null = false;
  bool existed = false;
  std::uint64_t dev = 0;
  struct stat old {};
  TempFile tmp;
};

int WriteAll(CopyIo& io, int fd, const char* buf, std::int64_t n, std::int64_t offset) {
  std::int64_t done = 0;
  while (done < n) {
    const ssize_t w = io.Pwrite(fd, buf + done, static_cast<std::size_t>(n - done), offset + done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return ENOSPC;  // a short write stores less than was read
    done += w;
  }
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameContentState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int SyncFolderOf(CopyIo& io, const std::string& path) {
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int r = io.Fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return r;
}

int RemoveStaleIn(const std::string& folder, bool recursive, std::time_t cutoff) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  int removed = 0;
  std::vector<std::string> subs;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name(e->d_name);
    if (name == "." || name == "..") continue;
    if (e->d_type == DT_DIR) {
      if (recursive) subs.push_back(JoinPath(folder, name));
      continue;
    }
    if (!IsTempFileName(name)) continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_ctim.tv_sec > cutoff) continue;
    if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(dir);
  for (const auto& s : subs) removed += RemoveStaleIn(s, recursive, cutoff);
  return removed;
}

}  // namespace

int RemoveStaleTempFiles(const std::string& folder, bool recursive, int minAgeSeconds) {
  return RemoveStaleIn(ExcludeTrailingPathDelimiter(folder), recursive,
                       std::time(nullptr) - std::max(minAgeSeconds, 0));
}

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

int TFileScan::CommitCopies() {
  if (pending_.empty()) return 0;
  std::vector<PendingCopy> batch;
  batch.swap(pending_);
  pendingBytes_ = 0;
  // One flush per file system; where it fails, each file is flushed on its own and a
  // file that cannot be flushed is not made final.
  std::vector<std::uint64_t> synced, failedDevs;
  for (const PendingCopy& p : batch) {
    if (std::find(synced.begin(), synced.end(), p.dev) != synced.end() ||
        std::find(failedDevs.begin(), failedDevs.end(), p.dev) != failedDevs.end())
      continue;
    std::string dir = ExtractFileDir(p.temp);
    if (dir.empty()) dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && io_->SyncFs(fd) == 0;
    if (fd >= 0) ::close(fd);
    (ok ? synced : failedDevs).push_back(p.dev);
  }
  auto changedSince = [](const PendingCopy& p) {
    struct stat st {};
    if (::stat(p.target.c_str(), &st) != 0) return false;
    return !p.existed || !SameFile(st, p.old) || !SameContentState(st, p.old);
  };
  int failed = 0;
  for (const PendingCopy& p : batch) {
    int e = 0;
    if (std::find(failedDevs.begin(), failedDevs.end(), p.dev) != failedDevs.end()) {
      const int fd = ::open(p.temp.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        e = errno;
      } else {
        if (io_->Fsync(fd) != 0) e = errno;
        ::close(fd);
      }
    }
    // A target written by someone else since it was compared is newer than this copy:
    // it stays (one that was removed meanwhile loses nothing by the copy).
    const bool changed = e == 0 && changedSince(p);
    if (!changed && e == 0 && io_->Rename(p.temp, p.target) != 0) e = errno;
    if (!changed && e == 0) continue;
    ::unlink(p.temp.c_str());
    ++failed;
    if (OnCommitFailed)
      OnCommitFailed(p.target, changed ? "Die Zieldatei wurde während des Kopierens geändert: " + p.target
                                       : SysErrorText(e));
  }
  return failed;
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
  using namespace std::chrono;
  const auto end = steady_clock::now() + milliseconds(Pause);
  for (;;) {
    const auto now = steady_clock::now();
    if (now >= end) break;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(100)));
    if (ReFresh) ProcessMessages();
  }
}

bool TFileScan::FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                             int AttrSetMask, int AttrAndMask) {
  if (ReFresh) PumpIfDue(std::chrono::milliseconds(100));
  if (Source == Target) return false;
  return CopyCore(Source, {Target}, AttrKeepMask, AttrSetMask, AttrAndMask, CopyKind::Copy,
                  "FastFileCopy");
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
  struct stat src {};
  if (::lstat(Source.c_str(), &src) != 0) {
    Fail(errno);
    return false;
  }
  if (S_ISDIR(src.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  struct stat tgt {};
  if (::lstat(Target.c_str(), &tgt) == 0 && SameFile(src, tgt)) {
    // Two names of one file: a rename would do nothing and the source would stay.
    Fail(0, "Quelle und Ziel sind dieselbe Datei: " + Target);
    return false;
  }
  std::string dir = ExtractFileDir(Target);
  if (dir.empty()) dir = ".";
  struct stat dirSt {};
  if (::stat(dir.c_str(), &dirSt) == 0 && dirSt.st_dev == src.st_dev) {
    const bool link = S_ISLNK(src.st_mode);
    const int srcAttrs = link ? -1 : GetDosAttributes(Source);
    if (io_->Rename(Source, Target) == 0) {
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
  if (::unlink(Source.c_str()) != 0) {
    Fail(errno);
    return false;
  }
  return true;
}

bool TFileScan::CopyCore(const std::string& source, const std::vector<std::string>& targets, int keep,
                         int set, int andMask, CopyKind kind, const char* traceTag) {
  CopyTrace(std::string(traceTag) + " OpenLongFileName " + source);
  // O_NONBLOCK: opening a FIFO that slipped in must not hang the run.
  FdGuard src{OpenLongFileName(source, O_RDONLY | O_NONBLOCK | O_NOCTTY)};
  if (src.fd < 0) {
    Fail(errno);
    return false;
  }
  struct stat before {};
  if (::fstat(src.fd, &before) != 0) {
    Fail(errno);
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    Fail(S_ISDIR(before.st_mode) ? EISDIR : EINVAL, "Die Quelle ist keine Datei: " + source);
    return false;
  }

  std::vector<Output> outs(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Output& o = outs[i];
    o.path = targets[i];
    o.null = IsNullTarget(o.path);
    if (o.null) continue;
    if (::stat(o.path.c_str(), &o.old) == 0) {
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
    if (const int e = o.tmp.Create(o.path)) {
      Fail(e);
      return false;
    }
  }

  const std::int64_t size = before.st_size;
  std::int64_t chunk = BufferSize > 0 ? BufferSize : 16777216;
  if (size > 0 && size < chunk) chunk = size;
  const bool single = outs.size() == 1 && !outs[0].null;
  bool kernel = single;  // copy inside the kernel while it can
  // A file system that shares no blocks says so for every file of a folder: asked once.
  const std::string targetFolder = single ? ExtractFileDir(outs[0].path) : std::string();
  bool clone = single && !(noCloneDev_ == static_cast<std::uint64_t>(before.st_dev) && noCloneFolder_ == targetFolder);
  std::unique_ptr<char[]> buf;  // only when the plain path is needed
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
      std::int64_t got = 0;  // copied inside the kernel
      if (kernel) {
        const int out = outs[0].tmp.fd();
        if (clone) {
          if (io_->CloneRange(src.fd, out, cnt, want) == 0) {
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
          const ssize_t n = io_->CopyRange(src.fd, out, cnt + got, static_cast<std::size_t>(want - got));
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
          const ssize_t n = io_->Pread(src.fd, buf.get() + viaRead,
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

  // The source must be what it was when the copy began, or the copy is torn.
  struct stat after {};
  bool changed = remaining != 0 || ::fstat(src.fd, &after) != 0 || !SameContentState(before, after);
  if (!changed && kind == CopyKind::Move) {
    struct stat now {};
    changed = ::stat(source.c_str(), &now) != 0 || !SameFile(now, before) || !SameContentState(now, before);
  }
  if (changed) {
    Fail(0, "Die Quelldatei wurde während des Kopierens geändert: " + source);
    return false;
  }

  // Time at two-second precision, as the packed form keeps it.
  std::uint32_t packed = 0;
  const bool hasTime = FileTimeToPacked(FileTimeFromUnix(before.st_mtim.tv_sec, before.st_mtim.tv_nsec), packed);
  timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
  if (hasTime) times[1].tv_sec = DateTimeToUnix(FileDateToDateTime(packed));
  // The source's attributes from what was read of the open file (no second stat).
  int srcAttrs = DosAttributesFromStat(source, ExtractFileName(source), FromStat(before));
  if (srcAttrs < 0) srcAttrs = faArchive;
  const int attrs = ((srcAttrs & keep) | set) & andMask;
  const mode_t umask = CurrentUmask();

  for (Output& o : outs) {
    if (o.null) continue;
    const int fd = o.tmp.fd();
    mode_t mode = (before.st_mode & 0777) & ~umask;
    if (o.existed) {
      // The replaced file keeps its owner and permissions where this process may give them.
      mode = o.old.st_mode & 0777;
      if ((o.old.st_uid != ::geteuid() || o.old.st_gid != ::getegid()) &&
          ::fchown(fd, o.old.st_uid, o.old.st_gid) != 0) {
      }
    }
    if (::fchmod(fd, mode) != 0 || (hasTime && ::futimens(fd, times) != 0)) {
      Fail(errno);
      return false;
    }
    // After the time: clearing the archive bit records the file's state as it now is.
    // A new file with the plain attributes (archive only, writable) carries nothing to set.
    if (attrs != faArchive || (mode & S_IWUSR) == 0) (void)SetDosAttributes(o.tmp.path(), attrs);
    const bool deferred = DeferCommit && kind == CopyKind::Copy;
    if (!deferred && (FlushCopies || kind == CopyKind::Move) && io_->Fsync(fd) != 0) {
      Fail(errno);
      return false;
    }
    if (deferred) {
      // The file system of the batch's flush; one look per folder.
      const std::string folder = ExtractFileDir(o.path);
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
    if (const int e = o.tmp.Close()) {
      Fail(e);
      return false;
    }
  }
  if (DeferCommit && kind == CopyKind::Copy) {
    for (Output& o : outs) {
      if (o.null) continue;
      PendingCopy p{o.tmp.Release(), o.path, o.dev};
      p.existed = o.existed;
      p.old = o.old;
      pending_.push_back(std::move(p));
      pendingBytes_ += size;
    }
    if (static_cast<int>(pending_.size()) >= CommitBatchFiles || pendingBytes_ >= CommitBatchBytes)
      CommitCopies();
    return true;
  }
  for (Output& o : outs) {
    if (o.null) continue;
    if (const int e = o.tmp.RenameTo(*io_, o.path)) {
      Fail(e);
      return false;
    }
  }
  if (kind == CopyKind::Move) {
    // The new name must be on disk before the source goes.
    if (const int e = SyncFolderOf(*io_, outs[0].path)) {
      Fail(e);
      return false;
    }
  }
  return true;
}

}  // namespace kv
