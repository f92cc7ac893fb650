#pragma once
// Copier copies and moves single files in chunks with progress events, makes folders
// and deletes files and folders, all below the pass's write roots (WriteRoots.h). Each
// call answers what it came to (CopyOutcome); nothing of a failure stays behind.
//
// A copy writes a temporary file beside the target and renames it over the target only
// when it is complete and flushed (FastCopy.h); deferred copies are renamed in batches
// (CommitCopies, CopyBatch.cpp). During a walk with copies made ahead (CopyAhead.h) the
// walk offers the files of its folders and the copier takes the copies that serve.
//
// Events are plain synchronous calls on the calling thread; every event with a
// `cancel` flag can end the copy by setting it.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/walk/AttributeRule.h"
#include "engine/walk/CopyAhead.h"
#include "engine/walk/CopyOutcome.h"
#include "engine/walk/FastCopy.h"
#include "engine/walk/FileClass.h"
#include "engine/walk/FindRecord.h"
#include "engine/walk/MirroredFolders.h"
#include "engine/walk/WalkPlan.h"
#include "engine/walk/WriteRoots.h"

namespace kv {

// Copy progress: source size, bytes so far, bytes of this chunk.
using tReadEvent = std::function<void(std::int64_t len, std::int64_t cnt, bool& cancel)>;
using tCopyEvent = std::function<void(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel)>;
using tEndeEvent = std::function<void(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel)>;

// What the caller notes with a copy whose rename is deferred (CommitCopies); handed
// back when that copy cannot be made final: what the copy was counted as (Skip:
// nothing noted).
struct CommitNote {
  FileClass kind = FileClass::Skip;
  std::int64_t size = 0, block = 0;
  // Set by the copier: this archive copy's failure kept the copy that waited for it from
  // replacing its target; that copy's failure, reported after it, is the file's.
  bool keptTarget = false;
};

// How copies become final: at once, or in batches of this size (WalkPlan.h).
struct CopyBatching {
  bool Defer = false;
  int Files = WalkLimits{}.CommitBatchFiles;
  std::int64_t Bytes = WalkLimits{}.CommitBatchBytes;
};

inline CopyBatching BatchingOf(const WalkPlan& plan) {
  return CopyBatching{plan.DeferCommit, plan.Limits.CommitBatchFiles, plan.Limits.CommitBatchBytes};
}

class Copier {
 public:
  Copier();
  ~Copier();
  Copier(const Copier&) = delete;
  Copier& operator=(const Copier&) = delete;

  // ---- settings -------------------------------------------------------------
  int BufferSize = 0;  // chunk size of copies in bytes; 0 means 16 MiB
  int Pause = 0;       // milliseconds to wait after each copied chunk
  // Asked during a pause: true ends it (a halt). A termination signal ends it anyway.
  std::function<bool()> StopQuery;
  bool ReFresh = false;  // let pending events run often during copies (about 10 a second)
  // Flush each copied file before it is renamed over its target (a move always does).
  bool FlushCopies = true;
  CopyBatching Batching;

  // ---- events ---------------------------------------------------------------
  tReadEvent OnReadFile;
  tCopyEvent OnCopyFile;
  tEndeEvent OnEndeFile;

