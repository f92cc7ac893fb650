// The per-file step of the copy passes 1, 3, 4 and 6: verdict, archive-bit day rule,
// skip, the user's space limit, the file's paths, the action and its accounting with
// one protocol line per logged file. The actions themselves are in CopyActions.cpp and
// DeletePass.cpp.
#include "engine/CopyPass.h"

#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
#include "foundation/LastError.h"
#include "foundation/NumberFormat.h"
#include "foundation/PathParts.h"
#include "foundation/Stopwatch.h"
#include "foundation/Trace.h"
#include "jobs/options/JobVariables.h"
#include "jobs/state/ErrorReport.h"
#include "platform/DosAttributes.h"

namespace kv {

std::string FileProtocolLine(const Engine& engine, const std::string& tag, const std::string& path,
                             bool withTarget) {
  const RunDisplay& d = engine.Display;
  std::string line = tag + "\t" + path + "\t" + d.AktDatum.str() + "\t" + FormatCurrWidth(16, 3, d.AktSize) + " KB";
  if (withTarget) line += "\t" + d.ZielDatum.str() + "\t" + FormatCurrWidth(16, 3, d.ZielSize) + " KB";
  return line;
}

std::string FlatTargetPrefix(const std::string& folder) {
  std::string s = folder;
  const std::size_t unc = s.find("//");
  if (unc != std::string::npos) s.erase(unc, 2);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == '/') {
      out += '_';
      ++i;
    } else {
      out += s[i] == '/' ? '_' : s[i];
    }
  }
  return out;
}

bool FullBackupDay(Engine& engine) {
  return engine.O("OptArchivBitWTVoll").ItemChecked(IsoDayOfWeek(engine.RunStartStamp) - 1);
}

void Engine::MakeFileTargetDir(const std::string& folder) {
  dbg(app_, 181);
  if (NulTarget) {
    dbg(app_, 189);
    return;
  }
  // A test run writes nothing, folders included.
  if (Checked("OptTest")) return;
  // Files come folder by folder: a folder found or made for the previous file needs no
  // second look until the walk enters another folder.
  if (!folder.empty() && (folder == madeFolder_ || folder == failedFolder_)) return;
  if (MakeTargetFolder(folder)) madeFolder_ = folder;
  dbg(app_, 186);
}

bool Engine::MakeTargetFolder(const std::string& folder) {
  dbg(app_, 182);
  const bool log = CheckedOrGrayed("DirLog");
  // Made below its root without following a link: a link where the source has a
  // folder is an error here, not a way to write elsewhere.
  int made = 0;
  if (FileScan1.MakeFolder(folder, &made)) {
    dbg(app_, 183);
    if (made == 0) return true;
    ++Dirs.mdCount;
    if (log) MemoAdd(Log().dxMemoDir, "MD -OK- " + folder);
    return true;
  }
  dbg(app_, 184);
  const std::string reason = CopyErrorText();
  failedFolder_ = folder;  // reported once; each file of it then fails on its own
  ++app_.ErrorCountAll;
  ++app_.ErrorCount;
  if (log) MemoAdd(Log().dxMemoDir, "MD FEHL " + folder);
  dbg(app_, 185);
  FehlerOK(app_, "MD " + folder + kCRLF + reason);
  return false;
}

const std::string& Engine::VerdictFolder(const std::string& shown, ExpandedFolder& memo) {
  // The folder text changes only with the walk's folder, so its expansion is kept while
  // it holds no job variable (whose values may change from file to file).
  if (memo.fixed && !ExpanderSet() && memo.shown == shown) return memo.folder;
  memo.fixed = !ExpanderSet() && !MayHoldJobVariables(shown);
  memo.shown = shown;
  memo.folder = IncludeBackslashW(ExpandWalkedFolder(shown));
  return memo.folder;
}

