// The per-file steps of the passes. DoCopyFile (passes 1, 3, 4, 6) and DoDelFile
// (passes 2, 5, 7) decide what happens with the file the walk handed over. The copy,
// move, archive, version and delete actions with their counters are not part of this
// file yet: a file that is to be acted on gets its verdict line in the file memo, a
// file that is skipped is counted and logged as skipped.
#include "engine/CopyPass.h"

#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/NumberFormat.h"
#include "foundation/Trace.h"
#include "jobs/ErrorReport.h"

namespace kv {

std::string FileProtocolLine(const Engine& engine, const std::string& tag, const std::string& path,
                             bool withTarget) {
  const RunDisplay& d = engine.Display;
  std::string line = tag + "\t" + path + "\t" + d.AktDatum + "\t" + FormatCurrWidth(16, 3, d.AktSize) + " KB";
  if (withTarget) line += "\t" + d.ZielDatum + "\t" + FormatCurrWidth(16, 3, d.ZielSize) + " KB";
  return line;
}

std::string VerdictLine(int verdict, const std::string& walked, const std::string& counterpart) {
  return "Urteil " + std::to_string(verdict) + "\t" + walked + "\t" + counterpart;
}

void Engine::DoCopyFile() {
  const FindRecord& d = *File.Data;
  const std::string walked = File.Path + d.Name;
  if (Checked("doitLog")) MemoAdd(Log().dxMemoFile, ": " + walked);

  int verdict;
  std::string targetFolder;
  std::string versionFolder;
  if (FolderExcluded) {
    verdict = -1;
  } else if (NulTarget) {
    verdict = 1;
    targetFolder = Display.AktZiel;
  } else {
    if (Checked("OptOnePfad") && Checked("OptGrpPfad")) {
      // The file's date chooses its group folder.
      const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
      GroupText = DateTextSep("/", written < 0 ? Now() : written);
      bool skipDir = false;
      FileScan1ChDir(CurSourceFolder, *File.cancel, skipDir);
      GroupText.clear();
      targetFolder = CurTargetFolder;
    } else {
      targetFolder = IncludeBackslashW(Expand(Display.AktZiel));
      if (Checked("OptVersion")) versionFolder = IncludeBackslashW(Expand(Display.AktVersion));
    }
    verdict = ChkOptions(d, walked, targetFolder + d.Name, versionFolder + d.Name);
  }

  // Archive-bit day rule: outside the full-backup days only files changed since the
  // reference are taken.
  if (verdict > 0 && CheckedOrGrayed("OptArchivBit") &&
      !O("OptArchivBitWTVoll").ItemChecked(IsoDayOfWeek(RunStartStamp) - 1)) {
    const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
    if (written < ArchiveBitReference) verdict = 0;
  }
  File.FileVerdict = verdict;

  if (verdict < 1) {
    File.FileVerdict = 0;
    if (Checked("skipLog")) MemoAdd(Log().dxMemoFile, FileProtocolLine(*this, OpLetter + "=", walked, false));
    ++Files.SkipCount;
    Files.SkipSize += FindDataSizeKB(d);
  } else {
    MemoAdd(Log().dxMemoFile, VerdictLine(verdict, walked, targetFolder + d.Name));
  }
  Anzeige("DoCopyFile");
}

void Engine::DoDelFile() {
  const FindRecord& d = *File.Data;
  const std::string walked = File.Path + d.Name;
  if (Checked("doitLog")) MemoAdd(Log().dxMemoFile, ": " + walked);

  int decision = 0;
  if (FolderExcluded) {
    decision = 0;
  } else if (PassMode == 5) {
    decision = ChkOptionsAge(d, AgeReference) ? 1 : 0;
    if (decision > 0) decision = ChkOptionsAtr(d, walked, SourceAttrMask) ? 1 : 0;
    if (decision > 0) decision = ChkOverwriteAtr(&d) ? 1 : 0;
  } else {
    FindRecord counterpart;
    const bool fullDay = O("OptArchivBitWTVoll").ItemChecked(IsoDayOfWeek(RunStartStamp) - 1);
    if (CheckedOrGrayed("OptArchivBit") && !fullDay)
      decision = 1;
    else if (getZielInfo(CurTargetFolder + d.Name, counterpart) || FileExistsW(CurTargetFolder + d.Name))
      decision = 0;
    else
      decision = ChkOverwriteAtr(&d) ? 1 : 0;
  }
  File.FileVerdict = decision;

  if (decision < 1) {
    if (Checked("skipLog")) MemoAdd(Log().dxMemoFile, FileProtocolLine(*this, OpLetter + "=", walked, false));
    ++Files.SkipCount;
    Files.SkipSize += FindDataSizeKB(d);
  } else {
    MemoAdd(Log().dxMemoFile, VerdictLine(decision, walked, CurTargetFolder + d.Name));
  }
  Anzeige("DoDelFile");
}

}  // namespace kv
