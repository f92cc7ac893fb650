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
  std::string line = tag + "\t" + engine.ShownPath(path) + "\t" + d.AktDatum.str() + "\t" + FormatCurrWidth(16, 3, d.AktSize) + " KB";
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

void Engine::MakeFileTargetDir(const std::string& folder, const std::string& like) {
  dbg(app_, 181);
  if (NulTarget) {
    dbg(app_, 189);
    return;
  }
  // A test run writes nothing, folders included.
  if (FileStep().testRun) return;
  // Files come folder by folder: a folder found or made for the previous file needs no
  // second look until the walk enters another folder.
  if (!folder.empty() && (folder == madeFolder_ || folder == failedFolder_)) return;
  if (MakeTargetFolder(folder, like)) madeFolder_ = folder;
  dbg(app_, 186);
}

bool Engine::MakeTargetFolder(const std::string& folder, const std::string& like) {
  dbg(app_, 182);
  const bool log = FileStep().logFolders != CheckState::Unchecked;
  // Made below its root without following a link: a link where the source has a
  // folder is an error here, not a way to write elsewhere.
  int made = 0;
  const CopyOutcome outcome = writeFailure_.Note(Copier1.MakeFolder(folder, &made, like));
  if (outcome.ok()) {
    dbg(app_, 183);
    if (made == 0) return true;
    ++Dirs.mdCount;
    if (log) MemoAdd(Log().dxMemoDir, "MD -OK- " + ShownPath(folder));
    return true;
  }
  dbg(app_, 184);
  const std::string reason = writeFailure_.ReasonOf(outcome);
  failedFolder_ = folder;  // reported once; each file of it then fails on its own
  app_.Count(ErrorKind::File);
  if (log) MemoAdd(Log().dxMemoDir, "MD FEHL " + ShownPath(folder));
  dbg(app_, 185);
  FehlerOK(app_, "MD " + ShownPath(folder) + kCRLF + reason);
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

void Engine::FileFailed(Currency size) {
  app_.CountFailedFile(size);
}

void Engine::GroupByDate(const FindRecord& d) {
  // The date grouping: the file's write date chooses the group folders.
  const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
  GroupText = DateTextSep("/", written < 0 ? Now() : written);
  bool skipDir = false;
  FileScan1ChDir(Folders.CurSourceFolder, *File.cancel, skipDir);
  GroupText.clear();
}

void Engine::DoCopyFile() {
  const FindRecord& d = *File.Data;
  // The file step is never re-entered, so its paths can live in buffers that keep their
  // room from file to file.
  std::string& walked = filePaths_.walked;
  walked.assign(File.Path).append(d.Name);
  StringList& fileMemo = Log().dxMemoFile;
  const FileStepSettings& s = FileStep();
  if (s.logEachFile) MemoAdd(fileMemo, ": " + ShownPath(walked));

  const bool flat = s.flatTarget;
  const bool grouped = flat && s.groupByDate;
  const std::optional<int> first = FileStepVerdict(d, walked, grouped);
  if (!first) {
    Anzeige("DoCopyFile");
    return;
  }
  int verdict = *first;
  const bool zeroFromStart = verdict == 0;

  // Archive-bit day rule: outside the full-backup days only files changed since the
  // reference are taken.
  const bool archiveBit = s.archiveBit != CheckState::Unchecked;
  if (verdict > 0 && archiveBit && !s.fullBackupDay) {
    const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
    if (written < ArchiveBitReference) verdict = 0;
  }
  File.FileVerdict = verdict;

  const Currency size = FindDataSizeKB(d);

  if (verdict == 0 && targetCurrent_ && !FolderExcluded && !NulTarget && s.move && !s.testRun &&
      SettleCutShortMove(walked, size)) {
    Anzeige("DoCopyFile");
    return;
  }

  // ---- skip ------------------------------------------------------------------------
  if (verdict < 1) {
    verdict = 0;
    File.FileVerdict = 0;
    // A test run changes nothing, the source's attributes included.
    if (zeroFromStart && archiveBit && s.fullBackupDay && (d.Attributes & faArchive) && !s.testRun)
      ArchivBitHandler(walked);
    if (s.logSkipped) MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + "=", walked, false));
    ++Files.SkipCount;
    Files.SkipSize += size;
    Anzeige("DoCopyFile");
    return;
  }

  // ---- the user's space limit ------------------------------------------------------
  const std::int64_t unit = s.blockSize;
  const Currency block = FindDataSizeRoundKB(d, unit);
  const Currency targetBlock = FindDataSizeRoundKB(TargetFindData, unit);
  const Currency added = verdict == 1 ? block : block - targetBlock;
  if (s.userLimit && Blocks.BlockIst + added >= Blocks.BlockSoll) {
    ++Blocks.DateiFehl;
    Blocks.BlockFehl += block;
    if (s.logErrors) MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " Benutzerlimit " + ShownPath(walked));
    FileFailed(size);
    Anzeige("DoCopyFile");
    return;
  }

  const FileTargets t = FileStepTargets(d, flat, grouped);

  // ---- the action ---------------------------------------------------------------------
  StartUhr(1);
  bool ok;
  if (verdict == 9 && !DeleteGuardHolds()) {
    HaltUhr(1);
    Anzeige("DoCopyFile");
    return;
  }
  if (verdict == 9) {
    if (Debug2) DebugTrace("DoDelFile_1 " + t.target);
    ok = ArchiveDeleteTarget(t.target, t.archive1, t.archive2, t.version);
  } else {
    if (Debug2) DebugTrace("DoCopyFile_1 " + walked);
    NoteDeferredCopies(verdict, t, size, block);
    ok = CopyAction(walked, t.target, t.archive1, t.version);
    Copier1.ClearCommitNotes();
  }
  HaltUhr(1);

  if (ok) {
    CountDoneFile(verdict, walked, t, size, block, targetBlock);
  } else {
    FileFailed(size);
    ++Blocks.DateiFehl;
    Blocks.BlockFehl += block;
  }
  Anzeige("DoCopyFile");
}

