#include "engine/FileCounts.h"

#include <array>

namespace kv {

namespace {

using FC = FileCounters;
using FS = FileStepSettings;

constexpr std::array<FileCountRow, 11> kRows{{
    {.event = WalkEvent::Reported, .count = &FC::DoitCount, .size = &FC::doitSize,
     .countLabel = "|     Bearbeitet    : ", .sizeLabel = "|     Bearbeitet    : "},
    {.counts = FileClass::New, .count = &FC::CopyCount, .size = &FC::CopySize, .countLabel = "|     Kopiert Neu   : ",
     .sizeLabel = "|     Kopiert       : ", .tag = "+", .afterOpLetter = true, .logs = &FS::logCopied,
     .space = TargetSpace::Takes, .runLine = RunLine::Copied},
    {.counts = FileClass::Newer, .count = &FC::UpdateCount, .size = &FC::UpdateSize,
     .countLabel = "|     Aktualisiert  : ", .sizeLabel = "|     Aktualisiert  : ", .tag = ">", .afterOpLetter = true,
     .logs = &FS::logUpdated, .withTarget = true, .space = TargetSpace::Takes, .runLine = RunLine::Copied},
    {.counts = FileClass::Older, .count = &FC::DownCount, .size = &FC::DownSize,
     .countLabel = "|     Überschrieben : ", .sizeLabel = "|     Überschrieben : ", .tag = "<", .afterOpLetter = true,
     .logs = &FS::logDowngraded, .withTarget = true, .space = TargetSpace::Takes, .runLine = RunLine::Copied},
    {.counts = FileClass::Equal, .count = &FC::OverCount, .size = &FC::OverSize,
     .countLabel = "|     Identisch     : ", .sizeLabel = "|     Identisch     : ", .tag = "=", .afterOpLetter = true,
     .logs = &FS::logOverwritten, .withTarget = true, .space = TargetSpace::Takes, .runLine = RunLine::Copied},
    {.counts = FileClass::ArchiveCopy, .count = &FC::ArcCount, .size = &FC::ArcSize,
     .countLabel = "|     Archiviert    : ", .sizeLabel = "|     Archiviert    : ", .tag = "A+",
     .logs = &FS::logArchived},
    {.counts = FileClass::VersionCopy, .count = &FC::VerCount, .size = &FC::VerSize,
     .countLabel = "|     Versioniert   : ", .sizeLabel = "|     Versioniert   : ", .tag = "V+",
     .logs = &FS::logVersioned},
    {.counts = FileClass::Delete, .count = &FC::DelCount, .size = &FC::DelSize, .countLabel = "|     Gelöscht      : ",
     .sizeLabel = "|     Gelöscht      : ", .tag = "D-", .logs = &FS::logDeleted, .space = TargetSpace::Frees,
     .runLine = RunLine::Deleted, .walkedTreeTag = "Z-", .versionTreeTag = "V-"},
    {.counts = FileClass::Skip, .count = &FC::SkipCount, .size = &FC::SkipSize, .countLabel = "|     Übersprungen  : ",
     .sizeLabel = "|     Übersprungen  : ", .tag = "=", .afterOpLetter = true, .logs = &FS::logSkipped,
     .runLine = RunLine::Skipped},
    {.event = WalkEvent::Filtered, .count = &FC::FiltCount, .size = &FC::FiltSize,
     .countLabel = "|     Gefiltert     : ", .sizeLabel = "|     Gefiltert     : "},
    // A file whose version copy was the whole work: copied for the line a run ends with,
    // no line of its own in the statistics block (its version copy has one).
    {.counts = FileClass::VersionOnly, .count = &FC::VersionOnlyCount, .runLine = RunLine::Copied},
}};

// The row of each class and event by its number (-1: no row counts it), so that a file's
// count finds its row without a search.
template <typename Key, std::size_t N, std::optional<Key> FileCountRow::*field>
constexpr std::array<int, N> RowIndex() {
  std::array<int, N> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (const std::optional<Key>& k = kRows[i].*field) index[static_cast<std::size_t>(*k)] = static_cast<int>(i);
  return index;
}
constexpr auto kRowOfClass = RowIndex<FileClass, kFileClassCount, &FileCountRow::counts>();
constexpr auto kRowOfEvent = RowIndex<WalkEvent, 2, &FileCountRow::event>();

// Each row counts one class or one event, and none is counted by two rows.
constexpr bool EachKeyOneRow() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const FileCountRow& r = kRows[i];
    if (r.counts.has_value() == r.event.has_value()) return false;
    const int found = r.counts ? kRowOfClass[static_cast<std::size_t>(*r.counts)]
                               : kRowOfEvent[static_cast<std::size_t>(*r.event)];
    if (found != static_cast<int>(i)) return false;
  }
  for (const int row : kRowOfEvent)
    if (row < 0) return false;
  return true;
}
static_assert(EachKeyOneRow(), "kRows must count each FileClass in one row at most and each WalkEvent in one row");

}  // namespace

std::span<const FileCountRow> FileCountRows() { return kRows; }

const FileCountRow* FileCountRowOf(FileClass c) {
  const int row = kRowOfClass[static_cast<std::size_t>(c)];
  return row < 0 ? nullptr : &kRows[static_cast<std::size_t>(row)];
}

const FileCountRow& FileCountRowOf(WalkEvent e) { return kRows[static_cast<std::size_t>(kRowOfEvent[static_cast<std::size_t>(e)])]; }

const char* FileCountTag(const FileCountRow& row, PassMode mode) {
  if (!UsesDeleteStep(mode)) return row.tag;
  const char* tree = mode == PassMode::MirrorVersions ? row.versionTreeTag : row.walkedTreeTag;
  return tree ? tree : row.tag;
}

void Tally(FileCounters& f, const FileCountRow& row, Currency size) {
  ++(f.*row.count);
  if (row.size) f.*row.size += size;
}

void Untally(FileCounters& f, const FileCountRow& row, Currency size) {
  --(f.*row.count);
  if (row.size) f.*row.size -= size;
}

void ResetTally(FileCounters& f, const FileCountRow& row) {
  f.*row.count = 0;
  if (row.size) f.*row.size = 0;
}

void TakeSpace(BlockCounters& b, const FileCountRow& row, Currency block, Currency targetBlock) {
  switch (row.space) {
    case TargetSpace::Takes:
      ++b.DateiIst;
      b.BlockIst += block;
      break;
    case TargetSpace::Frees:
      --b.DateiIst;
      b.BlockIst -= targetBlock;
      break;
    case TargetSpace::Untouched:
      break;
  }
}

long long ProcessedFiles(const FileCounters& f) {
  long long n = 0;
  for (const FileCountRow& row : kRows)
    if (row.space != TargetSpace::Untouched) n += f.*row.count;
  return n;
}

Currency CopiedSize(const FileCounters& f) {
  Currency n = 0;
  for (const FileCountRow& row : kRows)
    if (row.space == TargetSpace::Takes && row.size) n += f.*row.size;
  return n;
}

void RunFileTotals::Add(const FileCounters& f) {
  for (const FileCountRow& row : kRows) {
    const long long n = f.*row.count;
    switch (row.runLine) {
      case RunLine::Copied: copied += n; break;
      case RunLine::Skipped: skipped += n; break;
      case RunLine::Deleted: deleted += n; break;
      case RunLine::None: break;
    }
  }
  copied -= f.CopyMetAgainCount;
  skipped -= f.SkipMetAgainCount;
}

}  // namespace kv
