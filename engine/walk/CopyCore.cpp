// One copy of a file to one or two targets, or the copy of a move across file systems:
// the source opened, the targets' temporary files made, the bytes copied, the source
// found unchanged, the copies dressed and then named or left for their batch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/walk/FastCopy.h"
#include "engine/walk/Copier.h"
#include "engine/walk/TempCopy.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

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
  AccessAcl oldAcl;  // the replaced file's, which the copy keeps
  FolderLease dir;  // before tmp: the folder outlives the temporary file in it
  TempFile tmp;
  UniqueFd unnamed;  // instead of tmp: a copy made ahead, named when its batch is final
  bool fromHome = false;   // a copy made ahead in the target root is taken here
  bool linkLater = false;  // and waits unnamed for its batch where nothing is replaced
};

}  // namespace

// The state of one CopyCore, from the open source to the named copies.
struct Copier::CopyRun {
  CopyRun(const std::string& source_, const std::vector<std::string>& targets_, const AttributeRule& attributes_,
          CopyKind kind_, const FindRecord* walked_)
      : source(source_), targets(targets_), attributes(attributes_), kind(kind_), walked(walked_),
        outs(targets_.size()) {}
  const std::string& source;
  const std::vector<std::string>& targets;
  const AttributeRule attributes;
  const CopyKind kind;
  const FindRecord* const walked;

  std::optional<PreparedCopy> prepared;  // the copy a worker made ahead, while it serves
  UniqueFd src;
  struct stat before {};
  bool dressedAhead = false;  // the copy made ahead has the look this copy would give it
  std::vector<Output> outs;
  bool copiedAhead = false;

  // The bytes: how they are copied, and how far.
  std::int64_t size = 0, chunk = 0, cnt = 0, remaining = 0;
  bool single = false, kernel = false, clone = false, startWriteback = false;
  std::string targetFolder;
  std::unique_ptr<char[]> buf;  // only when the plain path is needed
  bool cancel = false;
  std::optional<CopyOutcome> failure;  // why a step failed
  std::vector<NotKeptNote> notKept;  // what the targets' file systems did not keep

  // Notes why the step failed; false, for the step to answer.
  bool Fail(CopyStage stage, int code, std::string text = {}) {
    failure = CopyOutcome::Failure(stage, code, std::move(text));
    return false;
  }
};

CopyOutcome Copier::CopyCore(const std::string& source, const std::vector<std::string>& targets,
                             const AttributeRule& attributes, CopyKind kind, const char* traceTag,
                             const FindRecord* walked) {
  CopyTrace(std::string(traceTag) + " OpenLongFileName " + source);
  CopyRun run(source, targets, attributes, kind, walked);
  run.prepared = TakePreparedCopy(source, targets, attributes, kind);
  if (OpenCopySource(run) && OpenCopyTargets(run) && CopyBytes(run) && SourceUnchanged(run) && CompleteTargets(run)) {
    CopyOutcome done = CopyOutcome::Done();
    done.notKept = std::move(run.notKept);
    return done;
  }
  // A step that failed said why; else a handler cancelled.
  return run.failure && run.failure->failed() ? std::move(*run.failure) : CopyOutcome::Of(CopyResult::Cancelled);
}

