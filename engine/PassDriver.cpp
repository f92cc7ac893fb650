// The pass driver Run: preparing modes -2 to 0, and the passes 1 to 7 with their roots,
// suffixes, header, walk and statistics block.
#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>

#include "engine/FileCounts.h"
#include "engine/MemoText.h"
#include "engine/OptionFields.h"
#include "engine/PassRoots.h"
#include "engine/RootCheck.h"
#include "engine/Engine.h"
#include "foundation/DateUtils.h"
#include "foundation/DriveInfo.h"
#include "foundation/FileHelpers.h"
#include "foundation/NumberFormat.h"
#include "foundation/PathParts.h"
#include "foundation/TextUtils.h"
#include "foundation/Trace.h"
#include "jobs/state/ErrorLimits.h"
#include "jobs/state/ErrorReport.h"
#include "platform/DosAttributes.h"
#include "platform/FileIo.h"
#include "platform/JobFolders.h"
#include "platform/Text.h"

namespace kv {

namespace {

const char* PassTitle(PassMode mode, bool move) {
  switch (mode) {
    case PassMode::Copy: return move ? "Verschieben" : "Kopieren";
    case PassMode::MirrorDelete: return "Abgleichen L-Ziel";
    case PassMode::CopyBack: return "Abgleichen L-2";
    case PassMode::CopyGroup: return "Kopieren L-4";
    case PassMode::DeleteSource: return "Löschen L-S";
    case PassMode::DeleteTargets: return "Löschen L-X";
    case PassMode::MirrorVersions: return "Abgleichen L-Vers";
    default: return "";
  }
}

std::string CountText(long long v) { return FormatInt64(16, v); }
std::string SizeText(Currency v) { return FormatCurrWidth(16, 3, v); }

// One step of a pass: out of memory ends the run (Engine::StartRunPhase); any other
// failure is an entry of the error memo, and the pass goes on. False when it failed.
template <typename Step>
bool Guarded(Engine& engine, const std::string& where, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    engine.ErrorEntry(where, e.what());
    return false;
  }
}

// The date and size filters of a scan, from the job's options.
void SetScanFilters(RunContext& run, TFileScan& scan) {
  if (run.Checked("OptNurDatum")) {
    scan.SetMinDate(run.O("VonDatum").Date() + run.O("VonZeit").Time());
    scan.SetMaxDate(run.O("BisDatum").Date() + run.O("BisZeit").Time());
  } else {
    scan.SetMinDate(-9.2233720368547758e18);
    scan.SetMaxDate(9.2233720368547758e18);
  }
  scan.SizeFilter = run.Checked("OptNurGroesse");
  scan.MinSize = scan.SizeFilter ? static_cast<std::int32_t>(run.Value("VonGroesse")) : 0;
  scan.MaxSize = scan.SizeFilter ? static_cast<std::int32_t>(run.Value("BisGroesse")) : 0;
}

}  // namespace

void Engine::StatText(const std::string& label, const std::string& value) {
  if (Checked("LogNotNullOnly") && Trim(value).empty()) return;
  MemoAdd(Log().dxMemoAll, label + value);
}

void Engine::StatTextIf(const std::string& label, bool condition, const std::string& value) {
  if (Checked("LogNotNullOnly") && (Trim(value).empty() || !condition)) return;
  MemoAdd(Log().dxMemoAll, label + value);
}

void Engine::StatNumber(const std::string& text, long double number) {
  if (Checked("LogNotNullOnly") && number == 0) return;
  MemoAdd(Log().dxMemoAll, text);
}