// ---- verdict -------------------------------------------------------------------------
std::optional<int> Engine::FileStepVerdict(const FindRecord& d, const std::string& walked, bool grouped) {
  if (FolderExcluded) return -1;
  if (NulTarget) return 1;
  std::string& target = filePaths_.verdictTarget;
  std::string& version = filePaths_.verdictVersion;
  version.clear();
  if (grouped) {
    GroupByDate(d);
    target.assign(Folders.CurTargetFolder);
  } else {
    target.assign(VerdictFolder(Display.AktZiel, filePaths_.target));
    if (FileStep().version) version.assign(VerdictFolder(Display.AktVersion, filePaths_.version));
  }
  target.append(d.Name);
  version.append(d.Name);
  const int verdict = ChkOptions(d, walked, target, version);
  if (verdict == kVerdictTargetIsFolder) {
    FehlerOK(app_, "Kopieren " + kCR + ShownPath(walked) + kCR + ShownPath(target) + kCRLF +
                       "Im Ziel gibt es einen Ordner mit dem Namen dieser Datei; er wird nicht ersetzt. "
                       "Benennen Sie den Ordner oder die Datei um.");
    FileFailed(FindDataSizeKB(d));
    return std::nullopt;
  }
  return verdict;
}

// ---- a move cut short -------------------------------------------------------------------
bool Engine::SettleCutShortMove(const std::string& walked, Currency size) {
  // A move killed between its copy and the removal of its source left both: the target
  // is current, and when it holds the source's bytes the source goes now, as the move
  // would have removed it.
  const std::string& target = filePaths_.verdictTarget;
  const CopyOutcome settled = writeFailure_.Note(Copier1.RemoveSourceOfEqualTarget(walked, target));
  if (settled.ok()) {
    if (FileStep().logOverwritten) MemoAdd(Log().dxMemoFile, FileProtocolLine(*this, OpLetter + "=", walked, true));
    ++Files.OverCount;
    Files.OverSize += size;
    return true;
  }
  if (!settled.failed()) return false;  // a skip, as for a copy
  FehlerOK(app_, "Verschieben " + kCR + ShownPath(walked) + kCR + ShownPath(target) + kCRLF +
                     writeFailure_.ReasonOf(settled));
  FileFailed(size);
  return true;
}

