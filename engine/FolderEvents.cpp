// The folder and file events of the passes: current folders, the folder list, empty
// folders made and removed, the stop test and the free-space checks.
#include <unistd.h>

#include <exception>
#include <new>

#include "engine/MemoText.h"
#include "engine/Engine.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/NumberFormat.h"
#include "foundation/Stopwatch.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorReport.h"
#include "jobs/auto/ReleaseWindow.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The text after the first n characters; empty when it is not longer ("kept whole").
std::string After(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(n) : std::string(); }

// An empty part is found in every text, so an empty entry in DirTreeList covers all folders.
bool ContainsNoCase(const std::string& text, const std::string& part) {
  return AnsiLowerCase(text).find(AnsiLowerCase(part)) != std::string::npos;
}

std::string MB(Currency v) { return FormatCurrWidth(16, 3, v) + " MB"; }

Currency ToCurrency(long double v) { return static_cast<Currency>(v * kCurrencyScale); }

}  // namespace

// A pass that holds its rule in passRelease_ has that rule tested against the clock; otherwise
// ChkFreigabeZeit gets only app_ to work from. The result is the opposite of its answer.
bool Engine::ReleaseClosed() {
  // Asked at every file: without a rule the clock need not be read.
  if (passRelease_ && passRelease_->Unrestricted()) return false;
  return passRelease_ ? !ChkFreigabeZeit(app_, *passRelease_, Now()) : !ChkFreigabeZeit(app_);
}

// ChkDiskFree comes last because it asks the file system and, on a shortage, counts an error and
// writes a report. A run that is already halted or broken adds none of that.
bool Engine::StopTest(bool withDiskTest) {
  if (app_.HaltRequested()) return true;
  // A broken job (error limits, a drive that went away) ends the walk as well.
  if (app_.kvnBreak) return true;
  if (ReleaseClosed()) return true;
  if (withDiskTest && !ChkDiskFree()) return true;
  return false;
}

// Sets up the state for the folder just entered, and the order matters: the current folders come
// first, since the display, CheckExclude and MakeEmptyTargetDir read them, and FolderExcluded must
// be known before a target folder is made.
void Engine::FileScan1ChDir(const std::string& Name, bool& cancel, bool& skipDir, const std::string& group) {
  dbg(app_, 101);
  cancel = StopTest(false);
  if (group.empty()) ++Dirs.DirCount;
  Folders.CurSourceFolder = Name;
  madeFolder_.clear();
  failedFolder_.clear();
  const FileStepSettings& s = FileStep();
  // A flat target takes over nothing of the source path. Without date grouping or without a group
  // text the current target folders stay as they are; with both they are built from the roots as
  // written.
  if (s.flatTarget) {
    if (s.groupByDate && !group.empty()) {
      const int level = s.groupLevel;
      std::string grouping;
      // The level cuts the group text from the left: 4 characters for the year, 7 for year,
      // separator and month, all of it for the day. Another level leaves grouping empty, so the
      // folder is the root itself or the suffix folder below it.
      if (level == 1) grouping = group.substr(0, 4);
      else if (level == 2) grouping = group.substr(0, 7);
      else if (level == 3) grouping = group;
      const std::string& find = s.findText;
      if (s.groupSuffix && !find.empty()) {
        if (!grouping.empty() && grouping.back() != '/') grouping += "/";
        grouping += StripDrivePart(SafeSubPath(find));
      }
      auto folderOf = [&](const std::string& root) {
        std::string f = IncludeBackslashW(root);
        if (!grouping.empty()) f += IncludeBackslashW(grouping);
        return f;
      };
      Folders.CurTargetFolder = folderOf(s.targetPath);
      if (s.version && !s.versionPath.empty()) Folders.CurVersionFolder = folderOf(s.versionPath);
      if (s.archive && !s.archivePath.empty()) Folders.CurArchiveFolder = folderOf(s.archivePath);
      if (s.archive2 && !s.archive2Path.empty()) Folders.CurArchive2Folder = folderOf(s.archive2Path);
    }
  } else if (!s.everyTargetFolder) {
    // The part below the source root is hung under the other roots: with /src/ and /dst/, the
    // folder /src/a/b/ leaves a/b/ and gives /dst/a/b/. At the source root that part is empty and
    // the target is its own root.
    Folders.CurTargetFolder = Folders.TargetRoot + After(Folders.CurSourceFolder, Folders.SourceRoot.size());
    const std::string rel = After(Folders.CurTargetFolder, Folders.TargetRoot.size());
    if (s.version) Folders.CurVersionFolder = Folders.VersionRoot + rel;
    if (s.archive) Folders.CurArchiveFolder = Folders.ArchiveRoot + rel;
    if (s.archive2) Folders.CurArchive2Folder = Folders.Archive2Root + rel;
  }
  dbg(app_, 102);
  ShowCurrent("AktPfad", Display.AktPfad, Folders.CurSourceFolder);
  ShowCurrent("AktZiel", Display.AktZiel, Folders.CurTargetFolder);
  if (s.version && !s.versionPath.empty()) Display.AktVersion = Folders.CurVersionFolder;
  if (s.archive && !s.archivePath.empty()) Display.AktArchiv = Folders.CurArchiveFolder;
  if (s.archive2 && !s.archive2Path.empty()) Display.AktArchiv2 = Folders.CurArchive2Folder;
  if (s.logFolders == CheckState::Checked) MemoAdd(Log().dxMemoDir, "CD -OK- " + ShownPath(Folders.CurSourceFolder));
  dbg(app_, 103);
  // CheckExclude answers whether the folder is on the lists, so the include option reverses it.
  // With both options ticked the include option decides; with neither the lists are not looked at.
  if (!s.folderListInclude && !s.folderListExclude)
    FolderExcluded = false;
  else
    FolderExcluded = s.folderListInclude ? !CheckExclude() : CheckExclude();
  skipDir = FolderExcluded;
  dbg(app_, 104);
  if (!s.testRun && !FolderExcluded && CopiesTree(PassMode)) MakeEmptyTargetDir();
  dbg(app_, 105);
  Anzeige("FileScan1ChDir");
  dbg(app_, 106);
}