void Engine::Run(kv::PassMode passMode) {
  const std::string where = "Run(" + std::to_string(static_cast<int>(passMode)) + ")";
  Guarded(*this, "Run(init)", [&] {
    if (Debug2) DebugTrace("Run Mode " + std::to_string(static_cast<int>(passMode)));
    RunStatus(passMode);
    PassMode = passMode;
    Copier1.ReFresh = Checked("OptAnzeige");
    LogFolder = Expand(Text("LogPfad"));
    Folders.CurLogFolder = LogFolder;
  });
  Guarded(*this, where, [&] {
    if (passMode == kv::PassMode::ResetCounters) {
      ClearFileCounters();
      ClearErrorCounters(app_);
      // Until the next job has loaded, a check reads the options as they stand.
      ForgetJobLimits(app_);
    }
    if (passMode == kv::PassMode::ClearLog) {
      app_.A_Halt.Tag = 0;
      cleanedRoots_.clear();
      notKeptSaid_.clear();
      places_.Clear();
      LogBook& l = Log();
      for (StringList* m : {&l.dxMemoDir, &l.dxMemoFile, &l.dxMemoAll, &l.dxMemoErr, &l.dxMemoExt, &l.dxMemoHtml,
                            &l.dxMemoSql})
        m->Clear();
      if (OnNewLogBook) OnNewLogBook();
    }
    if (passMode == kv::PassMode::JobStart) {
      ReadJobLimits(app_);
      // The job's own folders are shown as it works on them; a job without an archive
      // or version folder shows none, not the one of the job before.
      Display.AktArchiv.clear();
      Display.AktArchiv2.clear();
      Display.AktVersion.clear();
      ClearDirCounters();
      ResetTally(Files, FileCountRowOf(WalkEvent::Reported));
      if (Checked("OptZielMax")) {
        Blocks.BlockSoll = Value("ZielMax") * 1024 * kCurrencyScale;
      } else {
        const std::int64_t avail = GetAvailableSize(Text("ZielPfad"));
        Blocks.BlockSoll = static_cast<Currency>(static_cast<long double>(avail) * kCurrencyScale / 1024);
      }
      Blocks.BlockIst = Blocks.BlockFehl = Blocks.BlockSum = 0;
      Blocks.DateiIst = Blocks.DateiFehl = Blocks.DateiSum = 0;
      for (TFileScan* scan : {&FileScan1, &FileScan2}) SetScanFilters(*this, *scan);
    }
    if (!WalksTree(passMode)) errno = 0;
  });
  if (WalksTree(passMode)) {
    // Out of memory may end the run anywhere in the pass: its file-step settings go with
    // it, whatever way it ends.
    struct EndOfPass {
      std::optional<FileStepSettings>& settings;
      ~EndOfPass() { settings.reset(); }
    } endOfPass{passStep_};
    bool walk = true;
    if (!Guarded(*this, where, [&] {
          PassRoots(passMode);
          walk = !RootsOverlap(passMode);
          if (walk) walk = StartDeleteGuard(passMode);
          if (walk) RemoveStaleCopies(passMode);
          if (walk) ConfineWrites();
        }))
      walk = false;
    Guarded(*this, where, [&] {
      if (walk) {
        passCompare_ = ResolveCompareValues();
        passStep_ = ReadFileStepSettings(*this);
        passRelease_ = ReadReleaseRules(Session().Model());
        FileScan1.Plan = PlanWalk(passMode);
        Copier1.Batching = BatchingOf(FileScan1.Plan);
        PassWalk(passMode);
      }
    });
    EndWalkPlan();
    Guarded(*this, where, [&] { FinishWalkCleanup(); });
    passCompare_.reset();
    passStep_.reset();
    passRelease_.reset();
    try {
      CommitPassCopies();
    } catch (const std::bad_alloc&) {
      throw;  // out of memory ends the run (Engine::StartRunPhase)
    } catch (const std::exception& e) {
      FileScan1.Plan.DeferCommit = false;
      Copier1.Batching.Defer = false;
      ErrorEntry(where, e.what());
    }
    Guarded(*this, where, [&] {
      if (SummeLog()) Statistics();
    });
  }
  RunStatus(kv::PassMode::DeleteTargets);
}

namespace {

constexpr OptionField<RootSettings> kRootFields[] = {
    {"SuchPfad", &RootSettings::source},
    {"ZielPfad", &RootSettings::target},
    {"VersionPfad", &RootSettings::version},
    {"ArchivPfad", &RootSettings::archive},
    {"ArchivPfad2", &RootSettings::archive2},
    {"OptArchivPfad", &RootSettings::archiveFollowsTarget},
};

}  // namespace