// ---- the file's folders ------------------------------------------------------------------
Engine::FileTargets Engine::FileStepTargets(const FindRecord& d, bool flat, bool grouped) {
  FileTargets t;
  std::string sub;
  const FileStepSettings& s = FileStep();
  const bool version = s.version;
  const bool archive1 = s.archive;
  const bool archive2 = s.archive2;
  if (Folders.TargetRootHasVar || Folders.VersionRootHasVar || Folders.ArchiveRootHasVar) AddFileRoots();
  if (flat) {
    if (grouped) {
      GroupByDate(d);
    } else {
      std::string folder;
      if (s.prefixComputerPath) {
        folder = ExtractPathW(Folders.CurSourceFolder);
      } else if (s.prefixSourcePath) {
        folder = PathWithoutDrive(Folders.CurSourceFolder);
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
    t.folder = take("AktZiel", Display.AktZiel);
    if (version) t.version = take(nullptr, Display.AktVersion);
    if (archive1) t.archive1 = take(nullptr, Display.AktArchiv);
    if (archive2) t.archive2 = take(nullptr, Display.AktArchiv2);
  } else {
    t.folder = Folders.TargetRootHasVar ? ExpandWalkedFolder(Folders.CurTargetFolder) : Folders.CurTargetFolder;
    ShowCurrent("AktZiel", Display.AktZiel, t.folder);
    // The target folder mirrors the walked one, and takes its permission bits when made.
    MakeFileTargetDir(t.folder, File.Path);
    if (version)
      Display.AktVersion = t.version =
          Folders.VersionRootHasVar ? ExpandWalkedFolder(Folders.CurVersionFolder) : Folders.CurVersionFolder;
    if (archive1)
      Display.AktArchiv = t.archive1 =
          Folders.ArchiveRootHasVar ? ExpandWalkedFolder(Folders.CurArchiveFolder) : Folders.CurArchiveFolder;
    if (archive2)
      Display.AktArchiv2 = t.archive2 = Folders.CurArchive2Folder;
    if (Debug1) {
      DebugTrace("zPath1 " + Folders.CurTargetFolder);
      DebugTrace("zPath2 " + t.folder);
    }
  }
  t.name = sub + d.Name;
  t.target = t.folder + t.name;
  t.version += t.name;
  t.archive1 += t.name;
  t.archive2 += t.name;
  return t;
}

// ---- accounting ----------------------------------------------------------------------------
void Engine::CountDoneFile(int verdict, const std::string& walked, const FileTargets& t, Currency size,
                           Currency block, Currency targetBlock) {
  StringList& fileMemo = Log().dxMemoFile;
  const FileStepSettings& s = FileStep();
  if (File.ArchiveFlag > 0) {
    if (s.logArchived) MemoAdd(fileMemo, FileProtocolLine(*this, "A+", walked, false));
    ++Files.ArcCount;
    Files.ArcSize += size;
  }
  if (File.VersionFlag > 0) {
    if (s.logVersioned) MemoAdd(fileMemo, FileProtocolLine(*this, "V+", walked, false));
    ++Files.VerCount;
    Files.VerSize += size;
  }
  auto syncRow = [&](Currency targetSize, const std::string& targetDate) {
    SyncListAdd(File.Path, t.folder, t.name, targetSize, Display.AktSize, targetDate, Display.AktDatum);
  };
  switch (verdict) {
    case 1:
      ++Blocks.DateiIst;
      Blocks.BlockIst += block;
      if (s.logCopied) MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + "+", walked, false));
      ++Files.CopyCount;
      Files.CopySize += size;
      syncRow(0, std::string());
      break;
    case 2:
    case 3:
    case 4: {
      ++Blocks.DateiIst;
      Blocks.BlockIst += block;
      static const char* const kTags[] = {">", "<", "="};
      const bool logs[] = {s.logUpdated, s.logDowngraded, s.logOverwritten};
      if (logs[verdict - 2])
        MemoAdd(fileMemo, FileProtocolLine(*this, OpLetter + kTags[verdict - 2], walked, true));
      long long* counts[] = {&Files.UpdateCount, &Files.DownCount, &Files.OverCount};
      Currency* sizes[] = {&Files.UpdateSize, &Files.DownSize, &Files.OverSize};
      ++*counts[verdict - 2];
      *sizes[verdict - 2] += size;
      syncRow(Display.ZielSize, Display.ZielDatum);
      break;
    }
    case 9:
      --Blocks.DateiIst;
      Blocks.BlockIst -= targetBlock;
      if (s.logDeleted)
        MemoAdd(fileMemo, FileProtocolLine(*this, "D-", Folders.CurTargetFolder + File.Data->Name, false));
      syncRow(Display.ZielSize, Display.ZielDatum);
      ++Files.DelCount;
      Files.DelSize += size;
      break;
    default:  // 7: the version copy was the whole work
      ++Files.VersionOnlyCount;
      break;
  }
}

// ---- copies made final later ------------------------------------------------------------
void Engine::NoteDeferredCopies(int verdict, const FileTargets& t, Currency size, Currency block) {
  // What the accounting raises for each copy of the action, to be taken back when that
  // copy cannot be made final at the end of its batch.
  if (!FileScan1.Plan.DeferCommit) return;
  if (verdict == 7) {
    Copier1.NoteCommit(t.version, CommitNote{verdict, size, 0});
    return;
  }
  Copier1.NoteCommit(t.target, CommitNote{verdict, size, block});
  const FileStepSettings& s = FileStep();
  if (s.version) Copier1.NoteCommit(t.version, CommitNote{kNoteVersionCopy, size, 0});
  if (s.archive) {
    Copier1.NoteCommit(t.archive1, CommitNote{kNoteArchiveCopy, size, 0});
    Copier1.KeepUntilArchived(t.target, t.archive1);
  }
}

}  // namespace kv
