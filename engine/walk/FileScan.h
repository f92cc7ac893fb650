#pragma once
// TFileScan walks a folder tree and reports every folder and file through events;
// before a file is reported it passes a filter of four stages (size window, date
// window, attribute mask, include and exclude masks). The same object copies and
// moves single files in chunks with progress events (FastCopy.cpp).
//
// Events are plain synchronous calls on the calling thread. Every event that carries
// a `cancel` flag can end the walk or the copy by setting it.
//
// The walk streams: one folder is read at a time (only the names of its subfolders
// are kept until they are walked), with one stat call per entry. Links to folders
// are not followed; sockets, FIFOs and devices are skipped with a notice, and so are
// the temporary files of interrupted copies where asked (SkipTempFiles).
//
// With read-ahead in its plan (WalkPlan.h), worker threads read the next folders before
// the walk enters them (ReadAhead.h); the events, their order and their notices stay those of the plain
// walk, and they still run on the calling thread only.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/walk/CopyAhead.h"
#include "engine/walk/CopyOutcome.h"
#include "engine/walk/FastCopy.h"
#include "engine/walk/FindRecord.h"
#include "engine/walk/ReadAhead.h"
#include "engine/walk/WalkEntry.h"
#include "engine/walk/WalkPlan.h"
#include "engine/walk/WriteRoots.h"
#include "platform/DateTime.h"

namespace kv {

// A folder is finished or returned to (path without trailing "/").
using tDirEvent = std::function<void(const std::string& Name)>;
// A folder is entered (path with trailing "/"); skipDir hides its files.
using tSkipEvent = std::function<void(const std::string& Name, bool& cancel, bool& skipDir)>;
// Asked before a subfolder is entered (path without trailing "/"); cancel skips it.
using tFileEvent = std::function<void(const std::string& Name, bool& cancel)>;
// A file: its folder (with trailing "/") and what the walk read of it.
using tScanEvent = std::function<void(const std::string& Path, const FindRecord& Data, bool& cancel)>;
// Copy progress: source size, bytes so far, bytes of this chunk.
using tReadEvent = std::function<void(std::int64_t len, std::int64_t cnt, bool& cancel)>;
using tCopyEvent = std::function<void(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel)>;
using tEndeEvent = std::function<void(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel)>;
// A line about something the walk passed over (special files, links to folders,
// unreadable folders). Unassigned, the line goes to the debug trace.
using tNoticeEvent = std::function<void(const std::string& line)>;
// An entry of a shown folder that is reported to neither file event (its line goes to
// OnNotice as well): its path, why, and the system error code (0 when there is none).
using tPassedOverEvent = std::function<void(const std::string& path, PassedOver why, int err)>;

// What the caller notes with a copy whose rename is deferred (CommitCopies); handed
// back when that copy cannot be made final. `kind` 0: nothing noted.
struct CommitNote {
  int kind = 0;
  std::int64_t size = 0, block = 0;
  // Set by the copier: this archive copy's failure kept the copy that waited for it from
  // replacing its target; that copy's failure, reported after it, is the file's.
  bool keptTarget = false;
};

class TFileScan {
 public:
  TFileScan();
  ~TFileScan();
  TFileScan(const TFileScan&) = delete;
  TFileScan& operator=(const TFileScan&) = delete;

