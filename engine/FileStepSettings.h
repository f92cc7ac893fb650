#pragma once
// The option values the per-file step reads (the folder and file events of the copy and
// delete passes and the actions for one file), taken once when a pass begins instead of
// by name for each folder and file. Nothing changes them while a pass runs: the run lock
// holds the option pages, and the engine sets options only between runs. Folder and
// program texts are kept as written: their placeholders are expanded where they are
// used, for each file as before.
#include <span>
#include <string>

#include "engine/OptionFields.h"
#include "jobs/options/OptionModel.h"

namespace kv {

class RunContext;

// A per-file program line as written: the program and its parameter text.
struct FileProgramText {
  std::string program;
  std::string params;
};

struct FileStepSettings {
  // What the pass does with a file.
  bool testRun = false;           // OptTest
  bool move = false;              // OptMove
  bool version = false;           // OptVersion
  bool archive = false;           // OptArchiv
  bool archive2 = false;          // OptArchiv2
  bool testReplaceable = false;   // OptDelOverwrite

  // The target's layout.
  bool flatTarget = false;          // OptOnePfad
  bool groupByDate = false;         // OptGrpPfad
  int groupLevel = 0;               // OptGrpPfad's tag: 1 year, 2 month, 3 day
  bool groupSuffix = false;         // OptGrpSuffix
  bool prefixComputerPath = false;  // OptQuellAll
  bool prefixSourcePath = false;    // OptQuelPfad
  bool everyTargetFolder = false;   // OptZielAll

  // The roots and the text filter as written.
  std::string targetPath;    // ZielPfad
  std::string versionPath;   // VersionPfad
  std::string archivePath;   // ArchivPfad
  std::string archive2Path;  // ArchivPfad2
  std::string findText;      // OptTextFindInhalt

  // Folders.
  bool folderListInclude = false;   // OptDirInclude
  bool folderListExclude = false;   // OptDirExclude
  bool makeEmptyFolders = false;    // OptEmptyFolderCopy
  bool removeEmptyFolders = false;  // OptDirLeer

  // The target's space.
  bool userLimit = false;       // OptZielMax
  bool showFreeSpace = false;   // optZielFrei
  bool freeSpaceCheck = false;  // OptZielFreiCheck
  long long freeSpaceMB = 0;    // ZielFreiMB
  long long blockSize = 0;      // ZielBlock
  bool externOnly = false;      // OptExtern

  // The archive bit.
  CheckState archiveBit = CheckState::Unchecked;  // OptArchivBit
  bool fullBackupDay = false;                     // OptArchivBitWTVoll's item of the run's day
  bool archiveBit2 = false;                       // OptArchivBit2

  // The per-file programs.
  bool programBeforeFile = false;  // APVD1
  bool programAfterFile = false;   // APND1
  FileProgramText beforeFile;      // APVDPR, APVDPP
  FileProgramText afterFile;       // APNDPR, APNDPP
  bool fileDataImport = false;     // optSqlImport

  // The protocol lines.
  bool logEachFile = false;   // doitLog
  bool logSkipped = false;    // skipLog
  bool logFiltered = false;   // FiltLog
  bool logCopied = false;     // CopyLog
  bool logUpdated = false;    // UpdateLog
  bool logDowngraded = false; // DownLog
  bool logOverwritten = false;  // OverLog
  bool logDeleted = false;    // DelLog
  bool logArchived = false;   // ArcLog
  bool logVersioned = false;  // VerLog
  bool logErrors = false;     // ErrorLog
  CheckState logFolders = CheckState::Unchecked;  // DirLog
};

// The fields read as they are, each beside its option.
std::span<const OptionField<FileStepSettings>> FileStepOptionFields();

// The per-file step's option values as they stand now.
FileStepSettings ReadFileStepSettings(RunContext& run);

}  // namespace kv
