#include "engine/walk/FileScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <utility>

#include "engine/walk/Copier.h"
#include "engine/walk/MaskMatch.h"
#include "engine/walk/ReadAhead.h"
#include "engine/walk/WalkEntry.h"
#include "foundation/Trace.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/Status.h"
#include "platform/Text.h"
#include "platform/UniqueDir.h"
#include "platform/UniqueFd.h"

namespace kv {
namespace {

// The name of a path directly in the folder (with trailing "/"); empty for any other path.
std::string_view NameInFolder(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return {};
  if (path.find('/', folder.size()) != std::string::npos) return {};
  return std::string_view(path).substr(folder.size());
}

// A temporary file as the clean-up before a pass removes it: a plain file (not a link)
// whose writer is gone (an unmarked one: unchanged since the cutoff).
bool IsStaleTemp(const std::string& path, std::int64_t cutoff) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         IsLeftoverTemp(ExtractFileName(path), st.st_ctim.tv_sec, cutoff);
}

bool IsDotName(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

}  // namespace

TFileScan::TFileScan() {
  SetAttributes(63);
  SetMinDate(0);
  SetMaxDate(2147483647.0);
  SetIncludeMasks("*.*");
}

void TFileScan::SetIncludeMasks(std::string_view text) { include_ = ParseMasks(text); }

void TFileScan::SetExcludeMasks(std::string_view text) {
  if (Trim(text).empty()) {
    exclude_.clear();
  } else {
    exclude_ = ParseMasks(text);
  }
}

void TFileScan::SetMinDate(TDateTime date) { minDate_ = DateBoundToFileTime(date); }
void TFileScan::SetMaxDate(TDateTime date) { maxDate_ = DateBoundToFileTime(date); }

bool TFileScan::IsIncluded(std::string_view name) const {
  if (name.empty()) return true;
  if (include_.empty()) return false;
  return MatchesAnyMask(name, include_);
}

bool TFileScan::IsExcluded(std::string_view name) const {
  if (Trim(name).empty() || exclude_.empty()) return false;
  return MatchesAnyMask(name, exclude_);
}

bool TFileScan::PassesFilter(const FindRecord& data) const {
  if (SizeFilter && (data.Size < MinSize || data.Size > MaxSize)) return false;
  if (data.LastWriteTime < minDate_ || data.LastWriteTime > maxDate_) return false;
  if (data.Attributes & excluded_) return false;
  return MatchesMasks(data.Name);
}

void TFileScan::Notice(const std::string& line) const {
  if (OnNotice) {
    OnNotice(line);
  } else {
    DebugTrace(line);
  }
}

bool TFileScan::Scan(const std::string& folder) {
  std::string f = folder;
  if (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return false;
  // The start folder may itself be a link; only links met during the walk are not followed.
  if (!UniqueFd(::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))) return false;
  std::unique_ptr<FolderReadAhead> ahead;
  if (Plan.ReadAhead == WalkReadAhead::On && RecurseDirs) {
    ReadAheadRules rules;
    rules.walk = WalkRules{SkipTempFiles, Plan.SourceStored};
    rules.targetFolderOf = Plan.TargetFolderOf;
    rules.targetStored = Plan.TargetStored;
    rules.targetReads = Plan.TargetReading;
    rules.threads = Plan.Limits.ReadAheadThreads;
    ahead = std::make_unique<FolderReadAhead>(std::move(rules));
  }
  std::unique_ptr<CopyAhead> copies;
  if (ahead && copier_ && Plan.CopyAheadFor && Plan.DeferCommit && Plan.TargetFolderOf &&
      Plan.TargetReading == TargetReads::Records && copier_->UsesSystemIo()) {
    CopyAheadLook look = *Plan.CopyAheadFor;
    look.fromRecord = Plan.SourceStored == StoredAttributes::Read;  // as FastFileCopy hands the record on
    copies = std::make_unique<CopyAhead>(look, Plan.Limits.CopyAheadThreads);
  }
  // A walk started from an event of this walk reads (and copies ahead) on its own.
  struct Scope {
    FolderReadAhead*& slot;
    FolderReadAhead* old;
    TargetListing*& target;
    TargetListing* oldTarget;
    CopyAhead*& copies;
    CopyAhead* oldCopies;
    std::optional<CopierAhead> copier;
    std::optional<Copier::AheadState> copierBefore;
    ~Scope() {
      slot = old;
      target = oldTarget;
      copies = oldCopies;
      if (copierBefore) copier->End(std::move(*copierBefore));
    }
  } scope{ahead_, ahead_, target_, target_, copyAhead_, copyAhead_, copier_, std::nullopt};
  ahead_ = ahead.get();
  target_ = nullptr;
  copyAhead_ = copies.get();
  if (copier_)
    scope.copierBefore = copier_->Begin(
        copies.get(), copies ? Plan.TargetFolderOf(IncludeTrailingPathDelimiter(f)) : std::string(),
        [this](const std::string& path) { return TargetFolderMissingAhead(path); });
  const bool complete = ScanFolder(f, true, FolderKey{});
  if (copies) copiesTakenAhead_ += copies->Taken();
  if (complete) ++completedScans_;
  return complete;
}

void TFileScan::OfferCopies(const std::string& folder, const FolderKey& key, const FolderListing& listing,
                            bool skipDir, const WalkRules& rules) {
  std::vector<CopyAheadFile> files;
  const TargetListing* target = listing.target.get();
  if (copier_->CopiesAhead() && target && target->reads == TargetReads::Records && !skipDir && listing.openErr == 0) {
    std::string path;
    for (const WalkEntry& e : listing.entries) {
      // Plain files only: a link is copied through, by the walk.
      if (!e.statted || e.first.err != 0 || e.linkStatted || !S_ISREG(e.first.mode)) continue;
      if (e.first.size <= 0 || e.first.size > CopyAhead::kMaxBytes) continue;
      if (!target->missing && target->entries.count(e.name) != 0) continue;  // compared first
      path.assign(folder).append(e.name);
      if (JudgeWalkEntry(e, path, skipDir, rules, nullptr) != EntryVerdict::File) continue;
      FindRecord record = RecordOf(e, path, rules);
      if (!PassesFilter(record)) continue;
      const CopyLookTime time = LookTimeOf(record.WriteTimeNs);
      files.push_back(CopyAheadFile{path, std::move(record), time});
    }
  }
  copier_->Offer(key, std::move(files));
}

void TFileScan::OfferCopiesAhead(const WalkRules& rules) {
  if (Plan.CopyAheadReaches != CopyAheadReach::FoldersAhead || !copyAhead_->HasHome() || !copier_->CopiesAhead())
    return;
  if (copyAhead_->Unpassed() >= 2 * CopyAhead::kAhead) return;
  // The walk's own folder is offered by now: the folders after the last one offered.
  int folders = 0;
  ahead_->VisitRead(copyAhead_->LastOffered(), [&](const FolderKey& k, const FolderListing& listing) {
    OfferCopies(IncludeTrailingPathDelimiter(listing.path), k, listing, false, rules);
    return ++folders < 8 && copyAhead_->Unpassed() < 2 * CopyAhead::kAhead;
  });
}

void TFileScan::ReportBack(const std::string& sub, const std::string& self) {
  // A folder that was just reported as the one returned to is not reported again
  // as a finished subfolder.
  if (sub != lastBackSelf_) {
    lastBackSub_ = sub;
    if (OnChDirBack) OnChDirBack(sub);
  }
  lastBackSelf_ = self;
  if (OnChDirBack) OnChDirBack(self);
}

// One folder's walk: what its entries are judged by, and what they leave for after the
// listing.
struct TFileScan::FolderWalk {
  const std::string& folder;
  const FolderKey& key;
  const WalkRules& rules;
  const bool skipDir;
  bool& cancel;
  // Position in the listing and path of each subfolder, in listing order.
  std::vector<std::pair<std::uint32_t, std::string>> subs;
  // The subfolders for the read-ahead, announced a group at a time.
  std::vector<std::pair<FolderKey, std::string>> announce;
};

// One entry: its notice, its report, or its place among the subfolders.
void TFileScan::JudgeEntry(FolderWalk& w, const WalkEntry& e, std::uint32_t index, std::string& path) {
  path.assign(w.folder).append(e.name);
  std::string notice;
  PassedOver why = PassedOver::Special;
  int err = 0;
  switch (JudgeWalkEntry(e, path, w.skipDir, w.rules, &notice, &why, &err)) {
    case EntryVerdict::Ignore:
      break;
    case EntryVerdict::Notice:
      Notice(notice);
      // A hidden folder's entries are not the pass's. What the folder protocol names as
      // passed over counts, a link to a folder in a walk without subfolders too ("/S4"
      // meets it in every target folder).
      if (OnPassedOver && !w.skipDir) OnPassedOver(path, why, err);
      break;
    case EntryVerdict::Temp: {
      // The clean-up fails silently: the file stays and is passed over as before.
      if (RemoveTempsChangedBy && IsStaleTemp(path, *RemoveTempsChangedBy) && OnRemoveTemp &&
          OnRemoveTemp(path)) {
        ++tempsRemoved_;
      } else {
        Notice(notice);
      }
      break;
    }
    case EntryVerdict::Folder:
      if (RecurseDirs) {
        if (ahead_) {
          FolderKey k = w.key;
          k.push_back(index);
          w.announce.emplace_back(std::move(k), path);
          // In groups: the workers get going while the walk is still in this folder.
          if (w.announce.size() >= 32) {
            ahead_->Announce(w.announce);
            w.announce.clear();
          }
        }
        w.subs.emplace_back(index, path);
      }
      break;
    case EntryVerdict::File: {
      const FindRecord rec = RecordOf(e, path, w.rules);
      struct Reporting {
        const WalkEntry*& entry;
        ~Reporting() { entry = nullptr; }
      } reporting{reporting_};
      reporting_ = &e;
      if (PassesFilter(rec)) {
        if (OnDoitFile) OnDoitFile(w.folder, rec, w.cancel);
      } else if (OnSkipFile) {
        OnSkipFile(w.folder, rec, w.cancel);
      }
      break;
    }
  }
}

// The folder read here and now, when no complete listing was read ahead.
void TFileScan::ReadFolderLive(FolderWalk& w, const std::string& self, bool start) {
  // Opened without the trailing "/", which would make O_NOFOLLOW follow a link.
  UniqueFd fd(::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (start ? 0 : O_NOFOLLOW)));
  UniqueDir dir(fd ? ::fdopendir(fd.Get()) : nullptr);
  // The folder stream owns the descriptor from now on.
  if (dir) (void)fd.Release();
  if (!dir) {
    const int e = errno;
    fd.Reset();
    Notice("Ordner nicht lesbar: " + w.folder + " " + SysFailureText(e));
  } else {
    const int dfd = ::dirfd(dir.get());
    std::string path;
    WalkEntry entry;
    std::uint32_t index = 0;
    for (;;) {
      errno = 0;
      const dirent* ent = ::readdir(dir.get());
      if (!ent) {
        if (errno != 0) Notice("Ordner nicht vollständig lesbar: " + w.folder + " " + SysFailureText(errno));
        break;
      }
      if (IsDotName(ent->d_name)) continue;
      entry = WalkEntry{};
      entry.name = ent->d_name;
      entry.type = ent->d_type;
      ReadWalkEntry(dfd, w.folder, entry, w.skipDir, w.rules);
      JudgeEntry(w, entry, index++, path);
      if (w.cancel) break;
    }
  }
}