// Only the include option can cancel here. With the exclude option alone cancel stays false, and
// FileScan1ChDir judges each folder by itself.
void Engine::FileScan1ChkDir(const std::string& Name, bool& cancel) {
  dbg(app_, 121);
  cancel = FileStep().folderListInclude ? !CheckInclude(Name) : false;
  dbg(app_, 122);
}

// A folder passes when it lies below a tree entry or on the way down to one, which is why the
// entry is first cut to the folder's length. For the entry /a/b/, the folder /a/ is compared with
// /a/ and passes, /a/b/c/ contains the whole entry and passes, /x/ is compared with /a/ and fails.
// A DirOnlyList entry must equal the whole folder, letter case aside.
bool Engine::CheckInclude(const std::string& folder) {
  const std::string p = IncludeBackslashW(folder);
  for (const std::string& e : DirTreeList) {
    const std::string head = e.substr(0, p.size());
    if (Debug1) DebugTrace("CheckInclude ist " + head + " in " + p + " enthalten?");
    if (ContainsNoCase(p, head)) {
      if (Debug1) DebugTrace("CheckInclude Ja   " + p);
      return true;
    }
  }
  for (const std::string& e : DirOnlyList) {
    if (Debug1) DebugTrace("CheckInclude " + e + " = " + p + " ?");
    if (AnsiSameText(e, p)) {
      if (Debug1) DebugTrace("CheckInclude Ja  " + p);
      return true;
    }
  }
  if (Debug1) DebugTrace("CheckInclude Nein " + p);
  return false;
}

// Tells whether the current folder is covered by the lists, for the include option as well as for
// the exclude option. It takes no argument but reads CurSourceFolder, and with everyTargetFolder
// also CurTargetFolder, so callers must set these first.
bool Engine::CheckExclude() {
  auto covered = [&](const std::string& folder) {
    for (const std::string& e : DirTreeList)
      if (ContainsNoCase(folder, e)) return true;
    for (const std::string& e : DirOnlyList)
      if (AnsiSameText(e, folder)) return true;
    return false;
  };
  const FileStepSettings& s = FileStep();
  if (s.everyTargetFolder) {
    const std::string t = IncludeBackslashW(Folders.CurTargetFolder);
    const std::string mask = Trim(s.findText);
    // A target folder without a file that fits the search text counts as covered, whatever the
    // lists hold.
    if (!mask.empty() && !HasFileMatching(t, mask)) {
      if (Debug1) DebugTrace("CheckExclude Ja  " + t);
      return true;
    }
    if (covered(t)) {
      if (Debug1) DebugTrace("CheckExclude Ja  " + t);
      return true;
    }
  }
  const std::string p = IncludeBackslashW(Folders.CurSourceFolder);
  if (Debug1) DebugTrace("CheckExclude ist " + p);
  if (covered(p)) {
    if (Debug1) DebugTrace("CheckExclude Ja  " + p);
    return true;
  }
  if (Debug1) DebugTrace("CheckExclude Nein " + p);
  return false;
}