// ---- the source ----------------------------------------------------------------------
bool Copier::OpenCopySource(CopyRun& run) {
  // O_NONBLOCK: opening a FIFO that slipped in must not hang the run.
  run.src = run.prepared ? std::move(run.prepared->source)
                         : UniqueFd(OpenLongFileName(run.source, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!run.src) return run.Fail(CopyStage::Source, errno);
  if (run.prepared) {
    run.before = run.prepared->before;
  } else if (::fstat(run.src.Get(), &run.before) != 0) {
    return run.Fail(CopyStage::Source, errno);
  }
  if (!S_ISREG(run.before.st_mode)) {
    return run.Fail(CopyStage::Source, S_ISDIR(run.before.st_mode) ? EISDIR : EINVAL,
                    "Die Quelle ist keine Datei: " + run.source);
  }
  return true;
}

// ---- the targets ---------------------------------------------------------------------
bool Copier::OpenCopyTargets(CopyRun& run) {
  std::optional<PreparedCopy>& prepared = run.prepared;
  // A copy made ahead has the look of a file that replaces none, made of the same record
  // or, without one, of the open source as it is now.
  run.dressedAhead = prepared && (run.walked ? copyAhead_->Look().fromRecord && SameWalkRecord(*run.walked, prepared->record)
                                             : !copyAhead_->Look().fromRecord);
  std::vector<Output>& outs = run.outs;
  for (std::size_t i = 0; i < run.targets.size(); ++i) {
    Output& o = outs[i];
    o.path = run.targets[i];
    o.null = IsNullTarget(o.path);
    if (o.null) continue;
    Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(o.path), MissingFolders::Fail);
    if (!dir) return run.Fail(CopyStage::Folder, 0, dir.status().text);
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
    o.linkLater = o.fromHome && run.dressedAhead && homeDressing_.LinksLater() && MayWaitUnnamed();
    if (o.linkLater && targetMissingAhead_ && targetMissingAhead_(o.path)) continue;
    if (::fstatat(o.dir.Fd(), o.name.c_str(), &o.old, 0) == 0) {
      if (SameFile(o.old, run.before)) {
        return run.Fail(CopyStage::Target, 0, "Quelle und Ziel sind dieselbe Datei: " + o.path);
      }
      if (S_ISDIR(o.old.st_mode)) {  // a file is never renamed over a folder
        return run.Fail(CopyStage::Target, EISDIR);
      }
      o.existed = true;
      if (S_ISREG(o.old.st_mode)) o.oldAcl = AclOfEntry(o.dir.Fd(), o.name);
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
      return run.Fail(CopyStage::Target, e);
    }
  }
  run.copiedAhead = prepared.has_value();
  return true;
}

// ---- the bytes -----------------------------------------------------------------------
bool Copier::CopyBytes(CopyRun& run) {
  run.size = run.before.st_size;
  run.chunk = BufferSize > 0 ? BufferSize : 16777216;
  if (run.size > 0 && run.size < run.chunk) run.chunk = run.size;
  run.single = run.outs.size() == 1 && !run.outs[0].null;
  run.kernel = run.single;  // copy inside the kernel while it can
  // A file system that shares no blocks says so for every file of a folder: asked once.
  run.targetFolder = run.single ? ExtractFileDir(run.outs[0].path) : std::string();
  run.clone = run.single && !(noCloneDev_ == static_cast<std::uint64_t>(run.before.st_dev) &&
                              noCloneFolder_ == run.targetFolder);
  run.startWriteback = run.single && !run.copiedAhead && Batching.Defer && run.kind == CopyKind::Copy &&
                       UsesSystemIo() && run.size >= kEarlyWritebackBytes;
  run.remaining = run.size;
  bool failed = false;
  if (run.kind == CopyKind::Copy) {
    try {
      failed = !CopyChunks(run);
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run (Engine::StartRunPhase)
    } catch (const std::exception& e) {
      (void)run.Fail(CopyStage::Bytes, 0, e.what());
      failed = true;
    } catch (...) {
      (void)run.Fail(CopyStage::Bytes, 0, "Unbekannter Fehler");
      failed = true;
    }
  } else {
    failed = !CopyChunks(run);  // a move lets a handler's exception reach its caller; the temp file goes with it
  }
  return !run.cancel && !failed;
}

