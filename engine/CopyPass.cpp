// The per-file step of the copy passes 1, 3, 4 and 6: verdict, archive-bit day rule,
// skip, the user's space limit, the file's paths, the action and its accounting with
// one protocol line per logged file. The actions themselves are in CopyActions.cpp and
// DeletePass.cpp.
#include "engine/CopyPass.h"

#include "engine/FileCounts.h"
#include "engine/MemoText.h"
#include "foundation/DateUtils.h"
#include "foundation/FileHelpers.h"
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
  const RunDisplay& d = engine.Shown();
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
  // A failure is reported below, after its count.
  const CopyOutcome outcome = Write(copier::MakeFolder{folder, &made, like});
  if (outcome.ok()) {
    dbg(app_, 183);
    if (made == 0) return true;
    ++Dirs.mdCount;
    if (log) MemoAdd(Log().dxMemoDir, "MD -OK- " + ShownPath(folder));
    return true;
  }
  dbg(app_, 184);
  failedFolder_ = folder;  // reported once; each file of it then fails on its own
  app_.Count(ErrorKind::File);
  if (log) MemoAdd(Log().dxMemoDir, "MD FEHL " + ShownPath(folder));
  dbg(app_, 185);
  ReportWrite(outcome, {{"MD ", folder}});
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

void Engine::GroupByDate(WalkedFile& file) {
  // The date grouping: the file's write date chooses the group folders.
  const TDateTime written = TFileScan::FindDataDate(file.record.LastWriteTime);
  bool skipDir = false;
  FileScan1ChDir(Folders.CurSourceFolder, file.cancel, skipDir, DateTextSep("/", written < 0 ? Now() : written));
}

void Engine::DoCopyFile(WalkedFile& file) {
  const FindRecord& d = file.record;
  const std::string& walked = file.path;
  StringList& fileMemo = Log().dxMemoFile;
  const FileStepSettings& s = FileStep();
  if (s.logEachFile) MemoAdd(fileMemo, ": " + ShownPath(walked));

  const bool flat = s.flatTarget;
  const bool grouped = flat && s.groupByDate;
  const std::optional<ComparedFile> first = FileStepVerdict(file, grouped);
  if (!first) {
    Anzeige("DoCopyFile");
    return;
  }
  FileClass verdict = first->verdict.kind;
  const bool zeroFromStart = verdict == FileClass::Skip;

  // Archive-bit day rule: outside the full-backup days only files changed since the
  // reference are taken.
  const bool archiveBit = s.archiveBit != CheckState::Unchecked;
  if (Acts(verdict) && archiveBit && !s.fullBackupDay) {
    const TDateTime written = TFileScan::FindDataDate(d.LastWriteTime);
    if (written < ArchiveBitReference) verdict = FileClass::Skip;
  }

  const Currency size = FindDataSizeKB(d);

  if (verdict == FileClass::Skip && first->verdict.targetCurrent && !FolderExcluded && !NulTarget && s.move &&
      !s.testRun && SettleCutShortMove(walked, first->target, size)) {
    Anzeige("DoCopyFile");
    return;
  }

  // ---- skip ------------------------------------------------------------------------
  if (!Acts(verdict)) {
    // A test run changes nothing, the source's attributes included.
    if (zeroFromStart && archiveBit && s.fullBackupDay && (d.Attributes & faArchive) && !s.testRun)
      ArchivBitHandler(walked);
    CountFile(FileClass::Skip, walked, size);
    NoteSyncSkip(walked, first->verdict.targetThere);
    Anzeige("DoCopyFile");
    return;
  }

  // ---- the user's space limit ------------------------------------------------------
  const std::int64_t unit = s.blockSize;
  const Currency block = FindDataSizeRoundKB(d, unit);
  const Currency targetBlock = FindDataSizeRoundKB(first->verdict.target, unit);
  const Currency added = verdict == FileClass::New ? block : block - targetBlock;
  if (s.userLimit && Blocks.BlockIst + added >= Blocks.BlockSoll) {
    ++Blocks.DateiFehl;
    Blocks.BlockFehl += block;
    if (s.logErrors) MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " Benutzerlimit " + ShownPath(walked));
    FileFailed(size);
    Anzeige("DoCopyFile");
    return;
  }

  const FileTargets t = FileStepTargets(file, flat, grouped);

  // ---- the action ---------------------------------------------------------------------
  StartUhr(1);
  bool ok;
  if (verdict == FileClass::Delete && !DeleteGuardHolds(file.cancel)) {
    HaltUhr(1);
    Anzeige("DoCopyFile");
    return;
  }
  if (verdict == FileClass::Delete) {
    if (Debug2) DebugTrace("DoDelFile_1 " + t.target);
    ok = ArchiveDeleteTarget(t.target, t.archive1, t.archive2, file.archiveCopies);
  } else {
    if (Debug2) DebugTrace("DoCopyFile_1 " + walked);
    NoteDeferredCopies(verdict, t, size, block);
    ok = CopyAction(file, verdict, t.target, t.archive1, t.version);
    Copier1.ClearCommitNotes();
  }
  HaltUhr(1);

  if (ok) {
    CountDoneFile(file, verdict, t, size, block, targetBlock);
  } else {
    FileFailed(size);
    ++Blocks.DateiFehl;
    Blocks.BlockFehl += block;
  }
  Anzeige("DoCopyFile");
}

