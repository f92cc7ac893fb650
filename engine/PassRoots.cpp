#include "engine/PassRoots.h"

#include "foundation/PathParts.h"

namespace kv {
namespace {

bool HoldsVariable(const std::string& root) { return root.find('%') != std::string::npos; }

// The source's path put below the other roots, as the suffix rule says.
void AddSourceSuffix(PassMode mode, const RootSettings& settings, const TextExpander& expand, PassFolders& r) {
  const bool all = settings.suffix == SourceSuffix::ComputerPath;
  auto P = [&](const std::string& x) { return all ? ComputerPath(x) : PathWithoutDrive(x); };
  auto Q = [&](const std::string& x) { return all ? x : PathWithoutDrive(x); };
  // An empty root stays empty: a suffix alone would name a folder of the file-system root.
  auto add = [](std::string& root, const std::string& tail) {
    if (!root.empty()) root += "/" + tail;
  };
  const std::string S0 = r.SourceRoot;
  const std::string T0 = r.TargetRoot;
  const bool archivPfad = settings.archiveFollowsTarget;
  switch (mode) {
    case PassMode::Copy: {
      add(r.TargetRoot, P(S0));
      add(r.VersionRoot, P(S0));
      // The archives name the target folder as it reads: its job text expanded, the
      // source's path behind it as it is.
      const std::string target =
          r.TargetRoot.empty() ? r.TargetRoot : expand(settings.target) + r.TargetRoot.substr(settings.target.size());
      const std::string a = archivPfad ? Q(target) : P(S0);
      add(r.ArchiveRoot, a);
      add(r.Archive2Root, a);
      break;
    }
    case PassMode::CopyBack: {
      // The way back walks the target's tree of this source, the one that pass 1
      // writes, into the source itself. A suffix on the source side instead would
      // put each side's tree into the other's, one level deeper on every run.
      add(r.SourceRoot, P(T0));
      add(r.VersionRoot, Q(r.TargetRoot));
      const std::string a = archivPfad ? P(S0) : Q(r.TargetRoot);
      add(r.ArchiveRoot, a);
      add(r.Archive2Root, a);
      break;
    }
    case PassMode::CopyGroup:
      add(r.TargetRoot, P(S0));
      add(r.VersionRoot, Q(r.TargetRoot));
      add(r.ArchiveRoot, Q(r.TargetRoot));
      add(r.Archive2Root, Q(r.TargetRoot));
      break;
    case PassMode::MirrorDelete:
    case PassMode::DeleteTargets:
    case PassMode::MirrorVersions: {
      add(r.SourceRoot, P(T0));
      add(r.VersionRoot, P(T0));
      const std::string a = archivPfad ? Q(r.SourceRoot) : P(T0);
      add(r.ArchiveRoot, a);
      add(r.Archive2Root, a);
      break;
    }
    case PassMode::DeleteSource:
      add(r.SourceRoot, P(T0));
      add(r.VersionRoot, P(T0));
      add(r.ArchiveRoot, P(T0));
      add(r.Archive2Root, P(T0));
      break;
    default:
      break;
  }
}

}  // namespace

PassFolders RootsOfPass(PassMode mode, const RootSettings& settings, const TextExpander& expand) {
  PassFolders r;
  switch (mode) {
    case PassMode::Copy:
      r.SourceRoot = expand(settings.source);
      r.TargetRoot = settings.target;
      break;
    case PassMode::MirrorDelete:
    case PassMode::CopyBack:
    case PassMode::DeleteSource:
      r.SourceRoot = expand(settings.target);
      r.TargetRoot = expand(settings.source);
      break;
    case PassMode::CopyGroup:
    case PassMode::DeleteTargets:
      r.SourceRoot = expand(settings.source);
      r.TargetRoot = expand(settings.target);
      break;
    case PassMode::MirrorVersions:
      r.SourceRoot = expand(settings.version);
      r.TargetRoot = expand(settings.source);
      break;
    default:
      break;
  }
  if (mode == PassMode::Copy) {
    r.VersionRoot = settings.version;
    r.ArchiveRoot = settings.archive;
    r.TargetRootHasVar = HoldsVariable(r.TargetRoot);
    r.VersionRootHasVar = HoldsVariable(r.VersionRoot);
    r.ArchiveRootHasVar = HoldsVariable(r.ArchiveRoot);
  } else {
    r.VersionRoot = expand(settings.version);
    r.ArchiveRoot = expand(settings.archive);
  }
  r.Archive2Root = expand(settings.archive2);
  if (settings.suffix != SourceSuffix::None) AddSourceSuffix(mode, settings, expand, r);
  if (mode == PassMode::Copy) {
    for (const std::string* raw : {&settings.target, &settings.version, &settings.archive}) {
      if (!HoldsVariable(*raw)) continue;
      std::string prefix = NormalizePath(*raw);
      prefix.pop_back();
      r.RawRoots.push_back(std::move(prefix));
    }
  }
  return r;
}

void StartAtRoots(PassFolders& f) {
  f.CurSourceFolder = f.SourceRoot;
  f.CurTargetFolder = f.TargetRoot;
  f.CurVersionFolder = f.VersionRoot;
  f.CurArchiveFolder = f.ArchiveRoot;
  f.CurArchive2Folder = f.Archive2Root;
}

}  // namespace kv
