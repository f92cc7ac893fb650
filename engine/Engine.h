#pragma once
// The copy engine without a window: the run of jobs, the job execution with its
// repetitions, the pass sequence of the copy modes, the pass driver with its roots and
// statistics, the folder and file events of the walks and the source and target
// comparison. The window's actions call in here under their old names; the window
// itself is reached only through the RunState (options, log book, flags, WindowHost,
// WindowCommands).
//
// One Engine per RunState. Everything runs on the GUI thread. The per-file actions
// (copy, move, archive, version, delete) are DoCopyFile and DoDelFile (CopyPass.cpp),
// each handed its walked file; the copier's writes go through Write alone.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/CompareValues.h"
#include "engine/CopierWrites.h"
#include "engine/CopyDisplay.h"
#include "engine/Counters.h"
#include "engine/DisplayText.h"
#include "engine/FileCounts.h"
#include "engine/FileStepSettings.h"
#include "engine/FolderPlaces.h"
#include "engine/PassMode.h"
#include "engine/PassRoots.h"
#include "engine/ProgramPoints.h"
#include "engine/walk/AttributeRule.h"
#include "engine/walk/Copier.h"
#include "engine/walk/FileScan.h"
#include "engine/RunDisplay.h"
#include "engine/WalkedFile.h"
#include "engine/WriteFailure.h"
#include "engine/services/RunContext.h"
#include "engine/services/RunServices.h"
#include "jobs/auto/ReleaseWindow.h"
#include "jobs/state/RunState.h"
#include "platform/StringList.h"