  // ---- settings -------------------------------------------------------------
  int BufferSize = 0;       // chunk size of copies in bytes; 0 means 16 MiB
  int Pause = 0;            // milliseconds to wait after each copied chunk
  // Asked during a pause: true ends it (a halt). A termination signal ends it anyway.
  std::function<bool()> StopQuery;
  bool RecurseDirs = true;  // walk subfolders
  bool ReFresh = false;     // let pending events run often during copies (about 10 a second)
  // Pass over the temporary files of interrupted copies (IsTempFileName): only in the
  // trees the program writes to; in a source every file is the user's.
  bool SkipTempFiles = false;
  // With SkipTempFiles: such a file last changed at or before this time (Unix seconds)
  // is removed by the walk instead of passed over, as the clean-up before a pass does
  // (RemoveStaleTempFiles). For a walk that takes over that clean-up for its tree.
  std::optional<std::int64_t> RemoveTempsChangedBy;
  int TempsRemoved() const { return tempsRemoved_; }
  // Walks that went through to their end (a cancelled one does not count).
  std::uint64_t CompletedScans() const { return completedScans_; }
  bool SizeFilter = false;  // size window on
  std::int32_t MinSize = 0; // size window in bytes, both ends inclusive
  std::int32_t MaxSize = 0;
  // Flush each copied file before it is renamed over its target (a move always does).
  bool FlushCopies = true;
  // How the walk reads ahead and copies ahead, and whether its copies become final in
  // batches (WalkPlan.h).
  WalkPlan Plan;
  // The target folder's records read ahead for the folder the walk is in, while it
  // reports that folder's files; nullptr when there are none.
  TargetListing* TargetRecords() { return target_; }
  // The name of the file being reported when the read-ahead found it among the names of
  // the counterpart folder (TargetRecords with TargetReads::Names), else empty.
  std::string_view ReportedListedName() const {
    return reporting_ && reporting_->counterpartListed ? std::string_view(reporting_->name) : std::string_view();
  }
  // The record of a target path from TargetRecords, as a look at the path would read it
  // (entry: the path exists; the result: it exists and, if a link, its target too).
  // Each path is answered once: after that the pass may have changed it, and false
  // comes back from `known`, as for a path outside the folder read ahead.
  bool LookUpTarget(const std::string& path, FindRecord& out, bool& entry, bool& known);
  // Whether the path is in the target folder of the folder the walk is in, and that
  // folder was missing when it was read ahead.
  bool TargetFolderMissingAhead(const std::string& path) const;
  std::size_t TargetRecordsUsed() const { return targetUsed_; }
  // Whether the running walk has the copy of the source made ahead, and how many copies
  // made ahead the walks took; for tests.
  bool CopyIsMadeAhead(const std::string& source) const { return copyAhead_ && copyAhead_->IsReady(source); }
  std::size_t CopiesTakenAhead() const { return copiesTakenAhead_; }
  // Whether the running walk has the folder (without trailing "/") read ahead; for tests.
  bool FolderIsReadAhead(const std::string& folder) const { return ahead_ && ahead_->IsRead(folder); }

  // Attributes a reported file may carry (the six low DOS bits; default 63 = all).
  int Attributes() const { return (~excluded_) & 63; }
  void SetAttributes(int value) { excluded_ = (~value) & 63; }

  // The failure of the walk's last folder-entered event (OnChDir threw); a walk clears
  // it at every folder. The copies report their own (CopyOutcome).
  const std::string& WalkError() const { return walkError_; }

  // ---- events ---------------------------------------------------------------
  tFileEvent OnChkDir;
  tSkipEvent OnChDir;
  tDirEvent OnChDirBack;
  tScanEvent OnDoitFile;
  tScanEvent OnSkipFile;
  tReadEvent OnReadFile;
  tCopyEvent OnCopyFile;
  tEndeEvent OnEndeFile;
  tNoticeEvent OnNotice;
  tPassedOverEvent OnPassedOver;

  // ---- filter ---------------------------------------------------------------
  // Masks separated by ";" or ","; an empty include text means "*". An exclude text
  // of blanks only empties the exclude list.
  void SetIncludeMasks(std::string_view text);
  void SetExcludeMasks(std::string_view text);
  const std::vector<std::string>& IncludeMasks() const { return include_; }
  const std::vector<std::string>& ExcludeMasks() const { return exclude_; }
  // Local date-times as the bounds of the date window (both inclusive).
  void SetMinDate(TDateTime date);
  void SetMaxDate(TDateTime date);
  FileTime MinDateBound() const { return minDate_; }
  FileTime MaxDateBound() const { return maxDate_; }

  bool IsIncluded(std::string_view name) const;
  bool IsExcluded(std::string_view name) const;
  bool MatchesMasks(std::string_view name) const { return IsIncluded(name) && !IsExcluded(name); }
  // The four stages in order: size window (only with SizeFilter), date window,
  // attribute mask, masks.
  bool PassesFilter(const FindRecord& data) const;

  // ---- walk -----------------------------------------------------------------
  // Walks the tree below the folder. False when the folder does not exist or the
  // walk was cancelled.
  bool Scan(const std::string& folder);

