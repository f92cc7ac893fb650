// The Copier's settings and write roots, and its part in a walk's copies made ahead.
#include "engine/walk/Copier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "engine/walk/MirroredFolders.h"
#include "foundation/Waits.h"
#include "platform/EventPump.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace kv {

Copier::Copier() : io_(&SystemCopyIo()) {}

void Copier::SetWriteRoots(const std::vector<std::string>& roots) {
  CommitCopies();  // pending copies hold folders of the old roots
  roots_.Set(roots);
}

void Copier::AddWriteRoot(const std::string& root) { roots_.Add(root); }

CopyOutcome Copier::MakeFolder(const std::string& folder, int* made, const std::string& like) {
  // Only a folder that is made looks at the source folder it mirrors.
  std::optional<MirroredFolders> mirror;
  if (!like.empty()) mirror.emplace(*io_, folder, like, roots_.TreeOf(folder), &sourceFolders_);
  Result<FolderLease> dir = roots_.Open(*io_, folder, MissingFolders::Make, made, mirror ? &*mirror : nullptr);
  if (!dir) return CopyOutcome::Failure(CopyStage::Folder, 0, dir.status().text);
  CopyOutcome done = CopyOutcome::Done();
  if (mirror && mirror->notKept() != NotKept::None)
    done.notKept.push_back({roots_.TreeOf(folder), mirror->notKept(), mirror->notKeptError()});
  return done;
}

CopyOutcome Copier::DeleteFile(const std::string& file) {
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

CopyOutcome Copier::RemoveFolder(const std::string& folder) {
  const std::string path = ExcludeTrailingPathDelimiter(folder);
  const std::string name = ExtractFileName(path);
  if (name.empty()) return CopyOutcome::Of(CopyResult::Refused);
  CopyOutcome outcome = CopyOutcome::Done();
  if (roots_.Confined() && roots_.TreeOf(path) == path) {
    // A root itself (the start folder a move emptied): through the folder above it.
    if (const int e = roots_.RemoveRoot(*io_, path)) return CopyOutcome::Failure(CopyStage::Remove, e);
    roots_.Forget();
    return outcome;
  }
  {
    Result<FolderLease> dir = roots_.Open(*io_, ExtractFileDir(path), MissingFolders::Fail);
    if (!dir) return CopyOutcome::Failure(CopyStage::Folder, 0, dir.status().text);
    if (io_->Unlink(dir->Fd(), name, AT_REMOVEDIR) != 0) outcome = CopyOutcome::Failure(CopyStage::Remove, errno);
  }
  if (outcome.ok()) roots_.Forget();  // a kept descriptor may be that folder's
  return outcome;
}

void Copier::PumpIfDue(std::chrono::milliseconds interval) {
  const auto now = std::chrono::steady_clock::now();
  if (now < nextPump_) return;
  nextPump_ = now + interval;
  ProcessMessages();
}

void Copier::PauseWait() {
  // A pause may be configured for weeks: it ends at once on a termination signal and on
  // a halt (or what else StopQuery sees); the window stays responsive.
  WaitMSecUnless(Pause, StopQuery);
}

// ---- copies made ahead of a walk ------------------------------------------------------
Copier::AheadState Copier::BeginCopyAhead(CopyAhead* copies, std::string home,
                                          std::function<bool(const std::string& path)> targetMissingAhead) {
  AheadState before{copyAhead_, std::move(targetMissingAhead_)};
  copyAhead_ = copies;
  copyAheadFailed_ = false;
  copyHome_ = std::move(home);
  copyHomeTried_ = false;
  fitFolder_.clear();
  targetMissingAhead_ = std::move(targetMissingAhead);
  return before;
}

void Copier::EndCopyAhead(AheadState before) {
  copyAhead_ = before.copies;
  targetMissingAhead_ = std::move(before.targetMissingAhead);
}

void Copier::OfferCopies(const FolderKey& key, std::vector<CopyAheadFile> files) {
  if (!files.empty() && !copyHomeTried_) {
    // Made in the target root, which the first folder's event has made by now (or the
    // walk copies the files itself).
    copyHomeTried_ = true;
    Result<FolderLease> dir = roots_.Open(*io_, ExcludeTrailingPathDelimiter(copyHome_), MissingFolders::Fail);
    if (dir) {
      homeDressing_ = DressingOf(dir->Fd());
      // A root whose dressing cannot be read fits no folder: no copies are made there.
      if (homeDressing_.read) (void)copyAhead_->SetHome(dir->Fd());  // false: the walk copies every file itself
    }
  }
  copyAhead_->Offer(key, std::move(files));  // marks the folder offered, with files or none
}

bool Copier::HomeCopyFits(const std::string& folder, int dir) {
  if (folder != fitFolder_) {
    fitFolder_ = folder;
    const FolderDressing d = DressingOf(dir);
    fitAnswer_ = d.read && d == homeDressing_;
  }
  return fitAnswer_;
}

}  // namespace kv
