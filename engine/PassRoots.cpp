#include "engine/PassRoots.h"

#include "foundation/PathParts.h"

namespace kv {
namespace {

bool HoldsVariable(const std::string& root) { return root.find('%') != std::string::npos; }

// The source's path put below the other roots, as the suffix rule says.
void AddSourceSuffix(int mode, const RootSettings& settings, const TextExpander& expand, PassRootSet& r) {
  const bool all = settings.suffix == SourceSuffix::ComputerPath;
  auto P = [&](const std::string& x) { return all ? ComputerPath(x) : PathWithoutDrive(x); };
  auto Q = [&](const std::string& x) { return all ? x : PathWithoutDrive(x); };
  // An empty root stays empty: a suffix alone would name a folder of the file-system root.
  auto add = [](std::string& root, const std::string& tail) {
    if (!root.empty()) root += "/" + tail;
  };
  const std::string S0 = r.source;
  const std::string T0 = r.target;
  const bool archivPfad = settings.archiveFollowsTarget;
  switch (mode) {
    case 1: {
      add(r.target, P(S0));
      add(r.version, P(S0));
      // The archives name the target folder as it reads: its job text expanded, the
      // source's path behind it as it is.
      const std::string target =
          r.target.empty() ? r.target : expand(settings.target) + r.target.substr(settings.target.size());
      const std::string a = archivPfad ? Q(target) : P(S0);
      add(r.archive, a);
      add(r.archive2, a);
      break;
    }
    case 3: {
      // The way back walks the target's tree of this source, the one that pass 1
      // writes, into the source itself. A suffix on the source side instead would
      // put each side's tree into the other's, one level deeper on every run.
      add(r.source, P(T0));
      add(r.version, Q(r.target));
      const std::string a = archivPfad ? P(S0) : Q(r.target);
      add(r.archive, a);
      add(r.archive2, a);
      break;
    }
    case 4:
      add(r.target, P(S0));
      add(r.version, Q(r.target));
      add(r.archive, Q(r.target));
      add(r.archive2, Q(r.target));
      break;
    case 2:
    case 6:
    case 7: {
      add(r.source, P(T0));
      add(r.version, P(T0));
      const std::string a = archivPfad ? Q(r.source) : P(T0);
      add(r.archive, a);
      add(r.archive2, a);
      break;
    }
    case 5:
      add(r.source, P(T0));
      add(r.version, P(T0));
      add(r.archive, P(T0));
      add(r.archive2, P(T0));
      break;
    default:
      break;
  }
}

}  // namespace

PassRootSet RootsOfPass(int mode, const RootSettings& settings, const TextExpander& expand) {
  PassRootSet r;
  switch (mode) {
    case 1:
      r.source = expand(settings.source);
      r.target = settings.target;
      break;
    case 2:
    case 3:
    case 5:
      r.source = expand(settings.target);
      r.target = expand(settings.source);
      break;
    case 4:
    case 6:
      r.source = expand(settings.source);
      r.target = expand(settings.target);
      break;
    case 7:
      r.source = expand(settings.version);
      r.target = expand(settings.source);
      break;
    default:
      break;
  }
  if (mode == 1) {
    r.version = settings.version;
    r.archive = settings.archive;
    r.targetHasVar = HoldsVariable(r.target);
    r.versionHasVar = HoldsVariable(r.version);
    r.archiveHasVar = HoldsVariable(r.archive);
  } else {
    r.version = expand(settings.version);
    r.archive = expand(settings.archive);
  }
  r.archive2 = expand(settings.archive2);
  if (settings.suffix != SourceSuffix::None) AddSourceSuffix(mode, settings, expand, r);
  if (mode == 1) {
    for (const std::string* raw : {&settings.target, &settings.version, &settings.archive}) {
      if (!HoldsVariable(*raw)) continue;
      std::string prefix = NormalizePath(*raw);
      prefix.pop_back();
      r.rawRoots.push_back(std::move(prefix));
    }
  }
  return r;
}

}  // namespace kv