void Engine::DoCopyFile() {
  const FindRecord& d = *File.Data;
  // The file step is never re-entered, so its paths can live in buffers that keep their
  // room from file to file.
  std::string& walked = filePaths_.walked;
  walked.assign(File.Path).append(d.Name);
  auto Outcome = [this](const std::string& path, FileOutcome o) {
    Files.Outcomes.Record(Session().JobIndex, SourceRoot, path, o);
  };
  StringList& fileMemo = Log().dxMemoFile;
  if (Checked("doitLog")) MemoAdd(fileMemo, ": " + walked);

  const bool flat = Checked("OptOnePfad");
  const bool grouped = flat && Checked("OptGrpPfad");
  // The date grouping: the file's write date chooses the group folders.
  auto groupByDate = [&] {
    const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
    GroupText = DateTextSep("/", written < 0 ? Now() : written);
    bool skipDir = false;
    FileScan1ChDir(CurSourceFolder, *File.cancel, skipDir);
    GroupText.clear();
  };

  // ---- verdict -------------------------------------------------------------------
  int verdict;
  if (FolderExcluded) {
    verdict = -1;
  } else if (NulTarget) {
    verdict = 1;
  } else {
    std::string& target = filePaths_.verdictTarget;
    std::string& version = filePaths_.verdictVersion;
    version.clear();
    if (grouped) {
      groupByDate();
      target.assign(CurTargetFolder);
    } else {
      target.assign(VerdictFolder(Display.AktZiel, filePaths_.target));
      if (Checked("OptVersion")) version.assign(VerdictFolder(Display.AktVersion, filePaths_.version));
    }
    target.append(d.Name);
    version.append(d.Name);
    verdict = ChkOptions(d, walked, target, version);
    if (verdict == kVerdictTargetIsFolder) {
      FehlerOK(app_, "Kopieren " + kCR + walked + kCR + target + kCRLF +
                         "Im Ziel gibt es einen Ordner mit dem Namen dieser Datei; er wird nicht ersetzt. "
                         "Benennen Sie den Ordner oder die Datei um.");
      ++app_.ErrorCountAll;
      ++app_.ErrorCount;
      app_.ErrorSize += FindDataSizeKB(d);
      Outcome(walked, FileOutcome::Failed);
      Anzeige("DoCopyFile");
      return;
    }
  }
  const bool zeroFromStart = verdict == 0;

  // Archive-bit day rule: outside the full-backup days only files changed since the
  // reference are taken.
  const bool archiveBit = CheckedOrGrayed("OptArchivBit");
  if (verdict > 0 && archiveBit && !FullBackupDay(*this)) {
    const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
    if (written < ArchiveBitReference) verdict = 0;
  }
  File.FileVerdict = verdict;

  const Currency size = FindDataSizeKB(d);

  // ---- a move cut short -------------------------------------------------------------
  // A move killed between its copy and the removal of its source left both: the target
  // is current, and when it holds the source's bytes the source goes now, as the move
  // would have removed it.
  if (verdict == 0 && targetCurrent_ && !FolderExcluded && !NulTarget && Checked("OptMove") && !Checked("OptTest")) {
    const std::string& target = filePaths_.verdictTarget;
    switch (FileScan1.RemoveSourceOfEqualTarget(walked, target)) {
      case TFileScan::SourceOfEqualTarget::Removed:
        if (Checked("OverLog")) MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + "=", walked, true));
        ++Files.OverCount;
        Files.OverSize += size;
        Outcome(walked, FileOutcome::Copied);
        Anzeige("DoCopyFile");
        return;
      case TFileScan::SourceOfEqualTarget::NotEqual:
        break;  // a skip, as for a copy
      case TFileScan::SourceOfEqualTarget::Failed:
        FehlerOK(app_, "Verschieben " + kCR + walked + kCR + target + kCRLF + CopyErrorText());
        ++app_.ErrorCountAll;
        ++app_.ErrorCount;
        app_.ErrorSize += size;
        Outcome(walked, FileOutcome::Failed);
        Anzeige("DoCopyFile");
        return;
    }
  }

  // ---- skip ------------------------------------------------------------------------
  if (verdict < 1) {
    verdict = 0;
    File.FileVerdict = 0;
    // A test run changes nothing, the source's attributes included.
    if (zeroFromStart && archiveBit && FullBackupDay(*this) && (d.Attributes & faArchive) && !Checked("OptTest"))
      ArchivBitHandler(walked);
    if (Checked("skipLog")) MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + "=", walked, false));
    ++Files.SkipCount;
    Files.SkipSize += size;
    Outcome(walked, FileOutcome::Skipped);
    Anzeige("DoCopyFile");
    return;
  }

  // ---- the user's space limit ------------------------------------------------------
  const std::int64_t unit = Value("ZielBlock");
  const Currency block = FindDataSizeRoundKB(d, unit);
  const Currency targetBlock = FindDataSizeRoundKB(TargetFindData, unit);
  const Currency added = verdict == 1 ? block : block - targetBlock;
  if (Checked("OptZielMax") && Blocks.BlockIst + added >= Blocks.BlockSoll) {
    ++Blocks.DateiFehl;
    Blocks.BlockFehl += block;
    if (Checked("ErrorLog")) MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " Benutzerlimit " + walked);
    ++app_.ErrorCountAll;
    ++app_.ErrorCount;
    app_.ErrorSize += size;
    Outcome(walked, FileOutcome::Failed);
    Anzeige("DoCopyFile");
    return;
  }

  // ---- the file's folders ------------------------------------------------------------
  std::string targetFolder;
  std::string versionFolder;
  std::string sub;
  std::string archive1Folder;
  std::string archive2Folder;
  const bool version = Checked("OptVersion");
  const bool archive1 = Checked("OptArchiv");
  const bool archive2 = Checked("OptArchiv2");
  if (TargetRootHasVar || VersionRootHasVar || ArchiveRootHasVar) AddFileRoots();
  if (flat) {
    if (grouped) {
      groupByDate();
    } else {
      std::string folder;
      if (Checked("OptQuellAll")) {
        folder = ExtractPathW(CurSourceFolder);
      } else if (Checked("OptQuelPfad")) {
        folder = PathWithoutDrive(CurSourceFolder);
      }
      if (!folder.empty()) sub = FlatTargetPrefix(folder);
    }
    auto take = [&](const char* option, std::string& field) {
      std::string f = IncludeBackslashW(ExpandWalkedFolder(field));
      if (option) ShowCurrent(option, field, f);
      else field = f;
      MakeFileTargetDir(f);
      return f;
    };
    targetFolder = take("AktZiel", Display.AktZiel);
    if (version) versionFolder = take(nullptr, Display.AktVersion);
    if (archive1) archive1Folder = take(nullptr, Display.AktArchiv);
    if (archive2) archive2Folder = take(nullptr, Display.AktArchiv2);
  } else {
    targetFolder = TargetRootHasVar ? ExpandWalkedFolder(CurTargetFolder) : CurTargetFolder;
    ShowCurrent("AktZiel", Display.AktZiel, targetFolder);
    MakeFileTargetDir(targetFolder);
    if (version)
      Display.AktVersion = versionFolder = VersionRootHasVar ? ExpandWalkedFolder(CurVersionFolder) : CurVersionFolder;
    if (archive1)
      Display.AktArchiv = archive1Folder = ArchiveRootHasVar ? ExpandWalkedFolder(CurArchiveFolder) : CurArchiveFolder;
    if (archive2)
      Display.AktArchiv2 = archive2Folder = CurArchive2Folder;
    if (Debug1) {
      DebugTrace("zPath1 " + CurTargetFolder);
      DebugTrace("zPath2 " + targetFolder);
    }
  }
  const std::string name = sub + d.Name;
  const std::string targetFile = targetFolder + name;
  const std::string versionFile = versionFolder + name;
  const std::string archive1File = archive1Folder + name;
  const std::string archive2File = archive2Folder + name;

  // ---- the action ---------------------------------------------------------------------
  StartUhr(1);
  bool ok;
  if (verdict == 9 && !DeleteGuardHolds()) {
    HaltUhr(1);
    Anzeige("DoCopyFile");
    return;
  }
  if (verdict == 9) {
    if (Debug2) DebugTrace("DoDelFile_1 " + targetFile);
    ok = ArchiveDeleteTarget(targetFile, archive1File, archive2File, versionFile);
  } else {
    if (Debug2) DebugTrace("DoCopyFile_1 " + walked);
    ok = CopyAction(walked, targetFile, archive1File, versionFile);
  }
  HaltUhr(1);

  // ---- accounting ----------------------------------------------------------------------
  if (ok) {
    if (File.ArchiveFlag > 0) {
      if (Checked("ArcLog")) MemoAdd(fileMemo, FileProtocolLine(*this, "A+", walked, false));
      ++Files.ArcCount;
      Files.ArcSize += size;
    }
    if (File.VersionFlag > 0) {
      if (Checked("VerLog")) MemoAdd(fileMemo, FileProtocolLine(*this, "V+", walked, false));
      ++Files.VerCount;
      Files.VerSize += size;
    }
    auto syncRow = [&](Currency targetSize, const std::string& targetDate) {
      SyncListAdd(File.Path, targetFolder, name, targetSize, Display.AktSize, targetDate, Display.AktDatum);
    };
    switch (verdict) {
      case 1:
        ++Blocks.DateiIst;
        Blocks.BlockIst += block;
        if (Checked("CopyLog")) MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + "+", walked, false));
        ++Files.CopyCount;
        Files.CopySize += size;
        Outcome(walked, FileOutcome::Copied);
        syncRow(0, std::string());
        break;
      case 2:
      case 3:
      case 4: {
        ++Blocks.DateiIst;
        Blocks.BlockIst += block;
        static const char* const kTags[] = {">", "<", "="};
        static const char* const kLogs[] = {"UpdateLog", "DownLog", "OverLog"};
        if (Checked(kLogs[verdict - 2]))
          MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + kTags[verdict - 2], walked, true));
        long long* counts[] = {&Files.UpdateCount, &Files.DownCount, &Files.OverCount};
        Currency* sizes[] = {&Files.UpdateSize, &Files.DownSize, &Files.OverSize};
        ++*counts[verdict - 2];
        *sizes[verdict - 2] += size;
        Outcome(walked, FileOutcome::Copied);
        syncRow(Display.ZielSize, Display.ZielDatum);
        break;
      }
      case 9:
        --Blocks.DateiIst;
        Blocks.BlockIst -= targetBlock;
        if (Checked("DelLog")) MemoAdd(fileMemo, FileProtocolLine(*this, "D-", CurTargetFolder + d.Name, false));
        syncRow(Display.ZielSize, Display.ZielDatum);
        ++Files.DelCount;
        Files.DelSize += size;
        Outcome(walked, FileOutcome::Deleted);
        break;
      default:  // 7: the version copy was the whole work
        break;
    }
  } else {
    ++app_.ErrorCountAll;
    ++app_.ErrorCount;
    app_.ErrorSize += size;
    ++Blocks.DateiFehl;
    Blocks.BlockFehl += block;
    Outcome(walked, FileOutcome::Failed);
  }
  Anzeige("DoCopyFile");
}

}  // namespace kv
