// The per-file step of the delete passes 2 (mirror), 5 (delete by filter) and 7 (mirror
// of the version folder), the archive-and-delete action they share with pass 6, the
// Sync tab's rows of a test run.
#include <cerrno>

#include "engine/CopyPass.h"
#include "engine/walk/Counterpart.h"
#include "engine/MemoText.h"
#include "foundation/FileHelpers.h"
#include "foundation/Stopwatch.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The counterpart from the names the walk's workers listed of its folder (in the plain
// layout), else from a look of its own; err: errno of a look that failed.
CounterpartState CounterpartOf(TFileScan& walk, const std::string& path, int& err) {
  if (TargetListing* names = walk.TargetRecords()) {
    const NamesAnswer a = CounterpartFromNames(*names, path, walk.ReportedListedName());
    if (a == NamesAnswer::Present) return CounterpartState::Present;
    if (a == NamesAnswer::Absent) return CounterpartState::Absent;
  }
  const CounterpartLook look = LookAtCounterpart(path);
  err = look.err;
  return look.state;
}

}  // namespace

void Engine::SyncListAdd(const std::string& walked, const std::string& counterpart, const std::string& name,
                         Currency counterpartSize, Currency walkedSize, const std::string& counterpartDate,
                         const std::string& walkedDate) {
  if (!FileStep().testRun) return;
  if (Debug1) DebugTrace("synclist kvnmode " + std::to_string(static_cast<int>(PassMode)));
  SyncRow row;
  row.Name = name;
  // These passes walk the target: its counterpart is the source.
  const bool walksTarget = WalksTargetSide(PassMode);
  if (PassMode == kv::PassMode::CopyBack) {
    row.Todo = SyncRow::CopyToSource;
    row.SourceFolder = counterpart;
  } else if (walksTarget) {
    row.Todo = SyncRow::DeleteTarget;
  } else {
    row.Todo = SyncRow::CopyToTarget;
    row.SourceFolder = walked;
  }
  row.TargetFolder = walksTarget ? walked : counterpart;
  row.SourceDate = walksTarget ? counterpartDate : walkedDate;
  row.TargetDate = walksTarget ? walkedDate : counterpartDate;
  row.SourceSize = walksTarget ? counterpartSize : walkedSize;
  row.TargetSize = walksTarget ? walkedSize : counterpartSize;
  Services().SyncList->SyncListAdd(*this, row);
}

bool Engine::ArchiveDeleteTarget(const std::string& file, const std::string& archive1, const std::string& archive2,
                                 int& archiveCopies) {
  bool ok = true;
  const FileStepSettings& s = FileStep();
  if (s.testRun) return ok;
  if (s.archive2)
    ok = CopyAside(file, archive2, archiveCopies, "Archivieren2 ", "Archivpfad2 ");
  else if (s.archive)
    ok = CopyAside(file, archive1, archiveCopies, "Archivieren1 ", "Archivpfad1 ");
  if (ok) {
    ok = Write(copier::DeleteFile{file}, {{"Löschen ", file}}).ok();
  }
  return ok;
}

void Engine::DoDelFile(WalkedFile& file) {
  const FindRecord& d = file.record;
  const std::string& walked = file.path;
  StringList& fileMemo = Log().dxMemoFile;
  const FileStepSettings& s = FileStep();
  if (s.logEachFile) MemoAdd(fileMemo, ": " + ShownPath(walked));

  bool decision = false;
  int unknown = 0;  // errno of a counterpart that could not be looked at
  std::string counterpart;
  if (FolderExcluded) {
    decision = false;
  } else if (PassMode == kv::PassMode::DeleteSource) {
    decision = ChkOptionsAge(d, AgeReference) && ChkOptionsAtr(d, walked, SourceAttrMask) && ChkOverwriteAtr(&d);
  } else {
    counterpart.assign(Folders.CurTargetFolder).append(d.Name);
    if (s.archiveBit != CheckState::Unchecked && !s.fullBackupDay)
      decision = true;
    else
      switch (CounterpartOf(FileScan1, counterpart, unknown)) {
        case CounterpartState::Present:
          decision = false;
          break;
        case CounterpartState::Unknown:
          break;  // a folder of the source that cannot be read is not an empty one
        case CounterpartState::Absent:
          decision = ChkOverwriteAtr(&d);
          break;
      }
  }
  const Currency size = FindDataSizeKB(d);

  if (unknown != 0) {
    const std::string reason = Status::FromErrno(unknown).text;
    FehlerOK(app_, "Löschen " + ShownPath(walked) + kCRLF + "Gegenstück nicht prüfbar, nicht gelöscht: " +
                       ShownPath(counterpart) + kCRLF +
                       reason);
    app_.CountFailedFile(size);
    Anzeige("DoDelFile");
    return;
  }

  if (!decision) {
    CountFile(FileClass::Skip, walked, size);
    Anzeige("DoDelFile");
    return;
  }

  // The roots are tested right before each file goes, not only once per pass.
  if (!DeleteGuardHolds(file.cancel)) {
    Anzeige("DoDelFile");
    return;
  }
  if (s.programBeforeFile) FileProgram(true);
  StartUhr(2);
  const bool ok =
      ArchiveDeleteTarget(walked, Folders.CurArchiveFolder + d.Name, Folders.CurArchive2Folder + d.Name, file.archiveCopies);
  HaltUhr(2);

  if (ok) {
    // The walked file is the one deleted: its own blocks are what the target frees.
    const FileCountRow& deleted = *FileCountRowOf(FileClass::Delete);
    const Currency block = FindDataSizeRoundKB(d, s.blockSize);
    TakeSpace(Blocks, deleted, block, block);
    if (file.archiveCopies > 0) CountFile(FileClass::ArchiveCopy, walked, size);
    CountFile(deleted, walked, size);
    SyncListAdd(file.folder, Folders.CurTargetFolder, d.Name, Display.ZielSize, Display.AktSize, Display.ZielDatum,
                Display.AktDatum);
    Display.ZielDatum.SetDate(d.LastWriteTime);
    Display.ZielSize = size;
    Display.ZielAttrib.SetAttributes(d.Attributes);
    if (s.programAfterFile) FileProgram(false);
  } else {
    app_.CountFailedFile(size);
  }
  Anzeige("DoDelFile");
}

}  // namespace kv
