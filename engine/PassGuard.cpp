// What a pass does around its walk besides its roots: the temporary files of
// interrupted copies are cleared away, a deleting pass records the identity of its
// roots so that it deletes nothing once one of them has gone away or been replaced
// (an unmounted source would make every target file look deleted), and the copies of
// a pass become final in batches and at its end.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "engine/walk/FastCopy.h"
#include "engine/MemoText.h"
#include "engine/Engine.h"
#include "engine/FileCounts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "platform/FileTimes.h"
#include "platform/JobFolders.h"

namespace kv {

int Engine::StaleTempAge() const {
  // Only for unmarked names: which copies of the program run is not known for sure (a
  // copy started by cron has no runtime folder in common with a login session's), so
  // a file that names no writer waits its time whether or not another copy is seen.
  return std::max(StaleTempAgeSeconds, 0);
}

void Engine::RemoveStaleCopies(kv::PassMode mode) {
  if (Checked("OptTest") || !WalksTree(mode)) return;
  const int age = StaleTempAge();
  std::vector<std::string> roots;
  // The trees a pass writes into or deletes from.
  if (UsesCopyStep(mode)) {
    if (!NulTarget) roots.push_back(Folders.TargetRoot);
  } else {
    roots.push_back(Folders.SourceRoot);
  }
  if (Checked("OptArchiv")) roots.push_back(Folders.ArchiveRoot);
  if (Checked("OptArchiv2")) roots.push_back(Folders.Archive2Root);
  if (Checked("OptVersion")) roots.push_back(Folders.VersionRoot);
  for (const std::string& r : roots) {
    const std::string root = ExcludeBackslashW(LocalFolder(Expand(r)));
    if (root.empty() || root == "/" || root.find('%') != std::string::npos || NamesShareOrDrive(root)) continue;
    if (std::find(cleanedRoots_.begin(), cleanedRoots_.end(), root) != cleanedRoots_.end()) continue;
    cleanedRoots_.push_back(root);
    if (&r == &roots.front() && WalkCleansRoot(mode, root)) {
      // The pass's own walk goes through every folder of this tree anyway and removes
      // them as it passes (FinishWalkCleanup covers a walk that ends early).
      walkCleanRoot_ = root;
      walkCleanScans_ = FileScan1.CompletedScans();
      FileScan1.RemoveTempsChangedBy = ClockSeconds() - age;
      continue;
    }
    const int removed = RemoveStaleTempFiles(root, true, age);
    if (removed > 0 && CheckedOrGrayed("DirLog"))
      MemoAdd(Log().dxMemoDir, "Temporäre Dateien entfernt: " + std::to_string(removed) + " in " + ShownPath(root));
  }
}

bool Engine::WalkCleansRoot(kv::PassMode mode, const std::string& root) {
  // The deleting passes walk the tree they write to. Their walk must reach every folder
  // the clean-up would (all subfolders, none left out by the folder list; a root that is
  // no link), and no protocol line may show the count before the walk (the folder log).
  if (!UsesDeleteStep(mode)) return false;
  if (!Checked("OptSubPfad") || Checked("OptDirInclude") || CheckedOrGrayed("DirLog")) return false;
  if (ExcludeBackslashW(Folders.SourceRoot) != root) return false;
  struct stat st {};
  return ::lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Engine::FinishWalkCleanup() {
  if (walkCleanRoot_.empty()) return;
  FileScan1.RemoveTempsChangedBy.reset();
  // A walk that did not go through (a halt, a cancel, no walk at all) leaves the tree as
  // the clean-up before the pass would have.
  if (FileScan1.CompletedScans() == walkCleanScans_) (void)RemoveStaleTempFiles(walkCleanRoot_, true, StaleTempAge());
  walkCleanRoot_.clear();
}

void Engine::ConfineWrites() {
  // The walked tree is among them: a move and a deleting pass change it.
  const PassFolders& f = Folders;
  Copier1.SetWriteRoots({f.SourceRoot, NulTarget ? std::string() : ExpandedRoot(f.TargetRoot, f.TargetRootHasVar),
                           ExpandedRoot(f.VersionRoot, f.VersionRootHasVar),
                           ExpandedRoot(f.ArchiveRoot, f.ArchiveRootHasVar), f.Archive2Root});
}

void Engine::AddFileRoots() {
  // Placeholders of a root may expand differently for a file (a date that changed). A
  // share that is not mounted is no place to write: its copies are refused.
  auto add = [this](const std::string& root) {
    const std::string folder = ExpandWalkedFolder(root);
    if (!NamesShareOrDrive(folder)) Copier1.AddWriteRoot(folder);
  };
  if (Folders.TargetRootHasVar && !NulTarget) add(Folders.TargetRoot);
  if (Folders.VersionRootHasVar) add(Folders.VersionRoot);
  if (Folders.ArchiveRootHasVar) add(Folders.ArchiveRoot);
}

std::string Engine::ExpandedRoot(const std::string& root, bool hasVar) {
  return hasVar ? ExpandWalkedFolder(root) : root;
}

std::string Engine::ExpandWalkedFolder(const std::string& folder) {
  for (const std::string& raw : Folders.RawRoots)
    if (!raw.empty() && folder.compare(0, raw.size(), raw) == 0)
      return LocalFolder(Expand(raw) + folder.substr(raw.size()));
  // Below a root that is expanded already, the rest is the names of walked folders.
  const std::pair<const std::string*, bool> expanded[] = {{&Folders.SourceRoot, true},
                                                          {&Folders.TargetRoot, !Folders.TargetRootHasVar},
                                                          {&Folders.VersionRoot, !Folders.VersionRootHasVar},
                                                          {&Folders.ArchiveRoot, !Folders.ArchiveRootHasVar},
                                                          {&Folders.Archive2Root, true}};
  for (const auto& [root, done] : expanded)
    if (done && !root->empty() && folder.compare(0, root->size(), *root) == 0) return folder;
  return LocalFolder(Expand(folder));
}

void Engine::CommitPassCopies() {
  Copier1.CommitCopies();
  FileScan1.Plan.DeferCommit = false;
  Copier1.Batching.Defer = false;
}

void Engine::CommitFailed(const std::string& target, const CopyOutcome& failure, const CommitNote& note) {
  // An archive copy whose failure kept its target from being replaced: the failure of
  // that target's copy, reported after it, counts for the file.
  if (!note.keptTarget) {
    app_.Count(ErrorKind::File);
    ++Blocks.DateiFehl;
  }
  // The copy was counted when it was complete under its temporary name; it failed.
  const FileClass c = note.kind;
  const FileCountRow* row = FileCountRowOf(c);
  const bool counted = ReplacesTarget(c) || c == FileClass::VersionOnly || c == FileClass::VersionCopy ||
                       c == FileClass::ArchiveCopy;
  if (row && counted) {
    const Currency size = note.size;
    Untally(Files, *row, size);
    if (row->space == TargetSpace::Takes) {
      --Blocks.DateiIst;
      Blocks.BlockIst -= note.block;
      Blocks.BlockFehl += note.block;
    }
    // The version copy that was the file's whole work was counted as a version copy too.
    if (c == FileClass::VersionOnly) Untally(Files, *FileCountRowOf(FileClass::VersionCopy), size);
    // The file's own copy failed; a copy beside it is no failed size of the file.
    if (ReplacesTarget(c) || c == FileClass::VersionOnly) app_.ErrorSize += size;
  }
  // The batch's own text: it names the file that changed or the archive copy that is missing.
  FehlerOK(app_, WriteLineText({"Kopieren ", target}, failure.text));
}

void Engine::EntryPassedOver(const std::string& path, PassedOver why, int err) {
  // Nothing of such an entry reaches the target. The copy passes would have had to read
  // an unreadable entry: its copy failed. Special files, links to folders and links that
  // lead nowhere (a dangling lock link of a browser profile is common) are no files to
  // copy; the deleting passes read nothing.
  if (!CopiesFiles(PassMode) || FolderExcluded || why != PassedOver::Unreadable) {
    // A skip without a line of its own (the folder list names the entry) and no size.
    Tally(Files, *FileCountRowOf(FileClass::Skip), 0);
    return;
  }
  FehlerOK(app_, "Kopieren " + kCR + ShownPath(path) + kCRLF + "Die Datei ist nicht lesbar." + kCRLF +
                     SysFailureText(err));
  FileFailed(0);
}

bool Engine::StartDeleteGuard(kv::PassMode mode) {
  guardRoots_.clear();
  guardStopped_ = false;
  if (!Deletes(mode)) return true;
  auto record = [&](const std::string& root) {
    RootId id;
    id.path = ExcludeBackslashW(LocalFolder(Expand(root)));
    struct stat st {};
    if (!NamesShareOrDrive(id.path) && ::stat(id.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      id.exists = true;
      id.dev = static_cast<std::uint64_t>(st.st_dev);
      id.ino = static_cast<std::uint64_t>(st.st_ino);
    }
    guardRoots_.push_back(id);
    return id.exists;
  };
  record(Folders.SourceRoot);
  if (mode == kv::PassMode::DeleteTargets) record(Folders.TargetRoot);
  // Passes 2 and 7 delete what the counterpart tree does not hold: without that tree
  // every file would look deleted.
  if (DeletesByCounterpart(mode)) {
    if (!record(Folders.TargetRoot)) {
      Report("Quellordner wurde nicht gefunden, es wird nichts gelöscht" + kCRLF + "  " +
             ShownPath(guardRoots_.back().path));
      return false;
    }
  }
  return true;
}

bool Engine::DeleteGuardHolds(bool& cancel) {
  if (guardStopped_) return false;
  for (const RootId& id : guardRoots_) {
    if (!id.exists) continue;
    struct stat st {};
    const bool same = ::stat(id.path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == id.dev &&
                      static_cast<std::uint64_t>(st.st_ino) == id.ino;
    if (same) continue;
    // Unmounted, removed or replaced: what the pass compares against is no longer the
    // tree it started with. Nothing more is deleted in this pass.
    guardStopped_ = true;
    Report("Ordner ist nicht mehr vorhanden oder nicht mehr derselbe, es wird nichts gelöscht" + kCRLF + "  " +
           ShownPath(id.path));
    cancel = true;
    return false;
  }
  return true;
}

}  // namespace kv