  // ---- copy and move (FastCopy.cpp) ------------------------------------------
  // The target gets the source's modification time at two-second precision and the
  // attribute bits the rule gives it of the source's (AttributeRule.h).
  // Ok when the target is complete. On failure or cancel the old target is untouched.
  // A source that changes while it is copied fails the copy.
  [[nodiscard]] CopyOutcome FastFileCopy(const std::string& Source, const std::string& Target,
                                         const AttributeRule& attributes);
  // The same for a file a walk has just reported, whose record holds the stored bits:
  // its record spares the copy a second reading of them while the open source is still
  // as the walk saw it (same type, size and time; otherwise they are read again).
  [[nodiscard]] CopyOutcome FastFileCopy(const std::string& Source, const std::string& Target,
                                         const AttributeRule& attributes, const FindRecord& walked);
  // The same to two targets at once, reading the source once. Ok when both are complete.
  // Target1 takes its name first, also in a batch.
  [[nodiscard]] CopyOutcome FastFileCopy3(const std::string& Source, const std::string& Target1,
                                          const std::string& Target2, const AttributeRule& attributes);
  // Renames within a file system; across file systems copies, flushes and then
  // deletes the source. Ok when the file is at the target and gone from the source.
  // A source that is not complete at the target is never deleted.
  [[nodiscard]] CopyOutcome MoveFile(const std::string& Source, const std::string& Target,
                                     const AttributeRule& attributes);
  // The end of a move that was cut short between its copy and the removal of the
  // source: when the target holds the source's bytes (compared byte for byte, the
  // target flushed to the disk first), the source goes (Ok). Kept leaves both alone.
  [[nodiscard]] CopyOutcome RemoveSourceOfEqualTarget(const std::string& source, const std::string& target);

  // ---- deferred copies (CopyBatch.cpp) ----------------------------------------
  // Renames the deferred copies over their targets after flushing their file systems.
  // A copy that cannot be made final is removed and reported through OnCommitFailed
  // (its target, the failure with its stage and error code); answers how many failed. Also runs by itself when
  // a batch is full, and when the object goes.
  int CommitCopies();
  std::size_t PendingCopies() const { return pending_.size(); }
  std::function<void(const std::string& target, const CopyOutcome& failure, const CommitNote& note)> OnCommitFailed;
  // Notes the next deferred copy to `target` (until ClearCommitNotes).
  void NoteCommit(const std::string& target, const CommitNote& note) { commitNotes_.emplace_back(target, note); }
  // The next deferred copy to `target` replaces it only once the deferred copy to
  // `archiveCopy` (the old target's copy in the archive) is in place under its name; if
  // that one is not, the target stays and the copy fails. Both go into one batch.
  void KeepUntilArchived(const std::string& target, const std::string& archiveCopy) {
    archiveOrders_.push_back({target, archiveCopy});
  }
  void ClearCommitNotes() {
    commitNotes_.clear();
    archiveOrders_.clear();
  }

  // ---- the trees a pass may change (WriteRoots.h) -------------------------------
  // Every create, replace, rename and delete happens in a folder opened below one of
  // these roots without following a link; a target below none of them is refused.
  // Without roots (the copier on its own) folders are opened by their paths.
  void SetWriteRoots(const std::vector<std::string>& roots);
  // A root more (one whose placeholders expand differently for a file).
  void AddWriteRoot(const std::string& root);
  // Makes a folder and its missing parents below its root; made counts the new ones.
  // like: the folder of the source it mirrors. A folder made where its name and those
  // below it are like's (the same depth from the end; the tree's root whatever its
  // name) gets the look of that source folder (MirroredFolders.h: its permission bits
  // less the umask, with read, write and search for the owner, who fills it, and its
  // ACLs); every other one 0777 less the umask. What the target's file system did not
  // keep of it is in the outcome.
  [[nodiscard]] CopyOutcome MakeFolder(const std::string& folder, int* made = nullptr, const std::string& like = {});
  // Deletes a file (not a folder); a file that is not there is no failure.
  [[nodiscard]] CopyOutcome DeleteFile(const std::string& file);
  // Removes an empty folder; fails when it is not empty or not there (Refused for a
  // path without a name). A root itself goes too (WriteRoots::RemoveRoot).
  [[nodiscard]] CopyOutcome RemoveFolder(const std::string& folder);

  // Replaces the system calls of copies (tests); nullptr restores the real ones.
  void SetCopyIo(CopyIo* io) { io_ = io ? io : &SystemCopyIo(); }
  bool UsesSystemIo() const { return io_ == &SystemCopyIo(); }