  // A file time of a find record as local date-time at two-second precision; -1 when
  // it has no packed DOS form.
  static TDateTime FindDataDate(FileTime ft) { return kv::FindDataDate(ft); }

  // ---- copy and move (FastCopy.cpp) ------------------------------------------
  // The target gets the source's modification time at two-second precision and the
  // attributes ((source AND AttrKeepMask) OR AttrSetMask) AND AttrAndMask.
  // Ok when the target is complete. A copy writes a temporary file beside the
  // target and renames it over the target only when it is complete and flushed; on
  // failure or cancel the old target is untouched. A source that changes while it is
  // copied fails the copy.
  [[nodiscard]] CopyOutcome FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                                         int AttrSetMask, int AttrAndMask);
  // The same for a file the walk has just reported: its record spares the copy a second
  // reading of the source's stored attributes while the open source is still as the walk
  // saw it (same type, size and time; otherwise they are read again).
  [[nodiscard]] CopyOutcome FastFileCopy(const std::string& Source, const std::string& Target, int AttrKeepMask,
                                         int AttrSetMask, int AttrAndMask, const FindRecord& walked);
  // The same to two targets at once, reading the source once. Ok when both are complete.
  [[nodiscard]] CopyOutcome FastFileCopy3(const std::string& Source, const std::string& Target1,
                                          const std::string& Target2, int AttrKeepMask, int AttrSetMask,
                                          int AttrAndMask);
  // Renames within a file system; across file systems copies, flushes and then
  // deletes the source. Ok when the file is at the target and gone from the source.
  // A source that is not complete at the target is never deleted.
  [[nodiscard]] CopyOutcome MoveFile(const std::string& Source, const std::string& Target, int AttrKeepMask,
                                     int AttrSetMask, int AttrAndMask);
  // The end of a move that was cut short between its copy and the removal of the
  // source: when the target holds the source's bytes (compared byte for byte, the
  // target flushed to the disk first), the source goes (Ok). Kept leaves both alone.
  [[nodiscard]] CopyOutcome RemoveSourceOfEqualTarget(const std::string& source, const std::string& target);

  // Renames the deferred copies over their targets after flushing their file systems.
  // A copy that cannot be made final is removed and reported through OnCommitFailed
  // (its target, the failure text); answers how many failed. Also runs by itself when
  // a batch is full, and when the object goes.
  int CommitCopies();
  std::size_t PendingCopies() const { return pending_.size(); }
  std::function<void(const std::string& target, const std::string& error, const CommitNote& note)> OnCommitFailed;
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
  // Every create, replace, rename and delete of the copier happens in a folder opened
  // below one of these roots without following a link; a target below none of them is
  // refused. Without roots (the copier on its own) folders are opened by their paths.
  void SetWriteRoots(const std::vector<std::string>& roots);
  // A root more (one whose placeholders expand differently for a file).
  void AddWriteRoot(const std::string& root);
  // Makes a folder and its missing parents below its root; made counts the new ones.
  [[nodiscard]] CopyOutcome MakeFolder(const std::string& folder, int* made = nullptr);
  // Deletes a file (not a folder); a file that is not there is no failure.
  [[nodiscard]] CopyOutcome DeleteFile(const std::string& file);
  // Removes an empty folder; fails when it is not empty or not there (Refused for a
  // path without a name).
  [[nodiscard]] CopyOutcome RemoveFolder(const std::string& folder);

  // Replaces the system calls of copies (tests); nullptr restores the real ones.
  void SetCopyIo(CopyIo* io) { io_ = io ? io : &SystemCopyIo(); }

 private:
  enum class CopyKind { Copy, Move };
  bool ScanFolder(std::string folder, bool start, const FolderKey& key);
  // The steps of ScanFolder: one entry judged; the folder listed here and now.
  struct FolderWalk;
  void JudgeEntry(FolderWalk& w, const WalkEntry& e, std::uint32_t index, std::string& path);
  void ReadFolderLive(FolderWalk& w, const std::string& self, bool start);
  // Offers the folder's files without target to copyAhead_ (folder with trailing "/").
  void OfferCopies(const std::string& folder, const FolderKey& key, const FolderListing& listing, bool skipDir,
                   const WalkRules& rules);
  // Offers the files of the folders read ahead after the last one offered, while the
  // workers have few.
  void OfferCopiesAhead(const WalkRules& rules);
  // Whether a copy made ahead in the target root may take its name in the folder.
  bool HomeCopyFits(const std::string& folder, int dir);
  void Notice(const std::string& line) const;
  void ReportBack(const std::string& sub, const std::string& self);