// ---- verdict -------------------------------------------------------------------------
std::optional<Engine::ComparedFile> Engine::FileStepVerdict(WalkedFile& file, bool grouped) {
  ComparedFile compared;
  if (FolderExcluded) {
    compared.verdict.kind = FileClass::Excluded;
    return compared;
  }
  if (NulTarget) {
    compared.verdict.kind = FileClass::New;
    return compared;
  }
  const FindRecord& d = file.record;
  std::string& target = compared.target;
  std::string version;
  if (grouped) {
    GroupByDate(file);
    target.assign(Folders.CurTargetFolder);
  } else {
    target.assign(VerdictFolder(Display.AktZiel, verdictTarget_));
    if (FileStep().version) version.assign(VerdictFolder(Display.AktVersion, verdictVersion_));
  }
  target.append(d.Name);
  version.append(d.Name);
  compared.verdict = ChkOptions(d, file.path, target, version);
  if (compared.verdict.kind == FileClass::TargetIsFolder) {
    FehlerOK(app_, "Kopieren " + kCR + ShownPath(file.path) + kCR + ShownPath(target) + kCRLF +
                       "Im Ziel gibt es einen Ordner mit dem Namen dieser Datei; er wird nicht ersetzt. "
                       "Benennen Sie den Ordner oder die Datei um.");
    FileFailed(FindDataSizeKB(d));
    return std::nullopt;
  }
  return compared;
}

// ---- a move cut short -------------------------------------------------------------------
bool Engine::SettleCutShortMove(const std::string& walked, const std::string& target, Currency size) {
  // A move killed between its copy and the removal of its source left both: the target
  // is current, and when it holds the source's bytes the source goes now, as the move
  // would have removed it.
  const CopyOutcome settled = Write(copier::SettleMove{walked, target}, {{"Verschieben ", walked, target}});
  if (settled.ok()) {
    CountFile(FileClass::Equal, walked, size);
    return true;
  }
  if (!settled.failed()) return false;  // a skip, as for a copy
  FileFailed(size);
  return true;
}