  // ---- copies made ahead of a walk (CopyAhead.h) -------------------------------
  // A walk's copies ahead (nullptr: none), made in the target root `home`, while the
  // walk is running; targetMissingAhead tells whether a target's folder was missing when
  // the walk read it ahead. Ends with the walk (EndCopyAhead), which gives the copies of
  // the walk before back.
  struct AheadState;
  AheadState BeginCopyAhead(CopyAhead* copies, std::string home,
                            std::function<bool(const std::string& path)> targetMissingAhead);
  void EndCopyAhead(AheadState before);
  // The running walk's copies ahead while they go on (none after a copy that could not
  // be linked), else nullptr.
  CopyAhead* CopiesAhead() const { return copyAheadFailed_ ? nullptr : copyAhead_; }
  // The files of a folder the walk offers for copies ahead (all of them regular files
  // without target that pass its filters); the first ones find the target root.
  void OfferCopies(const FolderKey& key, std::vector<CopyAheadFile> files);

 private:
  enum class CopyKind { Copy, Move };
  // FastFileCopy of one target, with the walk's record of the source where it may stand in.
  CopyOutcome CopyOne(const std::string& source, const std::string& target, const AttributeRule& attributes,
                      const FindRecord* walked);
  CopyOutcome CopyCore(const std::string& source, const std::vector<std::string>& targets,
                       const AttributeRule& attributes, CopyKind kind, const char* traceTag,
                       const FindRecord* walked = nullptr);
  // The steps of CopyCore (CopyCore.cpp), each false when it failed and put why in the run.
  struct CopyRun;
  bool OpenCopySource(CopyRun& run);
  bool OpenCopyTargets(CopyRun& run);
  bool CopyBytes(CopyRun& run);  // true also when a handler cancelled (run.cancel)
  bool CopyChunks(CopyRun& run);
  bool CopyChunkInKernel(CopyRun& run, std::int64_t want, std::int64_t& got);
  bool SourceUnchanged(CopyRun& run);
  // The copies dressed, flushed and closed, then named or left to their batch.
  bool CompleteTargets(CopyRun& run);
  // The copy a worker made ahead of this one, if it serves: the source is still as the
  // worker found it, and the copy is one the copier would make the same way.
  std::optional<PreparedCopy> TakePreparedCopy(const std::string& source, const std::vector<std::string>& targets,
                                               const AttributeRule& attributes, CopyKind kind);
  // Whether a copy made ahead in the target root may take its name in the folder.
  bool HomeCopyFits(const std::string& folder, int dir);
  CopyOutcome CopyForMove(const std::string& source, const std::string& target, const AttributeRule& attributes);
  void PumpIfDue(std::chrono::milliseconds interval);
  void PauseWait();

  CopyIo* io_;
  WriteRoots roots_;
  SourceFolders sourceFolders_;  // the source folders that the folders made mirror
  std::chrono::steady_clock::time_point nextPump_{};
  static constexpr std::size_t kMaxBatchFolders = 64;
  static constexpr std::int64_t kEarlyWritebackBytes = 16 << 20;  // larger copies are written out as they go

  // The running walk's copies ahead (owned by the walk).
  CopyAhead* copyAhead_ = nullptr;
  bool copyAheadFailed_ = false;  // a copy made ahead could not be linked: none more
  std::string copyHome_;          // the target root, where the copies ahead are made
  bool copyHomeTried_ = false;
  FolderDressing homeDressing_;   // what the target root gives a new file
  std::string fitFolder_;         // the last folder HomeCopyFits looked at, and its answer
  bool fitAnswer_ = false;
  std::function<bool(const std::string& path)> targetMissingAhead_;

