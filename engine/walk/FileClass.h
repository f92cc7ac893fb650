#pragma once
// What a pass does with a walked file, found by the comparison of source and target;
// also what a deferred copy was made for, so that its failure takes back what was counted.
#include <cstddef>

namespace kv {

enum class FileClass {
  Skip,            // nothing to do (with a deferred copy: nothing noted)
  Excluded,        // in an excluded folder: skipped, the archive bit left alone
  TargetIsFolder,  // a folder in the target has the file's name: fails, never replaced
  New,             // no target yet: copied new
  Newer,           // the target is older: updated
  Older,           // the target is newer: overwritten with the older source
  Equal,           // same date: overwritten
  VersionOnly,     // the target is current, its version copy is missing: only that is made
  Delete,          // a target the delete pass of a list removes (archived first)
  // Only for the copies of a file's action that become final later:
  VersionCopy,  // the version copy beside the target
  ArchiveCopy,  // the old target's copy in the archive
};
// The number of classes (ArchiveCopy stands last).
inline constexpr std::size_t kFileClassCount = static_cast<std::size_t>(FileClass::ArchiveCopy) + 1;

// Whether the file step acts on the file (copies, moves, deletes).
constexpr bool Acts(FileClass c) {
  return c == FileClass::New || c == FileClass::Newer || c == FileClass::Older || c == FileClass::Equal ||
         c == FileClass::VersionOnly || c == FileClass::Delete;
}

// Whether the file's copy replaces (or makes) its target.
constexpr bool ReplacesTarget(FileClass c) {
  return c == FileClass::New || c == FileClass::Newer || c == FileClass::Older || c == FileClass::Equal;
}

}  // namespace kv
