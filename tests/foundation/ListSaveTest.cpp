#include "foundation/ListSave.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/FoundationLists.h"
#include "foundation/LogFiles.h"
#include "platform/FileIo.h"
#include "platform/TempDir.h"

namespace kv {
namespace {

class ListSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetListSaveState();
    for (StringList* l : {&DebugInfo, &MeldeInfo, &SQLInfo, &SQLJournal}) CreateList(*l);
    DebugLogFile = dir.Path("log/Debug.Log");
    MeldeLogFile = dir.Path("log/Melde.Log");
    SqlLogFile = dir.Path("log/SQL.Log");
    SqlJournalFile = dir.Path("rgj/SQL_2026-12-14.SQL");
  }
  void TearDown() override {
    for (StringList* l : {&DebugInfo, &MeldeInfo, &SQLInfo, &SQLJournal}) FreeList(*l);
    SetLogFileNames(LogFileNames{});
    ResetListSaveState();
  }
  static int LinesIn(const std::string& file) {
    StringList l;
    return l.LoadFromFile(file).ok() ? l.Count() : -1;
  }
  test::TempDir dir;
};

TEST_F(ListSaveTest, RightAfterStartOnlyTheSqlListsAreWritten) {
  // As the start-up leaves it: the lines loaded from earlier processes are counted.
  DebugInfo.SetText("a\nb\n");
  MeldeInfo.SetText("m\n");
  DebugInfoLoadCount = 2;
  MeldeInfoLoadCount = 1;
  SQLInfo.Add("select 1");
  ListSaveAll();
  EXPECT_FALSE(FileExists(DebugLogFile));
  EXPECT_FALSE(FileExists(MeldeLogFile));
  EXPECT_EQ(LinesIn(SqlLogFile), 1);
  EXPECT_FALSE(FileExists(SqlJournalFile));  // empty: nothing beyond the count 0
  EXPECT_EQ(SqlInfoSaveCount, 1);
}

TEST_F(ListSaveTest, GrownListsAreWrittenWholeAndOnlyOnce) {
  DebugInfo.SetText("alt\n");
  DebugInfoLoadCount = 1;
  DebugInfo.Add("neu");
  MeldeInfo.Add("m");
  SQLJournal.Add("j");
  ListSaveAll();
  EXPECT_EQ(LinesIn(DebugLogFile), 2);  // the loaded line and the new one
  EXPECT_EQ(LinesIn(MeldeLogFile), 1);
  EXPECT_EQ(LinesIn(SqlJournalFile), 1);
  EXPECT_EQ(DebugInfoSaveCount, 2);

  // Not grown since: nothing is written (a removed file stays away).
  ASSERT_TRUE(::unlink(DebugLogFile.c_str()) == 0);
  ListSaveAll();
  EXPECT_FALSE(FileExists(DebugLogFile));
  DebugInfo.Add("noch");
  ListSaveAll();
  EXPECT_EQ(LinesIn(DebugLogFile), 3);
}

TEST_F(ListSaveTest, SwitchedOffAndMissingListsAreNotWritten) {
  SaveDebugLog = false;
  SaveMeldeLog = false;
  DebugInfo.Add("d");
  MeldeInfo.Add("m");
  SQLInfo.Add("s");
  FreeList(SQLJournal);
  SQLJournal.Add("nach dem Freigeben");
  ListSaveAll();
  EXPECT_FALSE(FileExists(DebugLogFile));
  EXPECT_FALSE(FileExists(MeldeLogFile));
  EXPECT_FALSE(FileExists(SqlJournalFile));
  EXPECT_EQ(LinesIn(SqlLogFile), 1);
}

TEST_F(ListSaveTest, AFailedSaveIsTriedAgainNextTime) {
  // The log folder's place is taken by a file: the folder cannot be made.
  ASSERT_TRUE(WriteFileAtomic(dir.Path("log"), "kein Ordner").ok());
  MeldeInfo.Add("m");
  SQLInfo.Add("s");
  SQLJournal.Add("j");
  ListSaveAll();
  EXPECT_EQ(MeldeInfoSaveCount, 0);
  EXPECT_EQ(SqlInfoSaveCount, 0);
  EXPECT_EQ(LinesIn(SqlJournalFile), 1);  // the next list is still saved

  ASSERT_TRUE(::unlink(dir.Path("log").c_str()) == 0);
  ListSaveAll();
  EXPECT_EQ(LinesIn(MeldeLogFile), 1);
  EXPECT_EQ(LinesIn(SqlLogFile), 1);
}

}  // namespace
}  // namespace kv
