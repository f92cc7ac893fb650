/*
 * Turns a job's named options into one FileStepSettings value, so that the per-file step reads
 * plain fields. A constant table ties option names to members, and ReadFileStepSettings runs the
 * shared ReadOptionFields over it. It then adds the values that need more than a straight read: a
 * tag, one item of a weekday list and two program lines. A dry run switches log flags on last,
 * once the ticks from the table are in.
 */
#include "engine/FileStepSettings.h"

#include "engine/OptionFields.h"
#include "engine/ProgramPoints.h"
#include "engine/services/RunContext.h"
#include "foundation/DateUtils.h"

namespace kv {

namespace {

FileProgramText ProgramText(RunContext& run, const ProgramLineOptions& row) {
  return {run.Text(row.program), run.Text(row.params)};
}

// An option that is read straight into its field needs one row here and a member of a fitting
// type. Values taken from a tag, a list item or a pair of texts have no row and are set in
// ReadFileStepSettings.
constexpr OptionField<FileStepSettings> kFileStepFields[] = {
    {"OptTest", &FileStepSettings::testRun},
    {"OptMove", &FileStepSettings::move},
    {"OptVersion", &FileStepSettings::version},
    {"OptArchiv", &FileStepSettings::archive},
    {"OptArchiv2", &FileStepSettings::archive2},
    {"OptDelOverwrite", &FileStepSettings::testReplaceable},
    {"OptOnePfad", &FileStepSettings::flatTarget},
    {"OptGrpPfad", &FileStepSettings::groupByDate},
    {"OptGrpSuffix", &FileStepSettings::groupSuffix},
    {"OptQuellAll", &FileStepSettings::prefixComputerPath},
    {"OptQuelPfad", &FileStepSettings::prefixSourcePath},
    {"OptZielAll", &FileStepSettings::everyTargetFolder},
    {"ZielPfad", &FileStepSettings::targetPath},
    {"VersionPfad", &FileStepSettings::versionPath},
    {"ArchivPfad", &FileStepSettings::archivePath},
    {"ArchivPfad2", &FileStepSettings::archive2Path},
    {"OptTextFindInhalt", &FileStepSettings::findText},
    {"OptDirInclude", &FileStepSettings::folderListInclude},
    {"OptDirExclude", &FileStepSettings::folderListExclude},
    {"OptEmptyFolderCopy", &FileStepSettings::makeEmptyFolders},
    {"OptDirLeer", &FileStepSettings::removeEmptyFolders},
    {"OptZielMax", &FileStepSettings::userLimit},
    {"optZielFrei", &FileStepSettings::showFreeSpace},
    {"OptZielFreiCheck", &FileStepSettings::freeSpaceCheck},
    {"ZielFreiMB", &FileStepSettings::freeSpaceMB},
    {"ZielBlock", &FileStepSettings::blockSize},
    {"OptExtern", &FileStepSettings::externOnly},
    {"OptArchivBit", &FileStepSettings::archiveBit},
    {"OptArchivBit2", &FileStepSettings::archiveBit2},
    {"APVD1", &FileStepSettings::programBeforeFile},
    {"APND1", &FileStepSettings::programAfterFile},
    {"optSqlImport", &FileStepSettings::fileDataImport},
    {"doitLog", &FileStepSettings::logEachFile},
    {"skipLog", &FileStepSettings::logSkipped},
    {"FiltLog", &FileStepSettings::logFiltered},
    {"CopyLog", &FileStepSettings::logCopied},
    {"UpdateLog", &FileStepSettings::logUpdated},
    {"DownLog", &FileStepSettings::logDowngraded},
    {"OverLog", &FileStepSettings::logOverwritten},
    {"DelLog", &FileStepSettings::logDeleted},
    {"ArcLog", &FileStepSettings::logArchived},
    {"VerLog", &FileStepSettings::logVersioned},
    {"ErrorLog", &FileStepSettings::logErrors},
    {"DirLog", &FileStepSettings::logFolders},
};

}  // namespace

// The span stays valid for the whole run because the table has static storage.
std::span<const OptionField<FileStepSettings>> FileStepOptionFields() { return kFileStepFields; }

FileStepSettings ReadFileStepSettings(RunContext& run) {
  FileStepSettings s;
  ReadOptionFields(run, FileStepOptionFields(), s);
  s.groupLevel = run.O("OptGrpPfad").Tag();
  // Weekdays count from 1 and list items from 0, hence the minus one: on a Wednesday, ISO day 3,
  // item 2 is asked.
  s.fullBackupDay = run.O("OptArchivBitWTVoll").ItemChecked(IsoDayOfWeek(run.RunStartStamp) - 1);
  s.beforeFile = ProgramText(run, kProgramBeforeFile);
  s.afterFile = ProgramText(run, kProgramAfterFile);
  // A dry run is there to show what a run would do: the files it would copy, overwrite,
  // archive, version and delete are listed whatever the log ticks say (its deletions
  // above all, before they happen).
  if (s.testRun) {
    // This must follow ReadOptionFields, which would otherwise write the ticks back over these
    // flags. The lines for skipped and filtered files, errors and folders keep the user's ticks.
    s.logCopied = s.logUpdated = s.logDowngraded = s.logOverwritten = true;
    s.logDeleted = s.logArchived = s.logVersioned = true;
  }
  return s;
}

}  // namespace kv