std::span<const OptionField<RootSettings>> RootOptionFields() { return kRootFields; }

RootSettings Engine::ReadRootSettings() {
  RootSettings s;
  ReadOptionFields(*this, RootOptionFields(), s);
  if (!Checked("OptOnePfad"))
    s.suffix = Checked("OptQuellAll")   ? SourceSuffix::ComputerPath
               : Checked("OptQuelPfad") ? SourceSuffix::WithoutDrive
                                        : SourceSuffix::None;
  return s;
}

void Engine::PassRoots(kv::PassMode mode) {
  PassFolders roots = RootsOfPass(mode, ReadRootSettings(), [this](const std::string& text) { return Expand(text); });
  roots.CurLogFolder = std::move(Folders.CurLogFolder);  // the run's, expanded when it began
  Folders = std::move(roots);

  if (SummeLog()) MemoAdd(Log().dxMemoAll, JobOptionsText("| ", PassTitle(mode, Checked("OptMove"))));

  PassFolders& f = Folders;
  for (std::string* root : {&f.SourceRoot, &f.VersionRoot, &f.ArchiveRoot, &f.Archive2Root}) *root = NormalizePath(*root);
  if (!NulTarget) f.TargetRoot = NormalizePath(f.TargetRoot);
  // The roots as the file system has them: a share at its mount, a drive at its folder.
  // A root with placeholders is placed when it is expanded (ExpandWalkedFolder).
  const std::pair<std::string*, bool> placed[] = {{&f.SourceRoot, true},
                                                  {&f.TargetRoot, !NulTarget && !f.TargetRootHasVar},
                                                  {&f.VersionRoot, !f.VersionRootHasVar},
                                                  {&f.ArchiveRoot, !f.ArchiveRootHasVar},
                                                  {&f.Archive2Root, true}};
  for (const auto& [root, fixed] : placed)
    if (fixed) *root = LocalFolder(*root);
  StartAtRoots(f);

  if (SummeLog()) {
    const std::string q = ShownPath(f.SourceRoot);
    const std::string z = ShownPath(ExpandedRoot(f.TargetRoot, f.TargetRootHasVar));
    StatText("|  Q.Ordner = ", mode == kv::PassMode::DeleteSource ? z : q);
    StatText("|  Z.Ordner = ", mode == kv::PassMode::DeleteSource ? q : z);
    StatTextIf("|  Version  = ", Checked("OptVersion"), ShownPath(ExpandedRoot(f.VersionRoot, f.VersionRootHasVar)));
    StatTextIf("|  Archive1 = ", Checked("OptArchiv"), ShownPath(ExpandedRoot(f.ArchiveRoot, f.ArchiveRootHasVar)));
    StatTextIf("|  Archive2 = ", Checked("OptArchiv2"), ShownPath(f.Archive2Root));
    StatText("|  Dateien  = ", Text("SuchDatei"));
    StatText("|  Filter   = ", Text("FilterDatei"));
    StatText("|   Start: ", DateTimeStampText(Now()));
  }
}

