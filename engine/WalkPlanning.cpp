// The walk plan of a pass (engine/walk/WalkPlan.h): what the walk reads ahead, what it
// copies ahead and whether its copies become final in batches, decided here once per
// pass and nowhere else.
#include <algorithm>
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "foundation/FileHelpers.h"
#include "platform/DosAttributes.h"

namespace kv {

bool Engine::CommitInBatches(kv::PassMode mode) {
  if (!CopiesTree(mode)) return false;
  if (Checked("OptOnePfad") || Checked("OptMove") || Checked("APVD1") || Checked("APND1")) return false;
  // The source's archive bit must not be cleared before its copy is final.
  if (CheckedOrGrayed("OptArchivBit") || Checked("OptArchivBit2")) return false;
  return true;
}

WalkPlan Engine::PlanWalk(kv::PassMode mode) {
  WalkPlan plan;
  plan.Limits = FileScan1.Plan.Limits;
  plan.DeferCommit = CommitInBatches(mode);

  const CompareValues& v = Compared();
  constexpr int kStoredBits = faHidden | faSysFile | faArchive;
  // Read-only comes from the mode and hidden also from a leading dot; the stored bits
  // are read only where a test of this pass looks at hidden, system or archive.
  bool sourceBits = ((~FileScan1.Attributes()) & kStoredBits) != 0;
  sourceBits = sourceBits || v.archiveBit != CheckState::Unchecked || v.archiveBit2;
  bool targetBits = false;
  for (int i = 1; i < 4; ++i) {  // hidden, system, archive
    sourceBits = sourceBits || v.sourceAttr[i] != CheckState::Grayed;
    // The deleting passes test the walked file as the one to overwrite.
    targetBits = targetBits || !v.overwriteAttr[i];
  }
  sourceBits = sourceBits || targetBits;
  plan.SourceStored = sourceBits ? StoredAttributes::Read : StoredAttributes::Skip;
  plan.TargetStored = targetBits ? StoredAttributes::Read : StoredAttributes::Skip;

  // Programs run for each file may change the walked tree anywhere; the walk of pass 4
  // copies into the folder it is about to list; a walk of one folder has nothing ahead.
  const bool programs = Checked("APVD1") || Checked("APND1");
  plan.ReadAhead = !programs && mode != kv::PassMode::CopyGroup ? WalkReadAhead::On : WalkReadAhead::Off;
  // The target folder of a walked folder is known ahead only in the plain layout: a
  // root without placeholders mirrored folder by folder (FileScan1ChDir).
  const bool layout = !NulTarget && !Folders.TargetRootHasVar && !Checked("OptOnePfad") && !Checked("OptZielAll") &&
                      !Folders.TargetRoot.empty() && Expand(Folders.TargetRoot) == Folders.TargetRoot;
  const bool plain = CopiesTree(mode) && layout;
  // The mirrors that delete ask of each walked file only whether its counterpart is
  // there: the workers list the counterpart folders by name. These passes write only the
  // walked tree, never the counterpart's (the roots do not overlap). Their roots never
  // hold placeholders (Folders.TargetRootHasVar is a copy pass's).
  const bool mirror = DeletesByCounterpart(mode) && layout;
  if (plan.ReadAhead == WalkReadAhead::On && (plain || mirror)) {
    plan.TargetFolderOf = [source = Folders.SourceRoot, target = Folders.TargetRoot](const std::string& folder) {
      if (folder.size() < source.size() || folder.compare(0, source.size(), source) != 0) return std::string();
      return IncludeBackslashW(target + folder.substr(source.size()));
    };
    plan.TargetReading = mirror ? TargetReads::Names : TargetReads::Records;
  }
  // Small new files copied ahead (engine/walk/CopyAhead.h): only where every file that passes
  // the walk's filters and has no target is copied, into that target alone, so that no
  // file is read or written ahead that the pass would not copy.
  const bool everyNewFile = !v.older && !v.newer && v.update != CheckState::Checked &&
                            v.archiveBit == CheckState::Unchecked && !v.archiveBit2 &&
                            v.textFind == CheckState::Unchecked &&
                            std::all_of(std::begin(v.sourceAttr), std::end(v.sourceAttr),
                                        [](CheckState s) { return s == CheckState::Grayed; });
  const bool oneTarget = !Checked("OptTest") && !Checked("OptVersion") && !Checked("OptArchiv") &&
                         !Checked("OptZielMax") && !Checked("OptZielFreiCheck");
  if (plain && plan.TargetFolderOf && plan.DeferCommit && everyNewFile && oneTarget) {
    plan.CopyAheadFor = CopyAheadLook{CopyAttributes};
    plan.MayCopyAhead = [this] { return !FolderExcluded; };
    // Without folder lists every folder is entered and none is excluded: the files of the
    // folders read ahead are copied as surely as those of the folder the walk is in.
    if (!Checked("OptDirInclude") && !Checked("OptDirExclude")) plan.CopyAheadReaches = CopyAheadReach::FoldersAhead;
  }
  return plan;
}

void Engine::EndWalkPlan() {
  // The copies of the pass keep becoming final in batches until CommitPassCopies.
  WalkPlan after;
  after.Limits = FileScan1.Plan.Limits;
  after.DeferCommit = FileScan1.Plan.DeferCommit;
  FileScan1.Plan = std::move(after);
  Copier1.Batching = BatchingOf(FileScan1.Plan);
}

}  // namespace kv
