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

// The row of each class by its number (-1: no row counts it), so that a file's count
// finds its row without a search.
constexpr std::size_t ClassIndex(FileClass c) { return static_cast<std::size_t>(c); }
constexpr std::array<int, kFileClassCount> kRowOfClass = [] {
  std::array<int, kFileClassCount> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (kRows[i].counts) index[ClassIndex(*kRows[i].counts)] = static_cast<int>(i);
  return index;
}();

// No class is counted by two rows.
constexpr bool EachClassOneRow() {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (kRows[i].counts && kRowOfClass[ClassIndex(*kRows[i].counts)] != static_cast<int>(i)) return false;
  return true;
}
static_assert(EachClassOneRow(), "kRows must count each FileClass in one row at most");

}  // namespace

std::span<const FileCountRow> FileCountRows() { return kRows; }

const FileCountRow* FileCountRowOf(FileClass c) {
  const int row = kRowOfClass[ClassIndex(c)];
  return row < 0 ? nullptr : &kRows[static_cast<std::size_t>(row)];
}

}  // namespace kv