bool TFileScan::ScanFolder(std::string folder, bool start, const FolderKey& key) {
  walkError_.clear();
  const std::string self = ExcludeTrailingPathDelimiter(folder);
  if (folder.empty() || folder.back() != '/') folder.push_back('/');

  bool cancel = false;
  bool skipDir = false;
  if (OnChDir) {
    const auto failed = [this](std::string text) {
      walkError_ = std::move(text);
      if (OnWalkError) OnWalkError(walkError_);
    };
    try {
      OnChDir(folder, cancel, skipDir);
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run (Engine::StartRunPhase)
    } catch (const std::exception& e) {
      failed(e.what());
    } catch (...) {
      failed("Unbekannter Fehler");
    }
    if (cancel) return false;
  }

  const WalkRules rules{SkipTempFiles, Plan.SourceStored};
  FolderWalk w{folder, key, rules, skipDir, cancel, {}, {}};
  std::unique_ptr<FolderListing> listing = ahead_ && !start ? ahead_->Take(key, self) : nullptr;
  if (listing && listing->complete) {
    // Read ahead: the same verdicts in the same order as a live listing.
    if (listing->openErr != 0) {
      Notice("Ordner nicht lesbar: " + folder + " " + SysFailureText(listing->openErr));
    } else {
      // The target's records serve only while the walk is in this folder.
      target_ = listing->target.get();
      // The copies made ahead serve only in this folder too, and are given up on every way
      // out of it.
      struct LeaveCopies {
        CopyAhead* copies;
        const FolderKey& key;
        ~LeaveCopies() {
          if (copies) copies->Leave(key);
        }
      } leave{copyAhead_, key};
      if (copyAhead_) {
        if (!copyAhead_->Offered(key)) {
          const bool may = !Plan.MayCopyAhead || Plan.MayCopyAhead();
          OfferCopies(folder, key, *listing, skipDir || !may, rules);
        }
        OfferCopiesAhead(rules);
      }
      std::string path;
      for (std::size_t i = 0; i < listing->entries.size() && !cancel; ++i)
        JudgeEntry(w, listing->entries[i], static_cast<std::uint32_t>(i), path);
      target_ = nullptr;
      if (!cancel && listing->readErr != 0)
        Notice("Ordner nicht vollständig lesbar: " + folder + " " + SysFailureText(listing->readErr));
    }
    ahead_->GiveBack(std::move(listing));
  } else {
    listing.reset();
    ReadFolderLive(w, self, start);
  }
  if (cancel) return false;
  if (ahead_ && !w.announce.empty()) ahead_->Announce(w.announce);

  bool result = true;
  for (const auto& [index, sub] : w.subs) {
    FolderKey k = key;
    k.push_back(index);
    if (OnChkDir) {
      bool skip = false;
      OnChkDir(sub, skip);
      if (skip) {  // not entered, counts as done
        if (ahead_) ahead_->Drop(k);
        continue;
      }
    }
    result = ScanFolder(sub, false, k);
    ReportBack(sub, self);
    if (!result) break;
  }
  return result;
}

bool TFileScan::LookUpTarget(const std::string& path, FindRecord& out, bool& entry, bool& known) {
  known = false;
  TargetListing* t = target_;
  if (!t || t->reads != TargetReads::Records) return false;
  const std::string_view name = NameInFolder(path, t->folder);
  if (name.empty()) return false;
  auto it = t->entries.find(name);
  const bool added = it == t->entries.end();
  if (added) it = t->entries.try_emplace(std::string(name)).first;
  TargetListing::Entry& e = it->second;
  if (e.used) return false;
  e.used = true;
  known = true;
  ++targetUsed_;
  out = added ? FindRecord{} : e.record;
  entry = !added;
  return entry && e.found;
}

bool TFileScan::TargetFolderMissingAhead(const std::string& path) const {
  const TargetListing* t = target_;
  return t && t->reads == TargetReads::Records && t->missing && !NameInFolder(path, t->folder).empty();
}

}  // namespace kv