// ---- the file's folders ------------------------------------------------------------------
Engine::FileTargets Engine::FileStepTargets(WalkedFile& file, bool flat, bool grouped) {
  const FindRecord& d = file.record;
  FileTargets t;
  std::string sub;
  const FileStepSettings& s = FileStep();
  const bool version = s.version;
  const bool archive1 = s.archive;
  const bool archive2 = s.archive2;
  if (Folders.TargetRootHasVar || Folders.VersionRootHasVar || Folders.ArchiveRootHasVar) AddFileRoots();
  if (flat) {
    if (grouped) {
      GroupByDate(file);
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
    MakeFileTargetDir(t.folder, file.folder);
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
void Engine::CountFile(FileClass c, const std::string& path, Currency size) {
  if (const FileCountRow* row = FileCountRowOf(c)) CountFile(*row, path, size);
}

void Engine::CountFile(const FileCountRow& row, const std::string& path, Currency size) {
  const FileStepSettings& s = FileStep();
  if (const char* tag = FileCountTag(row, PassMode); tag && row.logs && s.*row.logs)
    MemoAdd(Log().dxMemoFile,
            FileProtocolLine(*this, row.afterOpLetter ? OpLetter + tag : std::string(tag), path, row.withTarget));
  Tally(Files, row, size);
}

void Engine::CountDoneFile(const WalkedFile& file, FileClass verdict, const FileTargets& t, Currency size,
                           Currency block, Currency targetBlock) {
  const std::string& walked = file.path;
  if (file.archiveCopies > 0) CountFile(FileClass::ArchiveCopy, walked, size);
  if (file.versionCopies > 0) CountFile(FileClass::VersionCopy, walked, size);
  const FileCountRow* row = FileCountRowOf(verdict);
  if (!row) return;
  TakeSpace(Blocks, *row, block, targetBlock);
  if (row->space == TargetSpace::Takes) NoteSyncCopy(walked, t.target);
  // A deleted target is logged by its own path, made only for its line.
  if (verdict == FileClass::Delete)
    CountFile(*row, FileStep().logDeleted ? Folders.CurTargetFolder + file.record.Name : std::string(), size);
  else
    CountFile(*row, walked, size);
  // Each file that reached or left the target is a row of the sync list: a new one
  // without a target before it.
  if (row->space == TargetSpace::Untouched) return;
  if (verdict == FileClass::New)
    SyncListAdd(file.folder, t.folder, t.name, 0, Display.AktSize, std::string(), Display.AktDatum);
  else
    SyncListAdd(file.folder, t.folder, t.name, Display.ZielSize, Display.AktSize, Display.ZielDatum, Display.AktDatum);
}

// ---- a two-way sync: each file once in the line a run ends with ----------------------
namespace {

std::uint64_t PathKey(const std::string& path) { return std::hash<std::string>{}(path); }

}  // namespace

void Engine::NoteSyncSkip(const std::string& walked, bool counterpartThere) {
  // The way back skips a file the source has: the copy pass meets it there, and its
  // verdict is the file's. The copy pass skips a file the way back has just copied: that
  // copy was the file's.
  const bool metAgain = PassMode == kv::PassMode::CopyBack
                            ? counterpartThere
                            : !copiedBack_.empty() && copiedBack_.contains(PathKey(walked));
  if (metAgain) ++Files.SkipMetAgainCount;
}

void Engine::NoteSyncCopy(const std::string& walked, const std::string& target) {
  if (PassMode == kv::PassMode::CopyBack) {
    copiedBack_.insert(PathKey(target));
  } else if (!copiedBack_.empty() && copiedBack_.contains(PathKey(walked))) {
    ++Files.CopyMetAgainCount;
  }
}

// ---- copies made final later ------------------------------------------------------------
void Engine::NoteDeferredCopies(FileClass verdict, const FileTargets& t, Currency size, Currency block) {
  // What the accounting raises for each copy of the action, to be taken back when that
  // copy cannot be made final at the end of its batch.
  if (!FileScan1.Plan.DeferCommit) return;
  if (verdict == FileClass::VersionOnly) {
    Copier1.NoteCommit(t.version, CommitNote{verdict, size, 0});
    return;
  }
  Copier1.NoteCommit(t.target, CommitNote{verdict, size, block});
  const FileStepSettings& s = FileStep();
  if (s.version) Copier1.NoteCommit(t.version, CommitNote{FileClass::VersionCopy, size, 0});
  if (s.archive) {
    Copier1.NoteCommit(t.archive1, CommitNote{FileClass::ArchiveCopy, size, 0});
    Copier1.KeepUntilArchived(t.target, t.archive1);
  }
}

}  // namespace kv
