#include "engine/FileCounts.h"

#include <array>

namespace kv {

namespace {

using FC = FileCounters;
using FS = FileStepSettings;

constexpr std::array<FileCountRow, 11> kRows{{
    {std::nullopt, &FC::DoitCount, &FC::doitSize, "|     Bearbeitet    : ", "|     Bearbeitet    : ", nullptr,
     false, nullptr, false, TargetSpace::Untouched},
    {FileClass::New, &FC::CopyCount, &FC::CopySize, "|     Kopiert Neu   : ", "|     Kopiert       : ", "+", true,
     &FS::logCopied, false, TargetSpace::Takes},
    {FileClass::Newer, &FC::UpdateCount, &FC::UpdateSize, "|     Aktualisiert  : ", "|     Aktualisiert  : ", ">",
     true, &FS::logUpdated, true, TargetSpace::Takes},
    {FileClass::Older, &FC::DownCount, &FC::DownSize, "|     Überschrieben : ", "|     Überschrieben : ", "<", true,
     &FS::logDowngraded, true, TargetSpace::Takes},
    {FileClass::Equal, &FC::OverCount, &FC::OverSize, "|     Identisch     : ", "|     Identisch     : ", "=", true,
     &FS::logOverwritten, true, TargetSpace::Takes},
    {FileClass::ArchiveCopy, &FC::ArcCount, &FC::ArcSize, "|     Archiviert    : ", "|     Archiviert    : ", "A+",
     false, &FS::logArchived, false, TargetSpace::Untouched},
    {FileClass::VersionCopy, &FC::VerCount, &FC::VerSize, "|     Versioniert   : ", "|     Versioniert   : ", "V+",
     false, &FS::logVersioned, false, TargetSpace::Untouched},
    {FileClass::Delete, &FC::DelCount, &FC::DelSize, "|     Gelöscht      : ", "|     Gelöscht      : ", "D-", false,
     &FS::logDeleted, false, TargetSpace::Frees},
    {FileClass::Skip, &FC::SkipCount, &FC::SkipSize, "|     Übersprungen  : ", "|     Übersprungen  : ", "=", true,
     &FS::logSkipped, false, TargetSpace::Untouched},
    {std::nullopt, &FC::FiltCount, &FC::FiltSize, "|     Gefiltert     : ", "|     Gefiltert     : ", nullptr, false,
     nullptr, false, TargetSpace::Untouched},
    // A file whose version copy was the whole work: copied for the line a run ends with,
    // no line of its own in the statistics block (its version copy has one).
    {FileClass::VersionOnly, &FC::VersionOnlyCount, nullptr, nullptr, nullptr, nullptr, false, nullptr, false,
     TargetSpace::Untouched},
}};

}  // namespace

std::span<const FileCountRow> FileCountRows() { return kRows; }

const FileCountRow* FileCountRowOf(FileClass c) {
  for (const FileCountRow& row : kRows)
    if (row.counts == c) return &row;
  return nullptr;
}

}  // namespace kv