void Engine::MakeEmptyTargetDir() {
  dbg(app_, 181);
  // A null target has no folders.
  if (!FileStep().makeEmptyFolders || NulTarget) return;
  const std::string path = ExpandWalkedFolder(Folders.CurTargetFolder);
  if (path.empty()) return;
  MakeTargetFolder(path, Folders.CurSourceFolder);
  dbg(app_, 186);
}

void Engine::RemoveIfEmpty(const std::string& folder) {
  const std::string f = ExcludeBackslashW(folder);
  if (f.empty() || f == "/") return;
  // Only an empty folder goes (below its root, never through a link); anything else
  // fails silently.
  if (Write(copier::RemoveFolder{f}, SilentFailure::Yes).ok()) {
    ++Dirs.rdCount;
    // Grayed is enough for the line of a removed folder, while the line of an entered folder needs
    // Checked.
    if (FileStep().logFolders != CheckState::Unchecked) MemoAdd(Log().dxMemoDir, "RD -OK- " + ShownPath(f));
  }
}

void Engine::FileScan1ChDirBack(const std::string& Name) {
  const FileStepSettings& s = FileStep();
  if (!s.removeEmptyFolders) return;
  dbg(app_, 111);
  Folders.CurSourceFolder = Name;
  // Folders entered since have set FolderExcluded for themselves, so it is worked out again for
  // this one, after CurSourceFolder is set back to it.
  if (!s.folderListInclude && !s.folderListExclude)
    FolderExcluded = false;
  else
    FolderExcluded = s.folderListInclude ? !CheckExclude() : CheckExclude();
  if (s.testRun || FolderExcluded) return;
  dbg(app_, 112);
  switch (PassMode) {
    case kv::PassMode::Copy:
      // A plain copy leaves the source folders alone; only a move clears out those it has emptied.
      if (s.move) RemoveIfEmpty(Name);
      break;
    case kv::PassMode::MirrorDelete:
      if (!DirExistsW(Folders.CurTargetFolder)) RemoveIfEmpty(Name);
      break;
    case kv::PassMode::DeleteSource:
      RemoveIfEmpty(Name);
      break;
    case kv::PassMode::DeleteTargets:
      // Name is a source folder here, so the one to remove is its counterpart: with the roots
      // /src/ and /dst/, leaving /src/a/ tries /dst/a/.
      RemoveIfEmpty(Folders.TargetRoot + After(Name, Folders.SourceRoot.size()));
      break;
    default:
      break;
  }
  dbg(app_, 114);
}

// Each folder of this outer walk becomes the current target, and a walk of the source is then run
// inside it. FileScan1ChDir leaves CurTargetFolder alone while everyTargetFolder is set and the
// target is not flat, so the choice made here holds for the inner walk.
void Engine::FileScan2ChDir(const std::string& Name, bool& cancel, bool& skipDir) {
  (void)skipDir;
  dbg(app_, 211);
  cancel = StopTest(true);
  Folders.CurTargetFolder = Name;
  ShowCurrent("AktZiel", Display.AktZiel, Name);
  dbg(app_, 212);
  FileScan1.Scan(Folders.CurSourceFolder);
  dbg(app_, 213);
  Anzeige("FileScan2ChDir");
  dbg(app_, 214);
}

void Engine::FileScan1SkipFile(const std::string& Path, const FindRecord& Data, bool& cancel) {
  dbg(app_, 171);
  Tally(Files, FileCountRowOf(WalkEvent::Filtered), FindDataSizeKB(Data));
  if (FileStep().logFiltered) MemoAdd(Log().dxMemoFile, "~ " + ShownPath(Path + Data.Name));
  dbg(app_, 172);
  cancel = StopTest(true);
  Anzeige("FileScan1SkipFile");
  dbg(app_, 173);
}

void Engine::FileScan1DoitFile(const std::string& Path, const FindRecord& Data, bool& cancel) {
  dbg(app_, 141);
  if (Debug2) myDbg("TKARVENOF.FileScan1DoitFile " + Data.Name);
  cancel = StopTest(true);
  Display.doitTime = StopUhrDHMST(0);
  // A file met at a stop is neither tallied nor handed to a step.
  if (cancel) return;
  dbg(app_, 142);
  const FileStepSettings& s = FileStep();
  WalkedFile file{Path, Data, cancel, Path + Data.Name};
  // A dry run enters one archive and one version copy beforehand where the option is ticked; a
  // real run starts from 0.
  file.archiveCopies = s.testRun && s.archive ? 1 : 0;
  file.versionCopies = s.testRun && s.version ? 1 : 0;
  Tally(Files, FileCountRowOf(WalkEvent::Reported), FindDataSizeKB(Data));
  // What the display shows as the run's total (DoitCountChange).
  Blocks.BlockSum = Files.doitSize;
  Blocks.DateiSum = Files.DoitCount;
  dbg(app_, 143);
  ShowCurrent("AktPfad", Display.AktPfad, Path);
  ShowCurrent("AktDatei", Display.AktDatei, Data.Name);
  Display.AktDatum.SetDate(Data.LastWriteTime);
  Display.AktSize = FindDataSizeKB(Data);
  Display.AktAttrib.SetAttributes(Data.Attributes);
  // Emptied so that the target values of the previous file do not stand beside this one.
  Display.ZielDatum.clear();
  Display.ZielAttrib.clear();
  Display.ZielSize = 0;
  dbg(app_, 144);
  if (UsesCopyStep(PassMode))
    DoCopyFile(file);
  else if (UsesDeleteStep(PassMode))
    DoDelFile(file);
  dbg(app_, 148);
}

