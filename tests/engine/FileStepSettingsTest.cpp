// The per-file step's settings read from the job's options: each box to its own field,
// the three-state boxes with their state, the texts as written (their placeholders are
// expanded per file where they are used) and the full-backup day of the run's start.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/FileStepSettings.h"
#include "foundation/DateUtils.h"

namespace kv::test {
namespace {

// Ties an option's name to the member it should set. The pointer to member lets one loop read any
// of these fields through s.*field.
struct BoxCase {
  const char* option;
  bool FileStepSettings::*field;
};

// Holds two-state boxes only; OptArchivBit and DirLog carry a third state and have their own test.
// A row added here is checked against all the others without further code.
const BoxCase kBoxes[] = {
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
    {"OptDirInclude", &FileStepSettings::folderListInclude},
    {"OptDirExclude", &FileStepSettings::folderListExclude},
    {"OptEmptyFolderCopy", &FileStepSettings::makeEmptyFolders},
    {"OptDirLeer", &FileStepSettings::removeEmptyFolders},
    {"OptZielMax", &FileStepSettings::userLimit},
    {"optZielFrei", &FileStepSettings::showFreeSpace},
    {"OptZielFreiCheck", &FileStepSettings::freeSpaceCheck},
    {"OptExtern", &FileStepSettings::externOnly},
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
};

class FileStepSettingsTest : public EngineTest {
 protected:
  // Clears the boxes of the table and leaves other options as the fixture set them. It has to run
  // before each case, since the engine lives through the whole test and the box ticked last would
  // otherwise still be on.
  void UncheckAllBoxes() {
    for (const BoxCase& c : kBoxes) Check(c.option, false);
  }
};

// A dry run lists what it would copy, overwrite, archive, version and delete, whatever
// those lines' ticks say; every other box sets its own field alone.
bool SetByTheDryRun(const BoxCase& c) {
  // Compared as std::string because the names are plain char pointers, whose equality would say
  // nothing about the text. ErrorLog, skipLog, FiltLog and doitLog are not in the list: a dry run
  // leaves them as they are.
  for (const char* n : {"CopyLog", "UpdateLog", "DownLog", "OverLog", "DelLog", "ArcLog", "VerLog"})
    if (std::string(c.option) == n) return true;
  return false;
}

TEST_F(FileStepSettingsTest, EachBoxSetsItsOwnFieldAndNoOther) {
  for (const BoxCase& box : kBoxes) {
    SCOPED_TRACE(box.option);
    UncheckAllBoxes();
    Check(box.option);
    const bool dry = std::string(box.option) == "OptTest";
    const FileStepSettings s = ReadFileStepSettings(engine);
    // Both loops refer to elements of the same array, so equal addresses mean the same row. With
    // OptMove ticked only move may be true; with OptTest it is testRun and the seven log fields of
    // SetByTheDryRun.
    for (const BoxCase& other : kBoxes)
      EXPECT_EQ(s.*other.field, &other == &box || (dry && SetByTheDryRun(other))) << other.option;
  }
}

TEST_F(FileStepSettingsTest, ThreeStateBoxesKeepTheirState) {
  struct Case {
    const char* name;
    CheckState state;
  };
  const Case cases[] = {
      {"unchecked", CheckState::Unchecked}, {"checked", CheckState::Checked}, {"grayed", CheckState::Grayed}};
  // Grayed must arrive as a value of its own; a field read as plain on or off would fold it into
  // one of the other two.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opt("OptArchivBit").SetState(c.state);
    Opt("DirLog").SetState(c.state);
    const FileStepSettings s = ReadFileStepSettings(engine);
    EXPECT_EQ(s.archiveBit, c.state);
    EXPECT_EQ(s.logFolders, c.state);
  }
}

TEST_F(FileStepSettingsTest, TextsAreKeptAsWritten) {
  struct Case {
    const char* option;
    std::string FileStepSettings::*field;
  };
  const Case cases[] = {
      {"ZielPfad", &FileStepSettings::targetPath},        {"VersionPfad", &FileStepSettings::versionPath},
      {"ArchivPfad", &FileStepSettings::archivePath},     {"ArchivPfad2", &FileStepSettings::archive2Path},
      {"OptTextFindInhalt", &FileStepSettings::findText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Yields, for example, " /data/%datum%/ZielPfad ". The outer spaces show up any trimming, the
    // placeholder any early expansion, and the option's name a text that landed in the wrong
    // field.
    const std::string written = std::string(" /data/%datum%/") + c.option + " ";
    Set(c.option, written);
    EXPECT_EQ(ReadFileStepSettings(engine).*c.field, written);
  }
  // Four different texts, so that a swap of program and parameters, or of the steps before and
  // after the file, cannot go unnoticed.
  Set("APVDPR", " xRen ");
  Set("APVDPP", "%datei%.alt");
  Set("APNDPR", "prog %datum%");
  Set("APNDPP", " -a %datei% ");
  const FileStepSettings s = ReadFileStepSettings(engine);
  EXPECT_EQ(s.beforeFile.program, " xRen ");
  EXPECT_EQ(s.beforeFile.params, "%datei%.alt");
  EXPECT_EQ(s.afterFile.program, "prog %datum%");
  EXPECT_EQ(s.afterFile.params, " -a %datei% ");
}

TEST_F(FileStepSettingsTest, NumbersAndTheGroupLevel) {
  Opt("ZielBlock").SetValue(4096);
  Opt("ZielFreiMB").SetValue(750);
  // The level comes from the option's tag, apart from its tick, which sets groupByDate.
  Opt("OptGrpPfad").SetTag(2);
  const FileStepSettings s = ReadFileStepSettings(engine);
  EXPECT_EQ(s.blockSize, 4096);
  EXPECT_EQ(s.freeSpaceMB, 750);
  EXPECT_EQ(s.groupLevel, 2);
}

TEST_F(FileStepSettingsTest, FullBackupDayIsTheRunStartsWeekday) {
  // ISO weekdays run from 1 for Monday to 7 for Sunday, while the list counts from 0: a run
  // started on a Wednesday gives 3 and so item 2. The day is taken from the run's start, so a test
  // that passes midnight still agrees with the engine.
  const int today = IsoDayOfWeek(engine.RunStartStamp) - 1;
  Option& days = Opt("OptArchivBitWTVoll");
  // Ticks every day except the right one. An index that is off by one would hit a ticked day and
  // fail the first check, where a single ticked day could hide the reason.
  for (int i = 0; i < days.Items().Count(); ++i) days.SetItemChecked(i, i != today);
  EXPECT_FALSE(ReadFileStepSettings(engine).fullBackupDay);
  days.SetItemChecked(today, true);
  EXPECT_TRUE(ReadFileStepSettings(engine).fullBackupDay);
}

}  // namespace
}  // namespace kv::test