bool Copier::CopyChunks(CopyRun& run) {
  const std::int64_t size = run.size;
  while (run.remaining > 0) {
    if (OnReadFile) {
      OnReadFile(size, run.cnt, run.cancel);
      if (run.cancel) return true;
    }
    const std::int64_t want = std::min(run.chunk, run.remaining);
    std::int64_t got = run.copiedAhead ? want : 0;  // copied inside the kernel, or ahead
    if (run.kernel && !run.copiedAhead && !CopyChunkInKernel(run, want, got)) return false;
    std::int64_t viaRead = 0;
    if (got < want) {
      if (!run.buf) run.buf.reset(new char[static_cast<std::size_t>(run.chunk)]);
      while (got + viaRead < want) {
        const ssize_t n = io_->Pread(run.src.Get(), run.buf.get() + viaRead,
                                     static_cast<std::size_t>(want - got - viaRead), run.cnt + got + viaRead);
        if (n > 0) {
          viaRead += n;
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return run.Fail(CopyStage::Bytes, errno);
        break;  // end of file
      }
    }
    const std::int64_t bytes = got + viaRead;
    if (bytes == 0) return true;  // nothing could be read
    if (OnCopyFile) {
      OnCopyFile(size, run.cnt + bytes / 2, bytes, run.cancel);
      if (run.cancel) return true;
    }
    if (viaRead > 0) {
      for (Output& o : run.outs) {
        if (o.null) continue;
        if (const int e = WriteAll(*io_, o.tmp.fd(), run.buf.get(), viaRead, run.cnt + got)) {
          return run.Fail(CopyStage::Bytes, e);
        }
      }
    }
    // A large file's pages go to the disk while the walk goes on, so that the batch's
    // flush finds little left to write (the kernel itself would wait for half a minute
    // or for much more unwritten data). Only a hint: its result does not matter.
    if (run.startWriteback) (void)::sync_file_range(run.outs[0].tmp.fd(), run.cnt, bytes, SYNC_FILE_RANGE_WRITE);
    run.remaining -= bytes;
    run.cnt += bytes;
    if (OnEndeFile) {
      OnEndeFile(size, run.cnt, bytes, run.cancel);
      if (run.cancel) return true;
    }
    if (Pause > 0) PauseWait();
    if (run.kind == CopyKind::Copy) {
      PumpIfDue(std::chrono::milliseconds(ReFresh ? 100 : 1000));
    } else if (ReFresh) {
      PumpIfDue(std::chrono::milliseconds(100));
    }
  }
  return true;
}

bool Copier::CopyChunkInKernel(CopyRun& run, std::int64_t want, std::int64_t& got) {
  const int out = run.outs[0].tmp.fd();
  if (run.clone) {
    if (io_->CloneRange(run.src.Get(), out, run.cnt, want) == 0) {
      got = want;
    } else {
      run.clone = false;
      if (errno == EOPNOTSUPP || errno == EXDEV || errno == EINVAL || errno == ENOTTY) {
        noCloneDev_ = static_cast<std::uint64_t>(run.before.st_dev);
        noCloneFolder_ = run.targetFolder;
      }
    }
  }
  while (got < want) {
    const ssize_t n = io_->CopyRange(run.src.Get(), out, run.cnt + got, static_cast<std::size_t>(want - got));
    if (n > 0) {
      got += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !KernelCopyUnsupported(errno)) return run.Fail(CopyStage::Bytes, errno);
    // Unsupported, or no bytes (the end, or a file system that reports none): the plain
    // path takes over and decides.
    run.kernel = false;
    break;
  }
  return true;
}

// ---- the source unchanged --------------------------------------------------------------
bool Copier::SourceUnchanged(CopyRun& run) {
  // The source must be what it was when the copy began, or the copy is torn. A copy made
  // ahead was checked so by its worker, and its source found unchanged since.
  struct stat after {};
  bool changed = run.remaining != 0 || (!run.copiedAhead && (::fstat(run.src.Get(), &after) != 0 ||
                                                            !SameContentState(run.before, after)));
  if (!changed && run.kind == CopyKind::Move) {
    struct stat now {};
    changed = ::stat(run.source.c_str(), &now) != 0 || !SameFile(now, run.before) ||
              !SameContentState(now, run.before);
  }
  if (changed) {
    return run.Fail(CopyStage::Verify, 0, "Die Quelldatei wurde während des Kopierens geändert: " + run.source);
  }
  return true;
}

// ---- dressed, then named or left for the batch -------------------------------------------
CopyOutcome Copier::AwaitArchiveCopy(const std::string& target, std::optional<AwaitedCopy>& after) {
  for (const ArchiveOrder& order : archiveOrders_) {
    if (order.target != target || !order.pending) continue;
    Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(order.archive), MissingFolders::Fail);
    if (!dir) return CopyOutcome::Failure(CopyStage::Folder, 0, dir.status().text);
    after.emplace();
    after->dir = std::move(*dir);
    after->name = ExtractFileName(order.archive);
    after->path = order.archive;
    after->dev = order.dev;
    after->ino = order.ino;
  }
  return CopyOutcome::Done();
}

namespace {

// Each copy takes its target's name, in order; the first that cannot stops the rest.
// 0 or that one's error.
int NameCopies(std::vector<Output>& outs) {
  for (Output& o : outs) {
    if (o.null) continue;
    if (const int e = o.tmp.RenameTo(o.name)) return e;
  }
  return 0;
}

}  // namespace

