#pragma once
// TFileScan walks a folder tree and reports every folder and file through events;
// before a file is reported it passes a filter of four stages (size window, date
// window, attribute mask, include and exclude masks). The copies are the Copier's
// (Copier.h): the walk offers it the files of its folders for copies made ahead and
// hands it the stale temporary files it removes.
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
#include <vector>

#include "engine/walk/CopyAhead.h"
#include "engine/walk/Copier.h"
#include "engine/walk/FindRecord.h"
#include "engine/walk/ReadAhead.h"
#include "engine/walk/WalkEntry.h"
#include "engine/walk/WalkPlan.h"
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
// A line about something the walk passed over (special files, links to folders,
// unreadable folders). Unassigned, the line goes to the debug trace.
using tNoticeEvent = std::function<void(const std::string& line)>;
// An entry of a shown folder that is reported to neither file event (its line goes to
// OnNotice as well): its path, why, and the system error code (0 when there is none).
using tPassedOverEvent = std::function<void(const std::string& path, PassedOver why, int err)>;


class TFileScan {
 public:
  TFileScan();
  TFileScan(const TFileScan&) = delete;
  TFileScan& operator=(const TFileScan&) = delete;

  // ---- settings -------------------------------------------------------------
  bool RecurseDirs = true;  // walk subfolders
  // Pass over the temporary files of interrupted copies (IsTempFileName): only in the
  // trees the program writes to; in a source every file is the user's.
  bool SkipTempFiles = false;
  // With SkipTempFiles: such a file last changed at or before this time (Unix seconds)
  // is removed by the walk instead of passed over, as the clean-up before a pass does
  // (RemoveStaleTempFiles), through OnRemoveTemp. For a walk that takes over that
  // clean-up for its tree.
  std::optional<std::int64_t> RemoveTempsChangedBy;
  // Removes such a file; false: it stays and is passed over (a failure is silent).
  std::function<bool(const std::string& path)> OnRemoveTemp;
  int TempsRemoved() const { return tempsRemoved_; }
  // Walks that went through to their end (a cancelled one does not count).
  std::uint64_t CompletedScans() const { return completedScans_; }
  bool SizeFilter = false;  // size window on
  std::int32_t MinSize = 0; // size window in bytes, both ends inclusive
  std::int32_t MaxSize = 0;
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
  tNoticeEvent OnNotice;
  // OnChDir threw and the walk goes on: the failure's text (WalkError).
  tNoticeEvent OnWalkError;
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

  // ---- the copier of the walk's pass ------------------------------------------
  // Takes the copies made ahead of the walk (with Plan.CopyAheadFor).
  void UseCopier(CopierAhead copier) { copier_ = copier; }

 private:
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
  void Notice(const std::string& line) const;
  void ReportBack(const std::string& sub, const std::string& self);

  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
  int excluded_ = 0;
  FileTime minDate_ = 0;
  FileTime maxDate_ = 0;
  std::string walkError_;
  // The most recent names given to OnChDirBack; kept from one walk to the next.
  std::string lastBackSub_;
  std::string lastBackSelf_;
  std::optional<CopierAhead> copier_;
  FolderReadAhead* ahead_ = nullptr;  // the walk's read-ahead, owned by Scan
  CopyAhead* copyAhead_ = nullptr;    // the walk's copies ahead, owned by Scan
  TargetListing* target_ = nullptr;
  const WalkEntry* reporting_ = nullptr;  // the entry of the file being reported
  std::size_t targetUsed_ = 0;  // looks answered from read-ahead records (tests)
  std::size_t copiesTakenAhead_ = 0;  // copies made ahead that the walks took (tests)
  int tempsRemoved_ = 0;
  std::uint64_t completedScans_ = 0;
};

}  // namespace kv