bool Engine::RootsOverlap(kv::PassMode mode) {
  // Renaming programs work on the source folder itself: identical roots are their
  // purpose (the copier never copies or moves a file onto itself).
  const bool renames = FileProgramRenames();
  const std::string& walked = Folders.SourceRoot;
  struct Pair {
    std::string other;
    bool active;
  };
  const bool nul = NulTarget || IsNullTarget(Trim(Folders.TargetRoot));
  // Deleting by filter works on the target alone; it needs no source folder.
  const std::string targetRoot = ExpandedRoot(Folders.TargetRoot, Folders.TargetRootHasVar);
  const bool noCounterpart = mode == kv::PassMode::DeleteSource && Trim(targetRoot).empty();
  const PassFolders& f = Folders;
  const Pair pairs[] = {{targetRoot, !nul && !noCounterpart},
                        {ExpandedRoot(f.ArchiveRoot, f.ArchiveRootHasVar), Checked("OptArchiv") && mode != kv::PassMode::CopyGroup},
                        {f.Archive2Root, Checked("OptArchiv2") && mode != kv::PassMode::CopyGroup},
                        {ExpandedRoot(f.VersionRoot, f.VersionRootHasVar), Checked("OptVersion") && mode != kv::PassMode::MirrorVersions}};
  // An empty root would make every path of the pass a path below the file-system root.
  if (Trim(walked).empty() || (pairs[0].active && Trim(pairs[0].other).empty())) {
    Report("Quell- oder Zielordner ist nicht angegeben" + kCRLF + "  " + ShownPath(walked) + kCRLF + "  " +
           ShownPath(pairs[0].other));
    return true;
  }
  // A share that is not mounted, or a drive letter without its folder, is no folder
  // here: the system would read "//srv/x" as the local "/srv/x".
  const Pair named[] = {{walked, true}, pairs[0], pairs[1], pairs[2], pairs[3]};
  for (const Pair& root : named) {
    if (!root.active || !NamesShareOrDrive(Trim(root.other))) continue;
    Report("Freigabe oder Laufwerk ist nicht verbunden" + kCRLF + "  " + root.other);
    return true;
  }
  // A root beyond the system's path length is refused once, not at every file.
  for (const std::string* root : {&walked, &pairs[0].other, &pairs[1].other, &pairs[2].other, &pairs[3].other}) {
    if (const Status s = CheckPathLength(*root); !s) {
      Report(s.text);
      return true;
    }
  }
  bool first = true;
  for (const Pair& p : pairs) {
    const bool isTarget = first;
    first = false;
    if (!p.active || p.other.empty() || walked.empty()) continue;
    if (!kv::RootsOverlap(walked, p.other)) continue;
    if (isTarget && renames && CopiesTree(mode) && SameRoot(walked, p.other)) continue;
    Report("Quell- und Zielordner überschneiden sich" + kCRLF + "  " + ShownPath(walked) + kCRLF + "  " +
           ShownPath(p.other));
    return true;
  }
  // The mirror of the version folder deletes what the source lacks: a version folder
  // that is or holds the job's target would take the target's own files with it.
  if (mode == kv::PassMode::MirrorVersions && !nul) {
    const std::string target = LocalFolder(Trim(Expand(Text("ZielPfad"))));
    if (!Trim(target).empty() && kv::RootsOverlap(walked, target)) {
      Report("Ziel-, Archiv- oder Versionsordner überschneiden sich" + kCRLF + "  " + ShownPath(target) + kCRLF + "  " +
             ShownPath(walked));
      return true;
    }
  }
  // The written trees among themselves: an archive or version folder inside the target
  // would be mirrored away with it, and archive and version copies into one folder
  // would overwrite each other. The two archive folders are alternatives of one file's
  // copy and may be the same.
  constexpr std::size_t kCount = sizeof pairs / sizeof pairs[0];
  for (std::size_t i = 0; i < kCount; ++i) {
    for (std::size_t j = i + 1; j < kCount; ++j) {
      if (i == 1 && j == 2) continue;
      const Pair& a = pairs[i];
      const Pair& b = pairs[j];
      if (!a.active || !b.active || Trim(a.other).empty() || Trim(b.other).empty()) continue;
      if (!kv::RootsOverlap(a.other, b.other)) continue;
      Report("Ziel-, Archiv- oder Versionsordner überschneiden sich" + kCRLF + "  " + ShownPath(a.other) + kCRLF +
             "  " + ShownPath(b.other));
      return true;
    }
  }
  return false;
}

