#pragma once
// The calls of the pass driver (Engine::Run): three that prepare a job's run, and the
// passes that walk a tree. Each pass walks one tree against a counterpart (PassRoots.h).
namespace kv {

enum class PassMode {
  ResetCounters = -2,   // the file and error counters of a new run
  ClearLog = -1,        // the log book emptied
  JobStart = 0,         // the job's limits, folder counters and target space
  Copy = 1,             // the source copied (or moved) into the target
  MirrorDelete = 2,     // the target's files the source lacks deleted
  CopyBack = 3,         // the target copied back into the source
  CopyGroup = 4,        // the target's folder copied to each group folder
  DeleteSource = 5,     // the source's files deleted
  DeleteTargets = 6,    // the target's files that the source lists deleted
  MirrorVersions = 7,   // the version tree's files the source lacks deleted
};

// Whether the call walks a tree (the passes 1 to 7).
constexpr bool WalksTree(PassMode m) { return m >= PassMode::Copy && m <= PassMode::MirrorVersions; }

// Whether its files go through the copy step (DoCopyFile); the others' through the
// delete step (DoDelFile).
constexpr bool UsesCopyStep(PassMode m) {
  return m == PassMode::Copy || m == PassMode::CopyBack || m == PassMode::CopyGroup || m == PassMode::DeleteTargets;
}
constexpr bool UsesDeleteStep(PassMode m) {
  return m == PassMode::MirrorDelete || m == PassMode::DeleteSource || m == PassMode::MirrorVersions;
}

// The passes that copy walked files: each has to read them.
constexpr bool CopiesFiles(PassMode m) {
  return m == PassMode::Copy || m == PassMode::CopyBack || m == PassMode::CopyGroup;
}

// The copy of a tree folder by folder into a mirrored one (either way).
constexpr bool CopiesTree(PassMode m) { return m == PassMode::Copy || m == PassMode::CopyBack; }

// The passes that delete files.
constexpr bool Deletes(PassMode m) { return UsesDeleteStep(m) || m == PassMode::DeleteTargets; }

// The mirrors: they delete what their counterpart tree lacks, so without it every file
// would look deleted.
constexpr bool DeletesByCounterpart(PassMode m) {
  return m == PassMode::MirrorDelete || m == PassMode::MirrorVersions;
}

// The passes whose walk goes through a job's target side (its temporary files are
// copies of this program, no files of the user).
constexpr bool WalksTargetSide(PassMode m) {
  return m == PassMode::MirrorDelete || m == PassMode::CopyBack || m == PassMode::DeleteSource ||
         m == PassMode::MirrorVersions;
}

}  // namespace kv
