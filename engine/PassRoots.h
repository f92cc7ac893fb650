#pragma once
// The roots of a pass: the job's folder options, read once into a plain value, and the
// roots a pass mode makes of them (before they are normalised), in the value that holds
// the pass's folders.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/OptionFields.h"
#include "engine/PassMode.h"

namespace kv {

// How the source's own path is put below the other roots.
enum class SourceSuffix {
  None,          // OptOnePfad, or neither of the two below
  ComputerPath,  // OptQuellAll: the path with the computer's name
  WithoutDrive,  // OptQuelPfad: the path without its drive
};

struct RootSettings {
  std::string source;    // SuchPfad
  std::string target;    // ZielPfad
  std::string version;   // VersionPfad
  std::string archive;   // ArchivPfad
  std::string archive2;  // ArchivPfad2
  SourceSuffix suffix = SourceSuffix::None;
  // The archive trees take the target's path rather than the source's (OptArchivPfad).
  bool archiveFollowsTarget = false;
};

// The fields read as they are, each beside its option.
std::span<const OptionField<RootSettings>> RootOptionFields();

// The folders of a pass: its roots, the folders below them that the walk is in, and the
// log folder. RootsOfPass makes the roots; the engine normalises them when the pass
// begins, and its folder events move the current folders as the walk goes.
struct PassFolders {
  std::string SourceRoot, TargetRoot, VersionRoot, ArchiveRoot, Archive2Root;
  // Pass 1 keeps these roots as job text to expand for each file; the second archive's
  // root, like every root of the other passes, is expanded here.
  bool TargetRootHasVar = false, VersionRootHasVar = false, ArchiveRootHasVar = false;
  // The job texts of the roots that hold placeholders (pass 1 expands them for each
  // file), as they begin those roots once normalised.
  std::vector<std::string> RawRoots;
  // The folders of the walked one in each tree (the source's is shown as AktPfad).
  std::string CurSourceFolder, CurTargetFolder, CurVersionFolder, CurArchiveFolder, CurArchive2Folder;
  // The log folder of the running pass, expanded when it began.
  std::string CurLogFolder;
};

using TextExpander = std::function<std::string(const std::string&)>;

// The roots of pass mode 1 .. 7.
PassFolders RootsOfPass(PassMode mode, const RootSettings& settings, const TextExpander& expand);
// The current folders set to the roots, as a walk from them begins.
void StartAtRoots(PassFolders& folders);

}  // namespace kv