void Engine::PassWalk(kv::PassMode mode) {
  Copier1.Pause = static_cast<int>(Value("CopyPause"));
  Copier1.BufferSize = static_cast<int>(Value("CopyBlockSize") * 1024);
  const std::string include = Expand(Text("SuchDatei"));
  const std::string exclude = Expand(Text("FilterDatei"));
  TFileScan& scan = mode == kv::PassMode::CopyGroup ? FileScan2 : FileScan1;
  // Some passes walk a tree the job writes to (and pass 4's outer walk does), and so
  // does the copy of a two-way sync, whose way back writes into the source; the others
  // walk a source, whose files are all the user's.
  FileScan1.SkipTempFiles = WalksTargetSide(mode) || (mode == kv::PassMode::Copy && Checked("OptSync"));
  FileScan2.SkipTempFiles = true;
  const char* name = mode == kv::PassMode::CopyGroup ? "FileScan2" : "FileScan1";
  if (mode == kv::PassMode::CopyGroup) {
    FileScan1.RecurseDirs = false;
    FileScan2.RecurseDirs = true;
    FileScan2.SetIncludeMasks(include);
    FileScan2.SetExcludeMasks(exclude);
  } else {
    FileScan1.RecurseDirs = Checked("OptSubPfad");
  }
  FileScan1.SetIncludeMasks(include);
  FileScan1.SetExcludeMasks(exclude);
  if (!app_.HaltRequested()) {
    // A copy: the walk moves the current folders.
    const std::string folder = mode == kv::PassMode::CopyGroup ? Folders.CurTargetFolder : Folders.CurSourceFolder;
    if (Debug2) {
      DebugTrace(name);
      DebugTrace(std::string(name) + ".find " + folder);
    }
    scan.Scan(folder);
    if (Debug2) DebugTrace(std::string(name) + ".ende " + folder);
  }
  // The walk's last failure: FileScan1's may be one of its writes as well. A line of the
  // error list is an error of the run: one that nothing counted yet (a folder event that
  // failed) is counted with its line.
  const bool group = mode == kv::PassMode::CopyGroup;
  const std::string& failure = group ? FileScan2.WalkError() : writeFailure_.Text();
  if (failure.empty()) return;
  MemoAdd(Log().dxMemoErr, DateTimeStampText(Now()) + " ." + name + ".LastError " + failure);
  if (group || !writeFailure_.Counted()) app_.Count(ErrorKind::File);
}

void Engine::Statistics() {
  StringList& all = Log().dxMemoAll;
  const FileCounters& f = Files;
  MemoAdd(all, "|   Ende : " + DateTimeStampText(Now()));
  MemoAdd(all, "|   Laufzeit");
  MemoAdd(all, "|     Bearbeitet    : " + Display.doitTime);
  MemoAdd(all, "|     Kopiert       : " + Display.copyTime);
  MemoAdd(all, "|   Ordner");
  MemoAdd(all, "|     Bearbeitet    : " + CountText(Dirs.DirCount));
  StatNumber("|     Angelegt      : " + CountText(Dirs.mdCount), Dirs.mdCount);
  StatNumber("|     Gelöscht      : " + CountText(Dirs.rdCount), Dirs.rdCount);
  MemoAdd(all, "|   Dateien");
  const char* const failedLabel = "|     Fehlerhaft    : ";
  for (const FileCountRow& row : FileCountRows()) {
    if (!row.countLabel) continue;
    const long long v = f.*row.count;
    StatNumber(row.countLabel + CountText(v), v);
  }
  StatNumber(failedLabel + CountText(app_.ErrorCount), app_.ErrorCount);
  MemoAdd(all, "|   Datenmenge in KB");
  for (const FileCountRow& row : FileCountRows()) {
    if (!row.sizeLabel || !row.size) continue;
    const Currency v = f.*row.size;
    StatNumber(row.sizeLabel + SizeText(v), static_cast<long double>(v));
  }
  StatNumber(failedLabel + SizeText(app_.ErrorSize), static_cast<long double>(app_.ErrorSize));
  MemoAdd(all, "|   Geschwindigkeit KB/Sek");
  StatNumber("|     Bearbeitet    : " + SizeText(Display.doitByte * kCurrencyScale), Display.doitByte);
  StatNumber("|     Kopiert       : " + SizeText(Display.copyByte * kCurrencyScale), Display.copyByte);
  MemoAdd(all, "|   Fehler ");
  const std::pair<const char*, long long> errors[] = {{"|     Extern        : ", app_.ErrorExtern},
                                                      {"|     Html          : ", app_.ErrorHtml},
                                                      {"|     Daten         : ", app_.ErrorSql},
                                                      {"|     Alle Aufträge : ", app_.ErrorCountAll}};
  for (const auto& [label, v] : errors) StatNumber(label + CountText(v), v);
}

}  // namespace kv
