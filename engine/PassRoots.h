#pragma once
// The roots of a pass: the job's folder options, read once into a plain value, and the
// roots a pass mode makes of them (before they are normalised).
#include <functional>
#include <string>
#include <vector>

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

struct PassRootSet {
  std::string source, target, version, archive, archive2;
  // Pass 1 keeps these roots as job text to expand for each file; the second archive's
  // root, like every root of the other passes, is expanded here.
  bool targetHasVar = false, versionHasVar = false, archiveHasVar = false;
  // The job texts of the roots that hold placeholders (pass 1 expands them for each
  // file), as they begin those roots once normalised.
  std::vector<std::string> rawRoots;
};

using TextExpander = std::function<std::string(const std::string&)>;

// The roots of pass mode 1 .. 7.
PassRootSet RootsOfPass(int mode, const RootSettings& settings, const TextExpander& expand);

}  // namespace kv