namespace kv {


// The comparison's verdict on one file, with what it read of the file's target.
struct Verdict {
  FileClass kind = FileClass::Skip;
  FindRecord target;           // the target's record (empty where none was read)
  bool targetThere = false;    // something is under the target's name, a dangling link too
  bool targetCurrent = false;  // the comparison found the target current: a skip no filter made
};

class Engine : public RunContext {
 public:
  explicit Engine(RunState& state, RunServices services = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The options, the expansion, the log book, the flags and the services: RunContext.

  // ---- run of jobs -------------------------------------------------------------
  void A_StartExecute();
  void A_HaltExecute();
  void A_BeendenExecute();
  void A_CloseAllExecute();
  // The single start: the single-job mark, then A_StartExecute.
  void A_SelectedExecute();
  // The deferred-start timer's tick: a run when armed, the single-job mark cleared,
  // closing the window after "/stop".
  void Timer1Timer();

  // ---- job execution -----------------------------------------------------------
  void JobStart();
  void JobInit();
  void JobEnde();
  // The job's logins in their order (engine/JobLogins.cpp); LoginsOk says whether all
  // that were needed succeeded. A halt breaks them off: mount.cifs is ended, nothing more
  // is tried, and no error is counted.
  void NetLogins();
  bool NetLogin(bool enabled, const std::string& user, const std::string& password,
                const std::string& path);
  // The logins of the loaded job's source folder at this moment, without the run's lines:
  // a folder monitor logs in before it watches a share. Ok when none is needed; else the
  // reason, beginning "Anmeldung an".
  [[nodiscard]] Status SourceLogin();
  void JobHtmlDatenRun();

  // ---- pass sequence and pass driver --------------------------------------------
  void JobRun();
  bool QZCheck();
  bool ZCheck();
  void Run(kv::PassMode passMode);

  // ---- run status ----------------------------------------------------------------
  void RunStatus(kv::PassMode passMode);
  void Anzeige(const std::string& reason);
  std::string JobOptionsText(const std::string& prefix, const std::string& title);
  std::string OptionStateText(const std::string& option, bool showUnchecked, bool lineEnd, int indent);

  // ---- folder and file events ----------------------------------------------------
  // group: the group folders of the grouped flat target, for a file's write date (empty:
  // the walk entered a folder).
  void FileScan1ChDir(const std::string& Name, bool& cancel, bool& skipDir, const std::string& group = {});
  void FileScan1ChkDir(const std::string& Name, bool& cancel);
  void FileScan1ChDirBack(const std::string& Name);
  void FileScan1DoitFile(const std::string& Path, const FindRecord& Data, bool& cancel);
  void FileScan1SkipFile(const std::string& Path, const FindRecord& Data, bool& cancel);
  void FileScan2ChDir(const std::string& Name, bool& cancel, bool& skipDir);
  bool CheckInclude(const std::string& folder);
  bool CheckExclude();
  void MakeEmptyTargetDir();
  // Makes a target folder with its parents: counted and logged, a failure reported.
  // like: the walked folder it mirrors, whose permission bits a made folder takes
  // (Copier::MakeFolder).
  bool MakeTargetFolder(const std::string& folder, const std::string& like = {});
  bool ChkDiskFree();
  bool ChkDiskFreeAll();
  // The stop test of the handlers: halt mark, a broken job (kvnBreak), a closed release
  // window, and with the disk test a target that is full.
  bool StopTest(bool withDiskTest);

  // ---- comparison ----------------------------------------------------------------
  // The comparison's option values as they stand now.
  CompareValues ResolveCompareValues();
  // Those of the running pass (taken when it began); outside a pass, as they stand now.
  const CompareValues& Compared();
  // The verdict on the walked file D at S against its target T (V: its version copy).
  Verdict ChkOptions(const FindRecord& D, const std::string& S, const std::string& T, const std::string& V);
  bool ChkOptionsAge(const FindRecord& file, std::uint32_t reference);
  bool ChkOptionsAge(const std::string& path, std::uint32_t reference);
  bool ChkOptionsAtr(const FindRecord& file, const std::string& path, int required);
  bool ChkOptionsAtr(const std::string& path, int required);
  bool ChkOverwriteAtr(const std::string& target);
  // The target's record read once: ChkOverwriteAtr of a path just read by getZielInfo.
  bool ChkOverwriteAtr(const FindRecord* target);
  bool getZielInfo(const std::string& path, FindRecord& out);
  // The same; entry tells whether anything is there, a dangling link included.
  bool getZielInfo(const std::string& path, FindRecord& out, bool& entry);
  static std::string AttribToStr(int attributes);
  // The packed local last-write time; -1 when the file is missing.
  static std::int64_t PackedFileAge(const std::string& path);
  static std::int64_t PackedFileAge(const FindRecord& r);

  // ---- copy progress of FileScan1 (CopyProgress.cpp) -----------------------------
  void FileScan1ReadFile(std::int64_t len, std::int64_t cnt, bool& cancel);
  void FileScan1CopyFile(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel);
  void FileScan1EndeFile(std::int64_t len, std::int64_t cnt, std::int64_t size, bool& cancel);

  // ---- counters ------------------------------------------------------------------
  // Adds the file counters to RunFiles, then starts them anew.
  void ClearFileCounters();
  // The file counters of the run's jobs and repetitions already done (Files holds the
  // running one's).
  RunFileTotals RunFiles;
  void ClearDirCounters();

  // ---- run state (what the window and the tests read; the rest is private) ------
  // The pass of the running call of Run (-2 .. 7).
  kv::PassMode PassMode = kv::PassMode::DeleteTargets;
  // The roots of the running pass and the folders the walk is in below them.
  PassFolders Folders;

  // Set per repetition by JobInit.
  std::uint32_t AgeReference = 0;
  TDateTime ArchiveBitReference = 0;
  int SourceAttrMask = 0;
  bool LoginsOk = true;
  int SystemCommand = 0;

  DirCounters Dirs;
  BlockCounters Blocks;
  // The Sync tab's search is running (it forces the test option).
  bool SyncSearchActive = false;
  // Temporary files of interrupted copies go at a pass's start once their writer is
  // provably gone (their names record it); unmarked ones of older versions, which name
  // no writer, once they are at least this old (StaleTempAge).
  int StaleTempAgeSeconds = 600;

  TFileScan FileScan1;
  TFileScan FileScan2;
  // Replaces the system calls of the copier's writes (tests); nullptr restores the real ones.
  void SetCopyIo(CopyIo* io) { Copier1.SetCopyIo(io); }

  // What the halt action stops besides the run (the window wires them): the folder
  // monitors (stopped and unlinked from their jobs) and the automatic mode's plan list.
  std::function<void()> OnStopMonitors;
  std::function<void()> OnClearPlan;

  // One entry of the error memo: time stamp, " .", tag, " ", message.
  void ErrorEntry(const std::string& tag, const std::string& message);

  // A job folder where the file system has it: a share at its mount, a drive letter at
  // its folder (FolderPlaces); the passes work on these paths.
  std::string LocalFolder(const std::string& text) { return places_.Local(text); }
  // A path of the run as the user wrote its share or drive, for the lines the user reads.
  std::string ShownPath(const std::string& path) const { return places_.Shown(path); }

 private:
  void StartArm();
  void StartRunPhase();
  void RunHeader();
  void RunJobs();
  void RunEnd();
  void GlobalProgram(bool before, const char* traceOnFail);
  // The program before ("APVD...") or after ("APND...") the files, its parameter text
  // as written: its protocol file is taken in when it succeeds, a failure breaks the
  // job with "APF".
  void FileProgram(bool before);
  void ProgramAfterJob();
  // The route of the program line before or after the job.
  LineRoute JobLineRoute(ProgramPoint point, const ProgramLineOptions& row);
  // One program line through the program runner, read from its options.
  bool CallProgram(const ProgramLineOptions& row);
  // The same for the line before or after the job; a failure with a trace text breaks
  // the job.
  bool RunJobProgram(const ProgramLineOptions& row, const char* trace);
  // The job's folder options as the pass roots read them.
  RootSettings ReadRootSettings();
  void PassRoots(kv::PassMode mode);
  // The copier changes nothing outside the pass's roots (TFileScan::SetWriteRoots).
  void ConfineWrites();
  void AddFileRoots();
  std::string ExpandedRoot(const std::string& root, bool hasVar);
  // A folder of the pass (a root and the folders walked below it) for this file: only
  // a root's job text is expanded, never the names of the walked folders.
  std::string ExpandWalkedFolder(const std::string& folder);
  void PassWalk(kv::PassMode mode);
  // The walk plan of a pass (WalkPlanning.cpp): what the walk reads besides names and
  // stats (the folders ahead, the target's folders with them, the stored attribute
  // bits), the small new files it copies ahead, and whether its copies become final in
  // batches. After the walk, only the batches stay planned, until CommitPassCopies.
  WalkPlan PlanWalk(kv::PassMode mode);
  void EndWalkPlan();
  void Statistics();
  // A pass that writes or deletes needs its roots given and apart (reported, counted).
  bool RootsOverlap(kv::PassMode mode);
  void Report(const std::string& message, bool showCaption = true);
  // With the option checked, the drive of the folder option's tree must exist (reported
  // when it does not).
  bool TreeDriveExists(const char* option, const char* folderOption, const char* missingText);
  // The job folder (expanded) is a folder here, a share's or a drive's at its place.
  bool FolderThere(const std::string& text);
  // The statistics lines: with LogNotNullOnly checked empty values and zeros are left out.
  void StatText(const std::string& label, const std::string& value);
  void StatTextIf(const std::string& label, bool condition, const std::string& value);
  void StatNumber(const std::string& text, long double number);
  bool ReleaseClosed();
  void PumpDisplay(bool force);
  void RemoveIfEmpty(const std::string& folder);
  // Pass start: temporary files of interrupted copies in the trees the pass writes to.
  void RemoveStaleCopies(kv::PassMode mode);
  int StaleTempAge() const;
  // Whether the walk of the pass removes the stale temporary files of this root itself.
  bool WalkCleansRoot(kv::PassMode mode, const std::string& root);
  // After the walk: the clean-up it took over, done the old way if it did not go through.
  void FinishWalkCleanup();
  // Deleting passes: the roots as they were at the start, and the test before each
  // deletion that they still are (a vanished or unmounted source stops the pass: the
  // walk's cancel is set).
  bool StartDeleteGuard(kv::PassMode mode);
  bool DeleteGuardHolds(bool& cancel);
  // Copies of passes 1 and 3 become final in batches where nothing reads a written
  // target again before the pass ends (no flat target, no per-file programs, no move,
  // no archive-bit reset); the pass end makes the rest final.
  bool CommitInBatches(kv::PassMode mode);
  // Makes the pass's deferred copies final; its later copies are final at once.
  void CommitPassCopies();
  // A deferred copy that could not be made final: an error, and what its note says was
  // counted for it is taken back (the file failed, it was not copied).
  void CommitFailed(const std::string& target, const CopyOutcome& failure, const CommitNote& note);
  // An entry the walk reported to no file event: skipped, or failed where a copy pass
  // would have had to read it.
  void EntryPassedOver(const std::string& path, PassedOver why, int err);
  // ---- per-file passes and actions (CopyPass.cpp, CopyActions.cpp, DeletePass.cpp) --
  // The per-file steps of the copy passes and of the deleting passes, each for the file
  // its walk reported.
  void DoCopyFile(WalkedFile& file);
  void DoDelFile(WalkedFile& file);
  // Makes a target, version or archive folder of the copy pass (counted and logged);
  // like as for MakeTargetFolder.
  void MakeFileTargetDir(const std::string& folder, const std::string& like = {});
  // The work for one file of the copy pass: program before, archive copy of the old
  // target, version copy, copy or move, archive-bit reset, program after. True on success.
  bool CopyAction(WalkedFile& file, FileClass verdict, const std::string& target, const std::string& archive1,
                  const std::string& version);
  // The route of a per-file program line (the program as written, its expanded parameters).
  LineRoute FileLineRoute(ProgramPoint point, const std::string& program, const std::string& params);
  // A per-file program renames the target ("xRen"): renaming programs work on the source
  // folder itself, so identical roots are their purpose.
  bool FileProgramRenames();
  // The program before each file; "xRen" may change the target path, "xSepa" ok.
  void PerFileBefore(std::string& target, const std::string& source, bool& ok);
  void DelOverwrite(const std::string& file);
  bool ArchivBitHandler(const std::string& file);
  // Archive copy (archive 2 wins over archive 1, counted in archiveCopies), then
  // deletion; true when deleted (or in test mode). A file whose archive copy failed stays.
  bool ArchiveDeleteTarget(const std::string& file, const std::string& archive1, const std::string& archive2,
                           int& archiveCopies);
  // A row of the Sync tab's file list, only in test mode.
  void SyncListAdd(const std::string& walked, const std::string& counterpart, const std::string& name,
                   Currency counterpartSize, Currency walkedSize, const std::string& counterpartDate,
                   const std::string& walkedDate);
  // A copy of a file into the archive or version tree (its folder made first), counted
  // in copies; a failure is reported with the text for the copy or for the folder.
  bool CopyAside(const std::string& from, const std::string& dest, int& copies, const char* copyText,
                 const char* folderText);
  void ProgramAfterFile(std::string& target, const std::string& source, bool& ok);
  // The steps of CopyAction: the move (its version copy first where asked for, counted
  // in versionCopies), the copy to dest with its version copy, and the plain copy of a
  // file.
  bool MoveAction(const std::string& source, const std::string& target, const std::string& version,
                  int& versionCopies);
  // ---- the copier's writes (CopyWrite.cpp) ----------------------------------------
  // What a write was, for its protocol line: "<action> \r<from>\r<to>", or
  // "<action><from>" for a write of one path.
  struct WriteLine {
    std::string_view action, from;
    std::string_view to = {};  // none: a write of one path
  };
  // Each write of the copier in a pass goes through here, and only here: the write is
  // carried out with the job's attribute rule, a failure is kept as the reason of writes
  // without one (a cancel), and a write that did not succeed is reported with each line
  // (with none: its caller reports it, or it fails silently). The end of a cut-short
  // move that keeps both files is no failure.
  [[nodiscard]] CopyOutcome Write(const CopierWrite& write, std::initializer_list<WriteLine> lines = {});
  // A write whose failure is no error (an emptied folder that is not empty after all, or
  // lies outside the pass's roots, a stale temporary file the walk meets): neither
  // reported nor kept as a reason.
  enum class SilentFailure { Yes };
  [[nodiscard]] CopyOutcome Write(const CopierWrite& write, SilentFailure);
  // The copier of the passes. Its writes are open to Write alone; the rest (settings,
  // events, roots, batches, the notes of deferred copies, the walk's copies ahead) to
  // every step of the engine.
  class CopierDoor : private Copier {
   public:
    using Copier::Batching;
    using Copier::BufferSize;
    using Copier::ClearCommitNotes;
    using Copier::CommitCopies;
    using Copier::KeepUntilArchived;
    using Copier::NoteCommit;
    using Copier::OnCommitFailed;
    using Copier::OnCopyFile;
    using Copier::OnEndeFile;
    using Copier::OnReadFile;
    using Copier::Pause;
    using Copier::ReFresh;
    using Copier::SetCopyIo;
    using Copier::SetWriteRoots;
    using Copier::AddWriteRoot;
    using Copier::StopQuery;
    CopierAhead ForWalk() { return CopierAhead(*this); }

   private:
    friend CopyOutcome Engine::Write(const CopierWrite& write, std::initializer_list<WriteLine> lines);
    friend CopyOutcome Engine::Write(const CopierWrite& write, SilentFailure);
  };
  CopierDoor Copier1;
  // What the trees' file systems did not keep of a write that succeeded: said once per
  // tree in the folder list (a note, no error: the file is there).
  void NoteKept(const CopyOutcome& outcome);
  // The report of a write that did not succeed: each line with the write's reason.
  void ReportWrite(const CopyOutcome& outcome, std::initializer_list<WriteLine> lines);
  // A line of the report with its reason.
  std::string WriteLineText(const WriteLine& line, const std::string& reason);
  bool CopyWithVersion(const std::string& source, const FindRecord& record, const std::string& dest,
                       const std::string& version, int& versionCopies);
  bool PlainCopy(const std::string& source, const FindRecord& record, const std::string& dest);
  // The steps of a per-file line that both points share (HTML part, file data, SEPA);
  // false for a rename and for a line for the runner.
  bool SharedFileStep(LineRoute route, const std::string& program, const std::string& params,
                      const std::string& source, bool& ok);
  // The per-file programs' "xDaten": with optSqlImport the file goes to the data task.
  void ImportFileData(const std::string& source);
  // Copy progress: a halted run or a closed release window stops the copy (and ends
  // its display); a chunk read (image 78) or written (77) shows the bytes, the bar and
  // the time left.
  bool CopyStopped(std::int64_t len, std::int64_t cnt, bool& cancel);
  void ShowCopyChunk(int image, std::int64_t len, std::int64_t cnt);
  void ShowCopyTimeLeft(std::int64_t len, std::int64_t cnt);
  // The window's progress item at most five times a second, and at a file's first and
  // last chunk.
  void PaintCopy(bool force);
  DisplayThrottle copyPaint_{200};
  // Sets a display field and the option of the same name (AktPfad, AktZiel, AktDatei).
  void ShowCurrent(const char* option, std::string& field, const std::string& value);

  // ---- run state of the passes ------------------------------------------------
  bool FolderExcluded = false;
  StringList DirTreeList, DirOnlyList;
  std::string OpLetter = "C";
  // The attribute bits of every copy and move of the passes (set per repetition by JobInit).
  AttributeRule CopyAttributes;

  // The comparison's values for the length of a pass, and the last ones taken outside.
  std::optional<CompareValues> passCompare_;
  CompareValues liveCompare_;
  // The per-file step's option values for the length of a pass, and the last ones taken
  // outside.
  std::optional<FileStepSettings> passStep_;
  FileStepSettings liveStep_;
  // Those of the running pass; outside a pass, as they stand now.
  const FileStepSettings& FileStep() {
    if (passStep_) return *passStep_;
    liveStep_ = ReadFileStepSettings(*this);
    return liveStep_;
  }
  // The release rules for the length of a pass (the time is still read for every file).
  std::optional<ReleaseRules> passRelease_;
  int displaySecondParity_ = -1;
  // A folder text of the run display as the comparison expands it (VerdictFolder).
  struct ExpandedFolder {
    std::string shown, folder;
    bool fixed = false;  // shown holds no job variable: folder stays valid while shown does
  };
  const std::string& VerdictFolder(const std::string& shown, ExpandedFolder& memo);
  // The expansions of the target and version folders the comparison last took, kept
  // while the walk is in their folder.
  ExpandedFolder verdictTarget_, verdictVersion_;
  // ChkOptions' class; seen takes what it read of the target.
  FileClass ClassOf(const FindRecord& D, const std::string& S, const std::string& T, const std::string& V,
                    Verdict& seen);
  // The steps of DoCopyFile (CopyPass.cpp).
  // Counts the file as failed (the error counters).
  void FileFailed(Currency size);
  // The group folders of the file's write date (the grouped flat target).
  void GroupByDate(WalkedFile& file);
  // The verdict of ChkOptions (Excluded in an excluded folder, New for the null target)
  // with the target it compared, or nothing when the file failed already (a folder in
  // the target has its name).
  struct ComparedFile {
    Verdict verdict;
    std::string target;
  };
  std::optional<ComparedFile> FileStepVerdict(WalkedFile& file, bool grouped);
  // A current target of a move killed before its source was removed; true when that
  // settled the file.
  bool SettleCutShortMove(const std::string& walked, const std::string& target, Currency size);
  // The file's folders (made where missing) and its paths in them.
  struct FileTargets {
    std::string folder, name;                     // the target folder and the name in it
    std::string target, version, archive1, archive2;  // the file's paths (empty folders: just the name)
  };
  FileTargets FileStepTargets(WalkedFile& file, bool flat, bool grouped);
  // Notes the copies of the file's action that become final later, each with the class
  // it was counted as.
  void NoteDeferredCopies(FileClass verdict, const FileTargets& t, Currency size, Currency block);
  // One count of the class (FileCounts.h) with its protocol line, for the file at path.
  void CountFile(FileClass c, const std::string& path, Currency size);
  void CountFile(const FileCountRow& row, const std::string& path, Currency size);
  // A two-way sync meets a file in both passes; the line a run ends with counts it once
  // (FileCounters::SkipMetAgainCount, CopyMetAgainCount): by the copy of the way back,
  // else by the copy pass's verdict, else (the source lacks it) by the way back's skip.
  // counterpartThere: the comparison found something under the target's name.
  void NoteSyncSkip(const std::string& walked, bool counterpartThere);
  void NoteSyncCopy(const std::string& walked, const std::string& target);
  // The files the way back of a two-way sync copied into the source (keys of their paths).
  std::unordered_set<std::uint64_t> copiedBack_;
  // The counters, protocol lines and sync row of a file whose action succeeded.
  void CountDoneFile(const WalkedFile& file, FileClass verdict, const FileTargets& t, Currency size, Currency block,
                     Currency targetBlock);
  // The folder MakeFileTargetDir last found or made (cleared by every folder event).
  std::string madeFolder_;
  // The folder MakeTargetFolder last failed to make (cleared with madeFolder_).
  std::string failedFolder_;
  // Roots whose stale temporary files were removed in this run.
  std::vector<std::string> cleanedRoots_;
  // The shares and drives the run's folders lie on.
  FolderPlaces places_;
  std::string walkCleanRoot_;        // the root whose clean-up the walk took over
  // What each tree's file system did not keep, as said in this log book.
  std::vector<std::pair<std::string, NotKept>> notKeptSaid_;
  // FileScan1's last failed write (or folder event): the reason of writes without one.
  // Only Write (CopyWrite.cpp) notes into it.
  LastWriteFailure writeFailure_;
  std::uint64_t walkCleanScans_ = 0;  // FileScan1's completed walks before it
  struct RootId {
    std::string path;
    bool exists = false;
    std::uint64_t dev = 0, ino = 0;
  };
  std::vector<RootId> guardRoots_;
  bool guardStopped_ = false;
  std::int64_t nextPumpMs_ = 0;
};

}  // namespace kv