  // FastFileCopy of one target, with the walk's record of the source where it may stand in.
  CopyOutcome CopyOne(const std::string& source, const std::string& target, int keep, int set, int andMask,
                      const FindRecord* walked);
  CopyOutcome CopyCore(const std::string& source, const std::vector<std::string>& targets, int keep,
                       int set, int andMask, CopyKind kind, const char* traceTag,
                       const FindRecord* walked = nullptr);
  // The steps of CopyCore (CopyCore.cpp), each false when it failed and put why in the run.
  struct CopyRun;
  bool OpenCopySource(CopyRun& run);
  bool OpenCopyTargets(CopyRun& run);
  bool CopyBytes(CopyRun& run);  // true also when a handler cancelled (run.cancel)
  bool CopyChunks(CopyRun& run);
  bool CopyChunkInKernel(CopyRun& run, std::int64_t want, std::int64_t& got);
  bool SourceUnchanged(CopyRun& run);
  bool FinishCopies(CopyRun& run);
  // The copy a worker made ahead of this one, if it serves: the source is still as the
  // worker found it, and the copy is one the copier would make the same way.
  std::optional<PreparedCopy> TakePreparedCopy(const std::string& source, const std::vector<std::string>& targets,
                                               int keep, int set, int andMask, CopyKind kind);
  CopyOutcome CopyForMove(const std::string& source, const std::string& target, int keep, int set,
                          int andMask);
  void PumpIfDue(std::chrono::milliseconds interval);
  void PauseWait();

  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
  int excluded_ = 0;
  FileTime minDate_ = 0;
  FileTime maxDate_ = 0;
  std::string walkError_;
  // The most recent names given to OnChDirBack; kept from one walk to the next.
  std::string lastBackSub_;
  std::string lastBackSelf_;
  CopyIo* io_;
  FolderReadAhead* ahead_ = nullptr;  // the walk's read-ahead, owned by Scan
  CopyAhead* copyAhead_ = nullptr;    // the walk's copies ahead, owned by Scan
  bool copyAheadFailed_ = false;      // a copy made ahead could not be linked: none more
  std::string copyHome_;              // the target root, where the copies ahead are made
  bool copyHomeTried_ = false;
  FolderDressing homeDressing_;       // what the target root gives a new file
  std::string fitFolder_;             // the last folder HomeCopyFits looked at, and its answer
  bool fitAnswer_ = false;
  TargetListing* target_ = nullptr;
  const WalkEntry* reporting_ = nullptr;  // the entry of the file being reported
  std::size_t targetUsed_ = 0;  // looks answered from read-ahead records (tests)
  std::size_t copiesTakenAhead_ = 0;  // copies made ahead that the walks took (tests)
  int tempsRemoved_ = 0;
  std::uint64_t completedScans_ = 0;
  std::chrono::steady_clock::time_point nextPump_{};
  static constexpr std::size_t kMaxBatchFolders = 64;
  static constexpr std::int64_t kEarlyWritebackBytes = 16 << 20;  // larger copies are written out as they go
  WriteRoots roots_;
  // The archive copy a pending copy waits for: its folder, name and file.
  struct AwaitedCopy {
    FolderLease dir;
    std::string name, path;
    std::uint64_t dev = 0, ino = 0;
  };
  struct PendingCopy {
    std::string temp, target, name;  // temporary and target names in dir, the target's path
    std::optional<AwaitedCopy> after;  // replaces its target only once this one is in place
    UniqueFd unnamed;  // instead of temp: a copy without a name yet (O_TMPFILE)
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
    std::string target, error;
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
  std::thread inFlightThread_;    // joined by CommitCopies, which the destructor calls
  // The last folder whose file system shares no blocks with the source's.
  std::uint64_t noCloneDev_ = ~std::uint64_t{0};
  std::string noCloneFolder_;
  // The last target folder of a deferred copy and its file system.
  std::string devFolder_;
  std::uint64_t devOfFolder_ = 0;
};

}  // namespace kv