  // The archive copy a pending copy waits for: its folder, name and file.
  struct AwaitedCopy {
    FolderLease dir;
    std::string name, path;
    std::uint64_t dev = 0, ino = 0;
  };
  struct PendingCopy {
    std::string temp, target, name;    // temporary and target names in dir, the target's path
    std::optional<AwaitedCopy> after;  // replaces its target only once this one is in place
    UniqueFd unnamed;                  // instead of temp: a copy without a name yet (O_TMPFILE)
    FolderLease dir;
    std::uint64_t dev = 0;
    CommitNote note;
    // The target as the copy found it; a batch replaces it only while it is still so.
    bool existed = false;
    struct stat old {};
  };
  std::vector<PendingCopy> pending_;
  std::int64_t pendingBytes_ = 0;
  struct CommitFailure {
    std::string target;
    CopyOutcome failure;
    CommitNote note;
  };
  // At most the few paths of one file's copy action.
  std::vector<std::pair<std::string, CommitNote>> commitNotes_;
  struct ArchiveOrder {
    std::string target, archive;
    bool pending = false;  // the archive copy waits in the batch, as this file:
    std::uint64_t dev = 0, ino = 0;
  };
  std::vector<ArchiveOrder> archiveOrders_;  // of one file's copy action, too
  // The target copy of an order waits for its archive copy (a failure where it cannot
  // be held to it).
  CopyOutcome AwaitArchiveCopy(const std::string& target, std::optional<AwaitedCopy>& after);
  // Flushes and renames a batch; only system calls, so it may run on another thread
  // (which closes the batch's unnamed copies, but leaves its folders to this one).
  static std::vector<CommitFailure> CommitBatch(CopyIo& io, std::vector<PendingCopy>& batch);
  int ReportCommitFailures(const std::vector<CommitFailure>& failures);
  // A full batch is made final on a thread of its own while the next one is copied
  // (the batch before it first); the thread only flushes and renames, and the batch's
  // folders and failures are handled here when it has ended.
  void CommitFullBatch();
  int FinishCommitInFlight();
  std::vector<PendingCopy> inFlight_;
  std::vector<CommitFailure> inFlightFailures_;
  std::size_t inFlightHeld_ = 0;  // folders the batch in flight holds
  // Copies made ahead wait for their batch without a name, each with its descriptor: a
  // bounded number of them (MayWaitUnnamed), in the pending batch and the one in flight.
  std::size_t pendingUnnamed_ = 0, inFlightUnnamed_ = 0;
  bool MayWaitUnnamed() const;
  std::thread inFlightThread_;  // joined by CommitCopies, which the destructor calls
  // The last folder whose file system shares no blocks with the source's.
  std::uint64_t noCloneDev_ = ~std::uint64_t{0};
  std::string noCloneFolder_;
  // The last target folder of a deferred copy and its file system.
  std::string devFolder_;
  std::uint64_t devOfFolder_ = 0;
};

// What BeginCopyAhead replaced: a walk started from an event of a walk has copies of its own.
struct Copier::AheadState {
  CopyAhead* copies = nullptr;
  std::function<bool(const std::string& path)> targetMissingAhead;
};

// The copier as a walk sees it: the copies the walk offers it ahead of itself, none of
// its writes (the engine reaches those through Engine::Write alone).
class CopierAhead {
 public:
  explicit CopierAhead(Copier& copier) : copier_(&copier) {}
  bool UsesSystemIo() const { return copier_->UsesSystemIo(); }
  Copier::AheadState Begin(CopyAhead* copies, std::string home,
                           std::function<bool(const std::string& path)> targetMissingAhead) {
    return copier_->BeginCopyAhead(copies, std::move(home), std::move(targetMissingAhead));
  }
  void End(Copier::AheadState before) { copier_->EndCopyAhead(std::move(before)); }
  CopyAhead* CopiesAhead() const { return copier_->CopiesAhead(); }
  void Offer(const FolderKey& key, std::vector<CopyAheadFile> files) { copier_->OfferCopies(key, std::move(files)); }

 private:
  Copier* copier_;
};

}  // namespace kv