bool Copier::CompleteTargets(CopyRun& run) {
  std::vector<Output>& outs = run.outs;
  const bool deferred = Batching.Defer && run.kind == CopyKind::Copy;
  const bool dressed = run.copiedAhead && !outs[0].existed && run.dressedAhead;
  const CopyLook look = dressed ? CopyLook{}
                                : LookOfSource(run.src.Get(), run.before, run.source, run.walked, run.attributes);
  bool newFolder = false;
  bool awaited = false;  // a copy later in this action waits for one of these
  std::vector<std::optional<AwaitedCopy>> after;  // only where the action has archive copies
  if (deferred && !archiveOrders_.empty()) after.resize(outs.size());
  for (std::size_t i = 0; i < outs.size(); ++i) {
    Output& o = outs[i];
    if (o.null) continue;
    const int fd = o.unnamed ? o.unnamed.Get() : o.tmp.fd();
    if (!dressed) {
      const ReplacedLook replaced{o.old, o.oldAcl};
      const Dressed d = DressTemp(*io_, fd, o.tmp.path(), look, o.existed ? &replaced : nullptr);
      if (d.error != 0) return run.Fail(CopyStage::Finish, d.error);
      if (d.notKept != NotKept::None)
        run.notKept.push_back({roots_.TreeOf(ExtractFileDir(o.path)), d.notKept, d.notKeptError});
    }
    if (!deferred && (FlushCopies || run.kind == CopyKind::Move) && io_->Fsync(fd) != 0) {
      return run.Fail(CopyStage::Finish, errno);
    }
    if (deferred) {
      // The file system of the batch's flush; one look per folder.
      const std::string folder = ExtractFileDir(o.path);
      newFolder = newFolder || folder != devFolder_;
      if (folder != devFolder_) {
        struct stat tst {};
        if (::fstat(fd, &tst) != 0) return run.Fail(CopyStage::Finish, errno);
        devFolder_ = folder;
        devOfFolder_ = static_cast<std::uint64_t>(tst.st_dev);
      }
      o.dev = devOfFolder_;
      // The old target goes only after its archive copy is in place: the copy that
      // replaces it knows the archive copy's file, and both go into one batch.
      for (ArchiveOrder& order : archiveOrders_) {
        if (order.archive != o.path) continue;
        struct stat ast {};
        if (::fstat(fd, &ast) != 0) return run.Fail(CopyStage::Finish, errno);
        order.pending = true;
        order.dev = static_cast<std::uint64_t>(ast.st_dev);
        order.ino = static_cast<std::uint64_t>(ast.st_ino);
        awaited = true;
      }
      if (!after.empty()) {
        CopyOutcome awaits = AwaitArchiveCopy(o.path, after[i]);
        if (!awaits.ok()) {
          run.failure = std::move(awaits);
          return false;
        }
      }
    }
    if (const int e = o.unnamed ? 0 : o.tmp.Close()) return run.Fail(CopyStage::Finish, e);
  }
  if (deferred) {
    for (std::size_t i = 0; i < outs.size(); ++i) {
      Output& o = outs[i];
      if (o.null) continue;
      PendingCopy p;
      if (!after.empty()) p.after = std::move(after[i]);
      p.temp = o.tmp.Release();
      pendingUnnamed_ += o.unnamed ? 1 : 0;
      p.unnamed = std::move(o.unnamed);
      p.target = o.path;
      p.name = o.name;
      p.dir = std::move(o.dir);
      p.dev = o.dev;
      for (const auto& [target, note] : commitNotes_)
        if (target == o.path) p.note = note;
      p.existed = o.existed;
      p.old = o.old;
      pending_.push_back(std::move(p));
      pendingBytes_ += run.size;
    }
    // Each folder of a batch stays open until the batch is final: a bounded number.
    // Folders are held anew only by a copy into another folder than the last one's.
    if (!awaited && (static_cast<int>(pending_.size()) >= Batching.Files ||
                     pendingBytes_ >= Batching.Bytes ||
                     (newFolder && roots_.HeldFolders() >= kMaxBatchFolders + inFlightHeld_)))
      CommitFullBatch();
    return true;
  }
  if (const int e = NameCopies(outs)) return run.Fail(CopyStage::Name, e);
  // A move's new name must be on disk before the source goes.
  if (run.kind == CopyKind::Move && io_->Fsync(outs[0].dir.Fd()) != 0) return run.Fail(CopyStage::Name, errno);
  return true;
}

}  // namespace kv
