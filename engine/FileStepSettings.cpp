#include "engine/FileStepSettings.h"

#include "engine/ProgramPoints.h"
#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"

namespace kv {

namespace {

FileProgramText ProgramText(RunContext& run, const ProgramLineOptions& row) {
  return {run.Text(row.program), run.Text(row.params)};
}

}  // namespace

FileStepSettings ReadFileStepSettings(RunContext& run) {
  FileStepSettings s;
  s.testRun = run.Checked("OptTest");
  s.move = run.Checked("OptMove");
  s.version = run.Checked("OptVersion");
  s.archive = run.Checked("OptArchiv");
  s.archive2 = run.Checked("OptArchiv2");
  s.testReplaceable = run.Checked("OptDelOverwrite");

  s.flatTarget = run.Checked("OptOnePfad");
  s.groupByDate = run.Checked("OptGrpPfad");
  s.groupLevel = run.O("OptGrpPfad").Tag();
  s.groupSuffix = run.Checked("OptGrpSuffix");
  s.prefixComputerPath = run.Checked("OptQuellAll");
  s.prefixSourcePath = run.Checked("OptQuelPfad");
  s.everyTargetFolder = run.Checked("OptZielAll");

  s.targetPath = run.Text("ZielPfad");
  s.versionPath = run.Text("VersionPfad");
  s.archivePath = run.Text("ArchivPfad");
  s.archive2Path = run.Text("ArchivPfad2");
  s.findText = run.Text("OptTextFindInhalt");

  s.folderListInclude = run.Checked("OptDirInclude");
  s.folderListExclude = run.Checked("OptDirExclude");
  s.makeEmptyFolders = run.Checked("OptEmptyFolderCopy");
  s.removeEmptyFolders = run.Checked("OptDirLeer");

  s.userLimit = run.Checked("OptZielMax");
  s.showFreeSpace = run.Checked("optZielFrei");
  s.freeSpaceCheck = run.Checked("OptZielFreiCheck");
  s.freeSpaceMB = run.Value("ZielFreiMB");
  s.blockSize = run.Value("ZielBlock");
  s.externOnly = run.Checked("OptExtern");

  s.archiveBit = run.O("OptArchivBit").State();
  s.fullBackupDay = run.O("OptArchivBitWTVoll").ItemChecked(IsoDayOfWeek(run.RunStartStamp) - 1);
  s.archiveBit2 = run.Checked("OptArchivBit2");

  s.programBeforeFile = run.Checked("APVD1");
  s.programAfterFile = run.Checked("APND1");
  s.beforeFile = ProgramText(run, kProgramBeforeFile);
  s.afterFile = ProgramText(run, kProgramAfterFile);
  s.fileDataImport = run.Checked("optSqlImport");

  s.logEachFile = run.Checked("doitLog");
  s.logSkipped = run.Checked("skipLog");
  s.logFiltered = run.Checked("FiltLog");
  s.logCopied = run.Checked("CopyLog");
  s.logUpdated = run.Checked("UpdateLog");
  s.logDowngraded = run.Checked("DownLog");
  s.logOverwritten = run.Checked("OverLog");
  s.logDeleted = run.Checked("DelLog");
  s.logArchived = run.Checked("ArcLog");
  s.logVersioned = run.Checked("VerLog");
  // A dry run is there to show what a run would do: the files it would copy, overwrite,
  // archive, version and delete are listed whatever the log ticks say (its deletions
  // above all, before they happen).
  if (s.testRun) {
    s.logCopied = s.logUpdated = s.logDowngraded = s.logOverwritten = true;
    s.logDeleted = s.logArchived = s.logVersioned = true;
  }
  s.logErrors = run.Checked("ErrorLog");
  s.logFolders = run.O("DirLog").State();
  return s;
}

}  // namespace kv