// With the check off or a limit not above zero the answer is true and the drive is not asked. An
// exception other than bad_alloc counts as a file error and is answered like a shortage, so
// StopTest ends the walk.
bool Engine::ChkDiskFree() {
  try {
    const FileStepSettings& s = FileStep();
    if (!s.freeSpaceCheck || s.freeSpaceMB <= 0) return true;
    // Both sides are megabytes times kCurrencyScale, so they compare directly and keep fractions.
    // With 1,572,864 bytes free, 1.5 MB are available: a limit of 1 is met, a limit of 2 is short
    // by 0.5. Exactly the limit is enough.
    const Currency required = s.freeSpaceMB * kCurrencyScale;
    const std::int64_t bytes = GetAvailableSize(s.targetPath);
    const Currency available = ToCurrency(static_cast<long double>(bytes) / 1048576.0L);
    if (required <= available) return true;
    app_.Count(ErrorKind::File);
    const std::string report = "|    Prüfung: " + TimeText(Now()) + kCRLF + "|      Ziel-Laufwerk: " + s.targetPath +
                               kCRLF + "|        Soll : " + MB(required) + kCRLF + "|        Frei : " + MB(available) +
                               kCRLF + "|        Diff : " + MB(required - available);
    if (SummeLog()) MemoAdd(Log().dxMemoAll, report);
    if (s.logErrors) MemoAdd(Log().dxMemoErr, report);
    return false;
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("ChkDiskFree", e.what());
    app_.Count(ErrorKind::File);
    return false;
  }
}

// Looks at the drives of all five job folders instead of ending at the first shortage, so the
// summary shows each one. A drive that does not exist gets at most a line there; the result turns
// false only on a shortage or an exception. Without externOnly or freeSpaceCheck nothing is looked
// at and the result is true.
bool Engine::ChkDiskFreeAll() {
  bool result = true;
  try {
    const FileStepSettings& s = FileStep();
    if (!s.externOnly || !s.freeSpaceCheck) return true;
    StringList& all = Log().dxMemoAll;
    if (SummeLog()) MemoAdd(all, "|    Prüfung: " + TimeText(Now()));
    const Currency required = s.freeSpaceMB * kCurrencyScale;
    for (const char* folder : {"SuchPfad", "ZielPfad", "VersionPfad", "ArchivPfad", "ArchivPfad2"}) {
      const std::string path = Trim(ExpandAt(Text(folder), Now()));
      const std::string drive = Trim(DrivePart(path));
      if (drive.empty()) continue;
      std::string report;
      if (!DriveExists(drive)) {
        report = "|      Laufwerk: " + drive + " nicht vorhanden";
      } else {
        const Currency available =
            ToCurrency(static_cast<long double>(GetAvailableSize(path)) / 1048576.0L);
        // Without a limit the free space is shown for information only and no error is counted.
        if (required <= 0) {
          report = "|      Laufwerk: " + drive + " frei: " + MB(available);
        } else {
          report = "|      Laufwerk: " + drive + kCRLF + "|        Soll: " + MB(required) + kCRLF +
                   "|        Frei: " + MB(available) + kCRLF + "|        Diff: " + MB(required - available);
          if (required > available) {
            app_.Count(ErrorKind::File);
            if (s.logErrors) MemoAdd(Log().dxMemoErr, report);
            result = false;
          }
        }
      }
      if (SummeLog()) MemoAdd(all, report);
    }
  } catch (const std::bad_alloc&) {
    throw;  // out of memory ends the run (Engine::StartRunPhase)
  } catch (const std::exception& e) {
    ErrorEntry("ChkDiskFreeAll", e.what());
    app_.Count(ErrorKind::File);
    return false;
  }
  return result;
}

}  // namespace kv
